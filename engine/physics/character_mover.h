#pragma once
// The collision-aware mover of the truck and the character: an upright capsule that moves
// its object by a displacement, stopped by solid volumes and sliding along them. It is a
// solid volume itself, so it meets triggers and rigid bodies bounce off it. Volumes in
// its own object's hierarchy never stop it.

#include "engine/physics/volume.h"

namespace eng {

class CharacterMover final : public Cloneable<CharacterMover, Volume> {
public:
    // Scene-set.
    float radius() const { return radius_; }
    void setRadius(float radius) { set(radius_, radius); }
    float height() const { return height_; }
    void setHeight(float height) { set(height_, height); }
    float slopeLimit = 45.0f; // degrees; steeper surfaces act as walls

    CharacterMover() { setCenter(Vec3(0, 1, 0)); }

    // Moves the object (not while disabled). Returns where it ended up and what it touched.
    MoveResult move(Vec3 displacement);
    bool isGrounded() const { return last_.below; }
    const MoveResult& lastMove() const { return last_; }
    // The motion of the last move divided by the step it was made in.
    Vec3 velocity() const { return velocity_; }

    ShapeKind shape() const override { return ShapeKind::Capsule; }
    void onEnable() override;
    void onDisable() override;

protected:
    void describeShape(VolumeDesc& d) const override;

private:
    friend void registerPhysicsTypes();
    float radius_ = 0.5f;
    float height_ = 2.0f;
    MoveResult last_;
    Vec3 velocity_{0};
};

} // namespace eng
