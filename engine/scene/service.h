#pragma once
// Per-engine services (routines, tweens, physics, rendering...) hook into fixed
// stages of the frame. Each module defines its own service type.

namespace eng {

class Engine;

enum class Stage {
    Input,           // before anything else in the frame
    PhysicsTweens,   // each physics step, after the behaviours' physics-step notifications
    PhysicsSimulate, // each physics step
    PhysicsTriggers, // each physics step, after simulation
    PhysicsLate,     // each physics step, last: after the trigger notifications
    Routines,        // after the frame notifications
    FrameTweens,     // after routines, before the late notifications
    Render,          // after the late notifications
    EndOfFrame,      // last, before destroyed objects are removed
};

class Service {
public:
    virtual ~Service() = default;
    virtual void onStage(Stage /*stage*/) {}
};

} // namespace eng
