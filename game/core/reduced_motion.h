#pragma once
// Less motion on screen, for players it makes unwell: the one rule every camera shake, scale
// punch and pulse, and camera tour of the game goes through. Off, every value passes through
// untouched, so the game moves exactly as it always has.
//
// The setting is kept in the save. On the first start (nothing saved yet) it follows the
// system's wish where the platform reports one (a browser's prefers-reduced-motion), and that
// choice is saved at once, so a later change of the system's wish never overrides the game's.
//
//   eng::tween::punchScale(o, ReducedMotion::of(engine()).punch(eng::Vec3(0.2f)), ...);
//   co_await eng::WaitRealSeconds{ReducedMotion::of(engine()).tourSeconds(hold)};
//   ReducedMotion::TourCut cut(engine()); // for as long as a tour runs: cuts, no glides

#include "engine/camera/camera_brain.h"
#include "engine/core/math.h"
#include "engine/scene/engine.h"
#include "engine/scene/ref.h"

namespace game {

class ReducedMotion : public eng::Service {
public:
    static constexpr const char* kKey = "settings.reducedMotionOn";
    // What is left of each movement with the setting on.
    static constexpr float kShakeShare = 0.2f; // a camera shake: a faint tremor
    static constexpr float kPunchShare = 0.4f; // a punch's or pulse's swing
    static constexpr float kTourShare = 0.5f;  // how long a camera tour holds and pauses

    explicit ReducedMotion(eng::Engine&) {}
    static ReducedMotion& of(eng::Engine& engine) { return engine.service<ReducedMotion>(); }

    bool on() const { return on_; }
    // Sets it and keeps it in the save.
    void set(bool on);
    // Reads it from the save; a first start takes the system's wish, if any, and keeps it.
    void load(eng::Engine& engine);

    // A camera noise amplitude.
    float shake(float amplitude) const { return on_ ? amplitude * kShakeShare : amplitude; }
    // A punch's or a shake scale's overshoot.
    eng::Vec3 punch(eng::Vec3 amount) const { return on_ ? amount * kPunchShare : amount; }
    float punch(float amount) const { return on_ ? amount * kPunchShare : amount; }
    // The scale a pulse swells or shrinks to, 1 being rest: nearer 1.
    float pulse(float scale) const { return on_ ? 1 + (scale - 1) * kPunchShare : scale; }
    // How long a camera tour holds on a place or pauses between places.
    float tourSeconds(float seconds) const { return on_ ? seconds * kTourShare : seconds; }

    // While one lives, and the setting was on when it was made, the main camera cuts between
    // views instead of gliding: a tour jumps across the town without flying there and back.
    // Tours may overlap; the camera glides again when the last one ends.
    class TourCut {
    public:
        explicit TourCut(eng::Engine& engine);
        ~TourCut();
        TourCut(const TourCut&) = delete;
        TourCut& operator=(const TourCut&) = delete;

    private:
        ReducedMotion* motion_ = nullptr;
    };

private:
    bool on_ = false;
    int cuts_ = 0;
    eng::Ref<eng::CameraBrain> cutBrain_;
    eng::CameraBlend glide_;
};

} // namespace game
