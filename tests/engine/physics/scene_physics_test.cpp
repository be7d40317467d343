/*
 * Runs physics through the engine's scene: components on objects become volumes and bodies, a
 * frame steps them, and the results return as object positions and trigger callbacks. The fixture
 * sets a frame to one physics step and builds objects that carry a Recorder, which writes what it
 * hears into a shared list. A test changes the scene, runs frames and drains that list with
 * take(), so each check sees what was heard since the last one. Later tests cover queries through
 * PhysicsService, changes made to fields and ancestors, clones and the type registry.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/physics/character_mover.h"
#include "engine/physics/physics_service.h"
#include "engine/physics/rigid_body.h"
#include "engine/physics/volume.h"
#include "engine/scene/engine.h"
#include "engine/scene/registry.h"
#include "tests/engine/engine_fixture.h"

namespace eng {
namespace {

// Writes "<own object>+<other object>" on enter and "-" on exit.
struct Recorder : Cloneable<Recorder, Behaviour> {
    // Borrowed, and used without a null check, so it must be set before the first trigger event;
    // listen() does that. A clone keeps the same pointer and writes to the same list.
    std::vector<std::string>* out = nullptr;
    void onTriggerEnter(Volume& other) override {
        out->push_back(object().name() + "+" + other.object().name());
    }
    void onTriggerExit(Volume& other) override {
        out->push_back(object().name() + "-" + other.object().name());
    }
};

// Stands for a faulty handler: its exception must end in the log, not in the frame loop.
struct Thrower : Cloneable<Thrower, Behaviour> {
    void onTriggerEnter(Volume&) override { throw std::runtime_error("boom"); }
};

// A base before the engine's: behaviours still hear exits while the engine empties its scene.
struct ScenePhysicsListeners {
    std::vector<std::string> heard;
    CaptureSink logs;
};

// Bases are destroyed in reverse order, so the engine goes first while the list and the log sink
// still exist. Keep EngineFixture last.
struct ScenePhysics : ::testing::Test, ScenePhysicsListeners, ::test::EngineFixture {
    // One frame of 0.02 s: exactly one physics step.
    ScenePhysics() { frameSeconds = 0.02; }

    void SetUp() override { log::setStderrEnabled(false); }
    void TearDown() override { log::setStderrEnabled(true); }

    Scene& scene() { return engine.scene(); }
    PhysicsService& physics() { return engine.service<PhysicsService>(); }
    // Swapping leaves `heard` empty, so no event is compared twice.
    std::vector<std::string> take() {
        std::vector<std::string> out;
        out.swap(heard);
        return out;
    }
    Object& object(const std::string& name, Vec3 at, Transform* parent = nullptr) {
        Object& o = scene().createObject(name, parent);
        // This is a world position even under a parent: a child placed at the spot where its
        // parent stands gets a local offset of zero.
        o.transform().setPosition(at);
        return o;
    }
    Recorder& listen(Object& o) {
        Recorder& r = o.addComponent<Recorder>();
        r.out = &heard;
        return r;
    }
    // A trigger that also listens. The default size reaches 1 from the centre on every axis.
    BoxVolume& zone(const std::string& name, Vec3 at, Vec3 size = {2, 2, 2}) {
        Object& o = object(name, at);
        BoxVolume& b = o.addComponent<BoxVolume>();
        b.setSize(size);
        b.setTrigger(true);
        listen(o);
        return b;
    }
    // A solid sphere, not a trigger; it still hears events because the other side of the pair is
    // one.
    SphereVolume& ball(const std::string& name, Vec3 at, float r = 0.5f) {
        Object& o = object(name, at);
        SphereVolume& s = o.addComponent<SphereVolume>();
        s.setRadius(r);
        listen(o);
        return s;
    }
    // Has no Recorder, so it adds no lines of its own, though a zone touching it still hears it.
    // The top is at y = 0.
    Object& ground() {
        Object& g = object("ground", {0, -1, 0});
        g.addComponent<BoxVolume>().setSize({100, 2, 100});
        return g;
    }
};

using Heard = std::vector<std::string>;

TEST_F(ScenePhysics, EnterAndExitReachBothObjectsOnce) {
    zone("zone", {0, 0, 0});
    SphereVolume& b = ball("ball", {-4, 0, 0});
    frames(2);
    EXPECT_TRUE(take().empty());
    b.transform().setPosition({0, 0, 0});
    frames(1);
    // One meeting gives two lines, one from each object's Recorder, the zone first.
    EXPECT_EQ(take(), (Heard{"zone+ball", "ball+zone"}));
    frames(5);
    EXPECT_TRUE(take().empty()) << "no second enter while it stays";
    b.transform().setPosition({4, 0, 0});
    frames(1);
    EXPECT_EQ(take(), (Heard{"zone-ball", "ball-zone"}));
}

TEST_F(ScenePhysics, SwitchedOffVolumesReportExitOnce) {
    struct Case {
        const char* name;
        // A plain function pointer, so the lambdas capture nothing and get the ball and the scene
        // as arguments.
        void (*off)(Object& ball, Scene& scene);
        // Disabling the volume leaves the ball's Recorder running, so it hears the exit.
        // Deactivating or destroying the object silences the Recorder too, and the zone alone
        // reports.
        bool ballStillHears;
    };
    const Case cases[] = {
        {"volume disabled", [](Object& o, Scene&) { o.getComponent<SphereVolume>()->setEnabled(false); },
         true},
        {"object deactivated", [](Object& o, Scene&) { o.setActive(false); }, false},
        {"object destroyed", [](Object& o, Scene& s) { s.destroy(o); }, false},
    };
    for (const Case& c : cases) {
        zone("zone", {0, 0, 0});
        SphereVolume& b = ball("ball", {0, 0, 0});
        frames(1);
        Heard entered = take();
        // Sorted because the order of the two lines is not what this test is about.
        std::sort(entered.begin(), entered.end());
        ASSERT_EQ(entered, (Heard{"ball+zone", "zone+ball"})) << c.name;
        c.off(b.object(), scene());
        // Three frames rather than one, so that an exit sent again on a later step would show up.
        frames(3);
        Heard expected{"zone-ball"};
        // Going in at the front keeps the expected list sorted, since "ball-zone" comes before
        // "zone-ball".
        if (c.ballStillHears) expected.insert(expected.begin(), "ball-zone");
        Heard left = take();
        std::sort(left.begin(), left.end());
        EXPECT_EQ(left, expected) << c.name;
        // Clears the scene for the next case; the frame and the discarded take() keep this case's
        // leftovers out of the next one's list.
        scene().unloadAll(false);
        frames(1);
        take();
    }
}

// Switches a volume off from inside an enter, which delivers that volume's exits at once.
struct Switcher : Cloneable<Switcher, Behaviour> {
    // Borrowed and used once: the first enter switches it off and clears the pointer, so later
    // enters do nothing.
    Volume* victim = nullptr;
    void onTriggerEnter(Volume&) override {
        if (victim) victim->setEnabled(false);
        victim = nullptr;
    }
};

TEST_F(ScenePhysics, ExitsDeliveredFromInsideAHandlerLeaveTheOuterDeliveryWhole) {
    zone("zone", {0, 0, 0});
    // Fills x from 0 to 1, inside the zone, so its pair exists before the other ball arrives.
    SphereVolume& resting = ball("resting", {0.5f, 0, 0});
    frames(1);
    take();
    // The arriving ball's switcher comes before its recorder: the recorder must still hear it.
    Object& arriving = object("arriving", {-4, 0, 0});
    arriving.addComponent<SphereVolume>().setRadius(0.5f);
    // The exits of the resting ball are sent while the arriving ball's enter is still being handed
    // round, so one delivery runs inside another.
    arriving.addComponent<Switcher>().victim = &resting;
    listen(arriving);
    frames(1);
    arriving.transform().setPosition({-0.5f, 0, 0});
    frames(1);
    Heard h = take();
    // Nested deliveries mix their lines, so the test fixes which ones arrive and not their order.
    std::sort(h.begin(), h.end());
    EXPECT_EQ(h, (Heard{"arriving+zone", "resting-zone", "zone+arriving", "zone-resting"}));
}

TEST_F(ScenePhysics, SwitchedBackOnEntersAgain) {
    BoxVolume& z = zone("zone", {0, 0, 0});
    SphereVolume& b = ball("ball", {0, 0, 0});
    frames(1);
    take();
    // Off and on within one frame, as a car does to be hit again: exit, then enter.
    z.setEnabled(false);
    z.setEnabled(true);
    frames(1);
    // Both pairs of lines must come, exits before enters; a step that compared just the overlaps
    // before and after would see no change at all.
    EXPECT_EQ(take(), (Heard{"zone-ball", "ball-zone", "zone+ball", "ball+zone"}));
    b.object().setActive(false);
    frames(1);
    // Drops the zone's exit, so the next check holds the new enters alone.
    take();
    b.object().setActive(true);
    frames(1);
    EXPECT_EQ(take(), (Heard{"zone+ball", "ball+zone"}));
}

TEST_F(ScenePhysics, DisabledBehavioursHearNothingAndFaultsAreLogged) {
    zone("zone", {0, 0, 0});
    SphereVolume& b = ball("ball", {0, 0, 0});
    b.object().getComponent<Recorder>()->setEnabled(false);
    b.object().addComponent<Thrower>();
    frames(1);
    // The ball's Recorder is off and its Thrower fails, yet the zone still gets its enter.
    EXPECT_EQ(take(), (Heard{"zone+ball"}));
    EXPECT_EQ(logs.count(LogLevel::Error), 1);
}

TEST_F(ScenePhysics, BodyFallsOntoTheGroundAndWritesItsObjectBack) {
    ground();
    Object& crate = object("crate", {0, 3, 0});
    crate.addComponent<BoxVolume>();
    RigidBody& rb = crate.addComponent<RigidBody>();
    // 150 frames are 3 s, enough to fall 2.5, settle and go to sleep. The crate rests at half its
    // default edge of 1.
    frames(150);
    EXPECT_NEAR(crate.transform().position().y, 0.5f, 0.01f);
    EXPECT_TRUE(rb.isSleeping());
    // An impulse from a hit: up and along the world's z.
    rb.addImpulse({0, 4, 2});
    frames(10);
    EXPECT_GT(crate.transform().position().y, 1.0f);
    EXPECT_GT(crate.transform().position().z, 0.3f);
    // Moving the object from code places the body there.
    frames(200);
    crate.transform().setPosition({10, 0.5f, 10});
    // The new position must reach the body before the body's pose is written back, or the crate
    // would jump to where it was.
    frames(1);
    EXPECT_NEAR(crate.transform().position().x, 10, 1e-3f);
}

TEST_F(ScenePhysics, ChildVolumesRideTheirBodyAndItsObjectHearsThem) {
    zone("pad", {0, 0.5f, 5}, {3, 1, 3});
    Object& car = object("car", {0, 0.6f, 0});
    car.addComponent<BoxVolume>().setSize({1, 1, 2});
    RigidBody& rb = car.addComponent<RigidBody>();
    // There is no ground in this scene; without gravity the car keeps its height and stays level
    // with the pad.
    rb.useGravity = false;
    listen(car);
    // It has no Recorder and no body of its own: its volume joins the body of its parent, and the
    // car's Recorder hears for it.
    Object& side = object("side", {0, 0.6f, 1.2f}, &car.transform());
    side.addComponent<BoxVolume>().setSize({0.5f, 0.5f, 0.4f});
    frames(20);
    take();
    EXPECT_EQ(side.getComponent<BoxVolume>()->attachedRigidBody(), &rb);
    rb.setVelocity({0, 0, 3});
    // The pad starts at z = 3.5. At a steady 3 per second the side volume, with its front at 1.4,
    // needs 0.7 s or 35 frames; the car's own box, with its front at 1, needs about 42, so 40
    // frames let the side volume arrive alone.
    frames(40);
    // The side volume reaches the pad first: the car (the body's object) hears it too.
    Heard h = take();
    ASSERT_FALSE(h.empty());
    EXPECT_EQ(h[0], "pad+side");
    EXPECT_EQ(h[1], "car+pad");
}

TEST_F(ScenePhysics, KinematicBodyFollowsItsObjectIntoTriggers) {
    zone("zone", {5, 0, 0});
    Object& money = object("money", {0, 0, 0});
    money.addComponent<BoxVolume>().setSize({0.3f, 0.1f, 0.2f});
    RigidBody& rb = money.addComponent<RigidBody>();
    // The object leads and the body follows, the reverse of a falling body.
    rb.isKinematic = true;
    listen(money);
    // Steps of 0.1 up to x = 10 carry the box right through the zone, which spans 4 to 6, and give
    // one enter and one exit.
    for (int i = 1; i <= 100; ++i) {
        money.transform().setPosition({0.1f * i, 0, 0}); // as a tween would
        frames(1);
    }
    EXPECT_EQ(take(), (Heard{"zone+money", "money+zone", "zone-money", "money-zone"}));
    EXPECT_NEAR(money.transform().position().y, 0, 1e-6f) << "kinematic bodies do not fall";
}

TEST_F(ScenePhysics, MoverSlidesAlongWallsAndMeetsTriggers) {
    ground();
    Object& wall = object("wall", {0, 1, 2.5f});
    wall.addComponent<BoxVolume>().setSize({40, 2, 1});
    zone("pad", {4, 1, 1});
    Object& truck = object("truck", {0, 0, 0});
    CharacterMover& mover = truck.addComponent<CharacterMover>();
    listen(truck);
    // The truck's own trigger and a child with a body of its own never stop it.
    Object& trig = object("truckTrigger", {0, 1, 0}, &truck.transform());
    trig.addComponent<BoxVolume>().setTrigger(true);
    // Its box spans x = 0.3 to 1.3, which overlaps the capsule and lies in the direction of
    // travel, so it would block the first move if it were not skipped.
    Object& carried = object("carried", {0.8f, 1, 0}, &truck.transform());
    carried.addComponent<BoxVolume>();
    carried.addComponent<RigidBody>().isKinematic = true;
    frames(1);
    take();
    for (int i = 0; i < 50; ++i) {
        mover.move({0.1f, 0, 0.1f});
        frames(1);
    }
    Vec3 p = truck.transform().position();
    // Same sums as for the bare world: the wall's face at 2 less the radius 0.5, and 50 * 0.1
    // along the wall.
    EXPECT_NEAR(p.z, 1.5f, 2e-3f);
    EXPECT_NEAR(p.x, 5.0f, 2e-3f);
    EXPECT_NEAR(p.y, 0.0f, 1e-3f);
    EXPECT_TRUE(mover.lastMove().sides);
    // The pad also meets the ground and the truck's parts, so the test looks for certain lines
    // instead of comparing the whole list.
    Heard h = take();
    EXPECT_NE(std::find(h.begin(), h.end(), "truck+pad"), h.end());
    EXPECT_EQ(std::count(h.begin(), h.end(), "pad+truck"), 1);
    EXPECT_EQ(std::count(h.begin(), h.end(), "truck+truckTrigger"), 0) << "a mover's own parts do not meet";

    mover.setEnabled(false);
    // A disabled mover ignores the call, so x stays at 5 and does not become 6.
    mover.move({1, 0, 0});
    EXPECT_NEAR(truck.transform().position().x, 5.0f, 2e-3f);
}

TEST_F(ScenePhysics, QueriesUseObjectLayersAndSeeChangesAfterAStep) {
    Object& g = ground();
    g.setLayer(8);
    LayerMask groundMask = LayerMask::of(8);
    frames(1);
    EXPECT_TRUE(physics().checkBox({0, 0, 0}, {0.5f, 0.1f, 0.5f}, groundMask));
    EXPECT_FALSE(physics().checkBox({0, 0, 0}, {0.5f, 0.1f, 0.5f}, LayerMask::of(9)));
    std::vector<Volume*> hits = physics().overlapSphere({0, 0, 0}, 0.2f, LayerMask::all());
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(&hits[0]->object(), &g);
    g.setLayer(9);
    // Unlike the world's own queries, the service answers from the last step, so a change to an
    // object stays unseen until a frame runs or syncTransforms is called.
    EXPECT_TRUE(physics().checkBox({0, 0, 0}, {0.5f, 0.1f, 0.5f}, groundMask)) << "not yet stepped";
    frames(1);
    EXPECT_FALSE(physics().checkBox({0, 0, 0}, {0.5f, 0.1f, 0.5f}, groundMask));
    g.transform().setPosition({0, -50, 0});
    // Pushes the moved object into the world without a frame, for code that must query right after
    // a change.
    physics().syncTransforms();
    EXPECT_FALSE(physics().checkBox({0, 0, 0}, {0.5f, 0.1f, 0.5f}, LayerMask::of(9)));
}

TEST_F(ScenePhysics, FieldsChangedByCodeTakeEffect) {
    zone("zone", {0, 0, 0});
    SphereVolume& magnet = ball("magnet", {3, 0, 0}, 0.5f);
    magnet.setTrigger(true);
    frames(1);
    EXPECT_TRUE(take().empty());
    // From x = 3 the sphere now reaches down to 0.5, past the zone's face at 1; with radius 0.5 it
    // ended at 2.5.
    magnet.setRadius(2.5f); // the truck keeps its magnet's radius at the tuned range
    frames(1);
    EXPECT_EQ(take(), (Heard{"zone+magnet", "magnet+zone"}));
    // The scale applies to the radius: 2.5 * 0.2 = 0.5, which takes the sphere out of the zone
    // again.
    magnet.object().transform().setLocalScale(Vec3(0.2f));
    frames(1);
    EXPECT_EQ(take(), (Heard{"zone-magnet", "magnet-zone"}));
}

// The step pushes only volumes that changed; every way of changing one counts.
TEST_F(ScenePhysics, VolumesFollowEveryChangeOfTheirTransformOrAncestors) {
    zone("zone", {0, 0, 0});
    // Truck, arm and magnet stand on the same spot, so the local offsets are zero and moving the
    // truck to the origin brings the magnet there too.
    Object& truck = object("truck", {-10, 0, 0});
    Object& arm = object("arm", {-10, 0, 0}, &truck.transform());
    Object& magnet = object("magnet", {-10, 0, 0}, &arm.transform());
    SphereVolume& volume = magnet.addComponent<SphereVolume>();
    listen(magnet);
    Object& dock = object("dock", {5, 0, 0});
    frames(2);
    ASSERT_TRUE(take().empty());

    // The cases depend on their order: each starts where the one before left the magnet, and going
    // in and out by turns makes every change show up as an event.
    const Heard in{"zone+magnet", "magnet+zone"}, out{"zone-magnet", "magnet-zone"};
    Transform& t = magnet.transform();
    struct Case {
        const char* what;
        // A std::function and not a plain pointer, because the changes capture the objects above.
        std::function<void()> change;
        Heard expected;
    };
    const std::vector<Case> cases{
        {"the grandparent moves in",
         [&] {
             truck.transform().setPosition({0, 0, 0});
         },
         in},
        {"its centre is set aside",
         [&] {
             volume.setCenter({0, 0, 6});
         },
         out},
        {"its centre is set back",
         [&] {
             volume.setCenter({0, 0, 0});
         },
         in},
        {"it shrinks to nothing",
         [&] {
             volume.setRadius(0.01f);
             (void)t.position();
             // At radius 0.01 the sphere would still lie inside the zone; the centre at y = 9 is
             // what takes it out. Reading the position between the two changes must not make the
             // second go unnoticed.
             volume.setCenter({0, 9, 0});
         },
         out},
        {"it grows back",
         [&] {
             volume.setCenter({0, 0, 0});
             volume.setRadius(0.5f);
         },
         in},
        {"the parent moves it out",
         [&] {
             // The magnet's own transform is untouched: its world position changes to z = -6
             // through the parent alone.
             arm.transform().setLocalPosition({0, 0, -6});
         },
         out},
        {"the parent moves back",
         [&] {
             arm.transform().setLocalPosition({0, 0, 0});
         },
         in},
        {"taken off and moved away",
         [&] {
             t.setParent(nullptr);
             // With no parent left, this sets the world position directly.
             t.setPosition({20, 0, 0});
         },
         out},
        {"put on the dock",
         [&] {
             t.setParent(&dock.transform(), false);
             // The dock stands at x = 5, so a local x of -5 puts the magnet at the origin.
             t.setLocalPosition({-5, 0, 0});
         },
         in},
        {"the dock turns half round",
         [&] {
             // The local offset of -5 now points the other way, which puts the magnet at x = 5 + 5
             // = 10.
             dock.transform().setEulerAngles({0, 180, 0});
         },
         out},
    };
    for (const Case& c : cases) {
        c.change();
        frames(1);
        EXPECT_EQ(take(), c.expected) << c.what;
    }
    // Moved while switched off: seen when it is switched on again.
    volume.setEnabled(false);
    frames(1);
    // Turning back brings the magnet to the origin again, but a disabled volume reports nothing.
    dock.transform().setEulerAngles({0, 0, 0});
    frames(1);
    EXPECT_TRUE(take().empty());
    volume.setEnabled(true);
    frames(1);
    EXPECT_EQ(take(), in);
}

TEST_F(ScenePhysics, ClonesGetVolumesOfTheirOwn) {
    zone("zone", {0, 0, 0});
    Object& tmpl = scene().createTemplate("coin");
    tmpl.addComponent<BoxVolume>().setSize({0.3f, 0.3f, 0.3f});
    listen(tmpl);
    scene().instantiate(tmpl, {0, 0, 0}, Quat(1, 0, 0, 0));
    scene().instantiate(tmpl, {0.5f, 0, 0}, Quat(1, 0, 0, 0));
    frames(1);
    // Two coins each meet the zone, and each meeting gives two lines. The coins are solid and do
    // not report each other.
    EXPECT_EQ(take().size(), 4u);
    // The zone and the two clones; the template's own volume never enters the world.
    EXPECT_EQ(physics().world().stats().volumes, 3);
}

TEST(PhysicsRegistry, ComponentsAndFieldsAreRegistered) {
    // Called by hand because this test runs without an engine.
    registerPhysicsTypes();
    const TypeInfo* box = registry().find("BoxVolume");
    ASSERT_NE(box, nullptr);
    EXPECT_NE(box->field("size"), nullptr);
    EXPECT_NE(box->field("isTrigger"), nullptr) << "inherited from Volume";
    EXPECT_NE(box->field("center"), nullptr);
    for (const char* name : {"SphereVolume", "CapsuleVolume", "CharacterMover", "RigidBody"})
        EXPECT_NE(registry().find(name), nullptr) << name;
    EXPECT_NE(registry().find("RigidBody")->field("isKinematic"), nullptr);
    EXPECT_NE(registry().find("CharacterMover")->field("slopeLimit"), nullptr);
}

} // namespace
} // namespace eng
