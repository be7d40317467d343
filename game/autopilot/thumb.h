#pragma once
// A thumb on the phone's screen, the only hand the autopilot has: it holds the on-screen
// joystick pushed toward a point on the ground, lets go, and taps HUD buttons. Everything it
// does goes through the input service as pointer events, exactly as a player's finger would.

#include "engine/core/math.h"

namespace eng {
class Engine;
class Object;
} // namespace eng

namespace game {

class Thumb {
public:
    explicit Thumb(eng::Engine& engine) : engine_(engine) {}

    // Pushes the stick so that whatever stands at `from` (truck or character; both move along
    // the camera's axes) heads for `to`. `strength` in (0, 1] is the fraction of a full push.
    void steer(eng::Vec3 from, eng::Vec3 to, float strength = 1);
    // The same, in a direction on the ground.
    void steerAlong(eng::Vec3 direction, float strength = 1);
    void release();
    bool holding() const { return down_; }
    // The stick let go of the thumb by itself (hidden while the truck flies, say): the next push
    // lands the thumb anew.
    void lost() { down_ = false; }

    // Presses and lifts a second finger on the middle of the button's rect. The stick is let go
    // first, as a player lifts the thumb to tap. False when the object has no rect on screen.
    bool pressButton(const eng::Object& button);
    void liftButton();
    bool buttonPressed() const { return buttonDown_; }

private:
    eng::Vec2 rest() const;
    float scale() const;

    eng::Engine& engine_;
    bool down_ = false;
    bool buttonDown_ = false;
    eng::Vec2 buttonAt_{0, 0};
};

} // namespace game
