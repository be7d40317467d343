/*
 * Registers a scene in which one object turns and another drops copies of a crate on a timer. Both
 * behaviours report into one stats object owned by the caller, so progress can be read from
 * outside the scene.
 */
#include "app/game/demo_scene.h"

#include "engine/routine/routine.h"

namespace app {

namespace {

struct Spinner : eng::Cloneable<Spinner, eng::Behaviour> {
    DemoStats* stats = nullptr;
    float degreesPerSecond = 90;
    void update() override {
        // The new turn is multiplied on the left, so it goes about the parent's up axis. At 60
        // frames a second it is 1.5 degrees.
        transform().setLocalRotation(eng::angleAxis(degreesPerSecond * time().deltaTime, eng::kUp) *
                                     transform().localRotation());
        if (stats) stats->spinnerAngle = transform().localEulerAngles().y;
    }
};

struct CrateDropper : eng::Cloneable<CrateDropper, eng::Behaviour> {
    DemoStats* stats = nullptr;
    eng::Ref<eng::Object> crate;
    void start() override { eng::startRoutine(*this, dropRoutine()); }
    eng::Routine dropRoutine() {
        for (;;) {
            // The wait comes first, so no crate falls at the start, and it is what hands control
            // back to the engine from this endless loop.
            co_await eng::WaitSeconds{1.0f};
            eng::Vec3 at(engine().random().range(-4.0f, 4.0f), 3.0f, engine().random().range(-4.0f, 4.0f));
            scene().instantiate(*crate, at, eng::kIdentity);
            ++stats->cratesDropped;
        }
    }
};

} // namespace

void registerDemoScene(eng::Engine& engine, DemoStats& stats) {
    // The stats are captured by reference and must outlive the scene and its registration.
    engine.registerScene(0, "demo", [&stats](eng::Scene& s) -> std::optional<std::string> {
        eng::Object& ground = s.createObject("Ground");
        ground.transform().setLocalScale({20, 1, 20});
        eng::Object& spinner = s.createObject("Spinner");
        spinner.addComponent<Spinner>().stats = &stats;
        eng::Object& crate = s.createTemplate("Crate");
        crate.transform().setLocalScale({0.8f, 0.8f, 0.8f});
        auto& dropper = s.createObject("Dropper").addComponent<CrateDropper>();
        dropper.stats = &stats;
        dropper.crate = crate;
        return std::nullopt;
    });
}

} // namespace app
