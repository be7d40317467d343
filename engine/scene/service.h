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

// The order services run in within each stage, fixed for the whole engine rather than left to
// whichever was asked for first (so a test, a tool and the game run them alike). Lower runs
// first; services of one order run in the order they were first asked for. A service names its
// place as `static constexpr int kOrder = ServiceOrder::k...`; one that names none is kGame.
struct ServiceOrder {
    static constexpr int kAudio = 100;       // sounds decoded at Input; the sources' end of frame
    static constexpr int kSoundOutput = 150; // a headless run's mixing, after the sources
    static constexpr int kEffects = 200;     // particle effects, before the frame's tweens
    static constexpr int kInput = 300;       // the frame's input begins before anyone reads it
    static constexpr int kUi = 400;          // the UI handles that input
    static constexpr int kRender = 500;
    static constexpr int kAnimation = 600; // animators, before the tweens of the same step
    static constexpr int kGame = 700;      // the game's own (the autopilot, the save's sync)
    static constexpr int kApp = 800;       // the program's (reports, signals, recordings, pictures)
    static constexpr int kRoutines = 900;  // routines, and then the end-of-frame waits
    static constexpr int kCamera = 1000;
    static constexpr int kPhysics = 1100;
    static constexpr int kNavigation = 1200; // agents move after the routines that steer them
    static constexpr int kTweens = 1300;
};

class Service {
public:
    static constexpr int kOrder = ServiceOrder::kGame;
    virtual ~Service() = default;
    virtual void onStage(Stage /*stage*/) {}

private:
    friend class Engine;
    int stageOrder_ = kOrder; // the engine sets its type's kOrder
};

} // namespace eng
