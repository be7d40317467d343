// Physics step costs for a town-sized scene.

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "engine/core/random.h"
#include "engine/physics/physics_service.h"
#include "engine/physics/volume.h"
#include "engine/physics/world.h"
#include "engine/scene/engine.h"
#include "tests/engine/physics/physics_fixture.h"

namespace eng {
namespace {

using test::boxDesc;
using test::sphereDesc;

// 2,000 volumes over a 200 × 200 town: 1,200 solid props and buildings, 600 trigger zones,
// and 200 moving volumes (cars, the truck's volumes, money in flight) that circle through
// them, half triggers and half solids.
struct Town {
    PhysicsWorld world;
    // Index i here names the same volume in centres, radii and phases, so the four lists must grow
    // together.
    std::vector<VolumeId> movers;
    std::vector<Vec3> centres;
    std::vector<float> radii, phases;
    int step = 0;
    long events = 0;

    Town() {
        Random rng(3);
        // The ground is the 1,200th solid beside the 1,199 props below. It is 1 high and centred
        // at -0.5, which puts its top at y = 0.
        world.addVolume(boxDesc({220, 1, 220}, 1, false), {{0, -0.5f, 0}, Quat(1, 0, 0, 0), Vec3(1)});
        for (int i = 0; i < 1199; ++i) {
            Vec3 p(rng.range(-100.0f, 100.0f), 0.5f, rng.range(-100.0f, 100.0f));
            Vec3 s(rng.range(0.5f, 4.0f), rng.range(0.5f, 3.0f), rng.range(0.5f, 4.0f));
            world.addVolume(boxDesc(s, 2, false), {p, angleAxis(rng.range(0.0f, 90.0f), kUp), Vec3(1)});
        }
        for (int i = 0; i < 600; ++i) {
            Vec3 p(rng.range(-100.0f, 100.0f), 0.5f, rng.range(-100.0f, 100.0f));
            Vec3 s(rng.range(1.0f, 5.0f), 2.0f, rng.range(1.0f, 5.0f));
            world.addVolume(boxDesc(s, 3, true), {p, Quat(1, 0, 0, 0), Vec3(1)});
        }
        for (int i = 0; i < 200; ++i) {
            Vec3 c(rng.range(-90.0f, 90.0f), 0.5f, rng.range(-90.0f, 90.0f));
            centres.push_back(c);
            radii.push_back(rng.range(3.0f, 10.0f));
            phases.push_back(rng.range(0.0f, 6.28f));
            // Odd movers are trigger spheres, even ones solid boxes.
            VolumeDesc d = (i % 2) ? sphereDesc(0.7f, 4, true) : boxDesc({1.5f, 1.0f, 2.5f}, 4, false);
            movers.push_back(world.addVolume(d, {c, Quat(1, 0, 0, 0), Vec3(1)}));
        }
        // The first ticks raise a burst of enter events for everything that already overlaps. They
        // run here and the count is cleared, so that the benchmark reports steady traffic.
        for (int i = 0; i < 5; ++i)
            tick();
        events = 0;
    }

    void tick() {
        float t = 0.02f * float(step++);
        for (std::size_t i = 0; i < movers.size(); ++i) {
            // Dividing by the radius gives the movers one speed: at radius 4 the angle grows by 8
            // / 4 * 0.02 = 0.04 a step, an arc of 0.16.
            float a = phases[i] + t * 8.0f / radii[i]; // about 8 units per second
            Vec3 p = centres[i] + Vec3(std::cos(a), 0, std::sin(a)) * radii[i];
            world.setPose(movers[i], {p, angleAxis(a * kRadToDeg, kUp), Vec3(1)});
        }
        world.step(0.02f);
        TriggerEvent e;
        // Emptying the queue after each step keeps events from piling up over a long run.
        while (world.popTriggerEvent(e))
            ++events;
    }
};

void BM_StepTownVolumes(benchmark::State& state) {
    Town town;
    for (auto _ : state)
        town.tick();
    PhysicsStats s = town.world.stats();
    state.counters["volumes"] = s.volumes;
    state.counters["pairs"] = s.triggerPairs;
    // The event total covers the timed ticks only, while the volume and pair counts are a snapshot
    // after the last one.
    state.counters["events/step"] = double(town.events) / double(state.iterations());
}
BENCHMARK(BM_StepTownVolumes)->Unit(benchmark::kMillisecond);

// 500 rigid bodies resting in piles (asleep) and 50 that keep jumping and tumbling on
// their own patch of ground.
struct Yard {
    PhysicsWorld world;
    std::vector<BodyId> active;
    Random rng{11};

    // The body and its volume are created at the same pose and then joined, so the box starts
    // centred on its body. Only the body is returned, as that is what tick() pushes.
    BodyId addBox(Vec3 p, Vec3 size, Quat q) {
        BodyDesc bd;
        bd.position = p;
        bd.rotation = q;
        BodyId b = world.addBody(bd);
        world.attachVolume(world.addVolume(boxDesc(size, 0, false), {p, q, Vec3(1)}), b);
        return b;
    }

    Yard() {
        world.addVolume(boxDesc({300, 2, 300}, 0, false), {{0, -1, 0}, Quat(1, 0, 0, 0), Vec3(1)});
        for (int i = 0; i < 500; ++i) {
            int gx = i % 25, gz = i / 25;
            // Placed at half its height, so a box starts on the ground. Its diagonal of about 1.70
            // is less than the spacing of 2, so neighbours stay clear of each other at any turn.
            addBox({-60.0f + gx * 2.0f, 0.45f, -20.0f + gz * 2.0f}, {1.2f, 0.9f, 1.2f},
                   angleAxis(rng.range(0.0f, 90.0f), kUp));
        }
        for (int i = 0; i < 50; ++i) {
            int gx = i % 10, gz = i / 10;
            // Here the spacing of 1.6 is less than the box's diagonal of about 1.72, and the boxes
            // drop from different heights, so they can knock into each other.
            active.push_back(addBox({30.0f + gx * 1.6f, 1.0f + rng.range(0.0f, 2.0f), -10.0f + gz * 1.6f},
                                    {1.0f, 0.8f, 1.4f}, angleAxis(rng.range(0.0f, 90.0f), kUp)));
        }
        // Four seconds of play let the dropped boxes land and the idle ones settle before anything
        // is timed.
        for (int i = 0; i < 200; ++i)
            tick();
    }

    void tick() {
        for (BodyId b : active) {
            Vec3 v = world.linearVelocity(b);
            // Short hops into each other, pulled back towards the patch.
            Vec3 p = world.bodyPosition(b);
            // Points along the ground from the box to the middle of the patch. A fifth of it joins
            // the impulse, so a box 5 m out gets an extra 1 towards home.
            Vec3 home = Vec3(37, 0, -7) - Vec3(p.x, 0, p.z);
            // Only a box that is low and slower than about 0.7 (the root of 0.5) hops, so one in
            // flight is left alone. The impulse acts beside the centre of mass, which makes the
            // box tumble.
            if (p.y < 0.8f && glm::dot(v, v) < 0.5f)
                world.addImpulseAtPoint(
                    b, Vec3(rng.range(-1.5f, 1.5f), 2.5f, rng.range(-1.5f, 1.5f)) + 0.2f * home,
                    world.centerOfMass(b) + Vec3(0.3f, 0, 0.2f));
        }
        world.step(0.02f);
        // The events are not used here; taking them keeps the queue from growing.
        world.takeTriggerEvents();
        contactSum += world.stats().contacts;
    }
    // Set to 0 before the constructor's body runs, despite standing last, so the ticks there can
    // already add to it.
    long contactSum = 0;
};

void BM_StepRigidBodies(benchmark::State& state) {
    Yard yard;
    yard.contactSum = 0;
    for (auto _ : state)
        yard.tick();
    PhysicsStats s = yard.world.stats();
    state.counters["bodies"] = s.bodies;
    state.counters["awake"] = s.awakeBodies;
    // The contacts of the last step alone; the next counter averages over the timed steps.
    state.counters["contacts"] = s.contacts;
    state.counters["contacts/step"] = double(yard.contactSum) / double(state.iterations());
}
BENCHMARK(BM_StepRigidBodies)->Unit(benchmark::kMillisecond);

// The same town built from scene objects and volume components, stepped through the
// engine's frame: what the game pays, syncing poses and fields included.
struct Circler : Cloneable<Circler, Behaviour> {
    // Follows the same circle as Town::tick, but takes its angle from the fixed time. The radius
    // is a divisor, so it must not be 0.
    Vec3 centre{0};
    float radius = 5, phase = 0;
    void fixedUpdate() override {
        float a = phase + time().fixedTime * 8.0f / radius;
        transform().setPosition(centre + Vec3(std::cos(a), 0, std::sin(a)) * radius);
        transform().setRotation(angleAxis(a * kRadToDeg, kUp));
    }
};

struct Counter : Cloneable<Counter, Behaviour> {
    // Has to be set before the first trigger event, as the handlers write through it unchecked.
    long* count = nullptr;
    void onTriggerEnter(Volume&) override { ++*count; }
    void onTriggerExit(Volume&) override { ++*count; }
};

void BM_EngineFrameTown(benchmark::State& state) {
    // Declared before the engine so that it outlives the counters that point to it.
    long heard = 0;
    Engine engine;
    Scene& scene = engine.scene();
    Random rng(3);
    auto place = [&](Vec3 p, Quat q) -> Object& {
        Object& o = scene.createObject("v");
        o.transform().setPosition(p);
        o.transform().setRotation(q);
        return o;
    };
    Object& ground = place({0, -0.5f, 0}, Quat(1, 0, 0, 0));
    ground.addComponent<BoxVolume>().setSize({220, 1, 220});
    for (int i = 0; i < 1199; ++i) {
        Object& o = place({rng.range(-100.0f, 100.0f), 0.5f, rng.range(-100.0f, 100.0f)},
                          angleAxis(rng.range(0.0f, 90.0f), kUp));
        o.addComponent<BoxVolume>().setSize(
            {rng.range(0.5f, 4.0f), rng.range(0.5f, 3.0f), rng.range(0.5f, 4.0f)});
    }
    for (int i = 0; i < 600; ++i) {
        Object& o = place({rng.range(-100.0f, 100.0f), 0.5f, rng.range(-100.0f, 100.0f)}, Quat(1, 0, 0, 0));
        BoxVolume& b = o.addComponent<BoxVolume>();
        b.setSize({rng.range(1.0f, 5.0f), 2.0f, rng.range(1.0f, 5.0f)});
        b.setTrigger(true);
        o.addComponent<Counter>().count = &heard;
    }
    for (int i = 0; i < 200; ++i) {
        // The movers start together in the middle and go to their own circles at their first fixed
        // update, which the warm-up frames below take out of the timing.
        Object& o = place({0, 0.5f, 0}, Quat(1, 0, 0, 0));
        Circler& c = o.addComponent<Circler>();
        c.centre = {rng.range(-90.0f, 90.0f), 0.5f, rng.range(-90.0f, 90.0f)};
        c.radius = rng.range(3.0f, 10.0f);
        c.phase = rng.range(0.0f, 6.28f);
        if (i % 2) {
            SphereVolume& s = o.addComponent<SphereVolume>();
            s.setRadius(0.7f);
            s.setTrigger(true);
        } else {
            o.addComponent<BoxVolume>().setSize({1.5f, 1.0f, 2.5f});
        }
    }
    for (int i = 0; i < 5; ++i) {
        // The clock is moved by hand, by the same 0.02 s as Town's step, so the work in a frame
        // does not depend on how fast the machine runs.
        engine.virtualClock()->advance(0.02);
        engine.frame();
    }
    heard = 0;
    for (auto _ : state) {
        engine.virtualClock()->advance(0.02);
        engine.frame();
    }
    state.counters["volumes"] = engine.service<PhysicsService>().world().stats().volumes;
    state.counters["heard/step"] = double(heard) / double(state.iterations());
}
BENCHMARK(BM_EngineFrameTown)->Unit(benchmark::kMillisecond);

void BM_GroundProbe(benchmark::State& state) {
    Town town;
    Random rng(5);
    // Layers 1 and 2, the ground and the props, make the mask 2 + 4 = 6. The zones on layer 3 and
    // the movers on layer 4 are passed over.
    std::uint32_t ground = 1u << 1 | 1u << 2;
    int hits = 0;
    for (auto _ : state) {
        // The ground reaches past this range and its top is at y = 0, so a probe has something to
        // find wherever it lands. Drawing the point is part of the timed work.
        Vec3 p(rng.range(-100.0f, 100.0f), 0.0f, rng.range(-100.0f, 100.0f));
        hits += town.world.checkBox(p, {0.5f, 0.2f, 0.5f}, ground) ? 1 : 0;
    }
    benchmark::DoNotOptimize(hits);
}
BENCHMARK(BM_GroundProbe);

void BM_MoverStep(benchmark::State& state) {
    Town town;
    VolumeDesc d;
    d.shape = ShapeKind::Capsule;
    d.radius = 0.8f;
    d.height = 2.0f;
    d.layer = 5;
    VolumeId truck = town.world.addVolume(d, {{0, 1.0f, 0}, Quat(1, 0, 0, 0), Vec3(1)});
    float a = 0;
    for (auto _ : state) {
        a += 0.01f;
        // Moves 0.2 a step while the heading turns by 0.01 rad, so an unhindered capsule walks a
        // circle of radius 0.2 / 0.01 = 20 in about 628 steps. The town is not ticked, so its
        // movers stand still meanwhile.
        town.world.moveCharacter(truck, Vec3(std::cos(a), 0, std::sin(a)) * 0.2f);
    }
}
BENCHMARK(BM_MoverStep);

} // namespace
} // namespace eng

BENCHMARK_MAIN();
