/*
 * Checks how a camera brain turns the virtual cameras of a scene into the one view that is shown:
 * it picks the live camera by priority, cuts or blends to it, and adds that camera's noise. The
 * tests change a camera, run a frame and then read the brain's transform, because a change shows
 * only once a frame has run. Time comes from a virtual clock, so blends and physics steps have
 * exact lengths. Some tests build further engines, each with its own scene and clock, to compare
 * the same motion under other conditions.
 */
#include <gtest/gtest.h>

#include "engine/camera/camera_brain.h"
#include "engine/camera/camera_noise.h"
#include "engine/camera/camera_types.h"
#include "engine/camera/virtual_camera.h"
#include "engine/physics/volume.h"
#include "engine/scene/engine.h"
#include "engine/scene/io/scene_file.h"
#include "tests/engine/engine_fixture.h"
#include "tests/engine/registry_walk.h"

using namespace eng;

namespace {

struct CameraTest : ::test::EngineTest {
    CameraBrain* brain = nullptr;

    // An eighth of a second is exact in binary, so eight such steps add up to one second without a
    // rounding error.
    CameraTest() { frameSeconds = 0.125; }

    void SetUp() override {
        registerCameraTypes();
        brain = &engine.scene().createObject("Main Camera").addComponent<CameraBrain>();
        // With a cut, the new camera's position shows after a single frame. Tests about blending
        // replace this first.
        brain->defaultBlend = {BlendStyle::Cut, 0};
    }
    VirtualCamera& cam(const std::string& name, Vec3 position, int priority, Vec3 euler = Vec3(0)) {
        Object& o = engine.scene().createObject(name);
        o.transform().setPosition(position);
        o.transform().setEulerAngles(euler);
        auto& c = o.addComponent<VirtualCamera>();
        c.setPriority(priority);
        return c;
    }
    Vec3 shown() const { return brain->transform().position(); }
};

} // namespace

TEST_F(CameraTest, HighestPriorityAmongActiveCamerasIsLive) {
    auto& truck = cam("truck", {0, 10, -10}, 1);
    auto& player = cam("player", {5, 10, -10}, 0);
    frame();
    EXPECT_EQ(brain->liveCamera().get(), &truck);
    EXPECT_TRUE(approxEqual(shown(), Vec3(0, 10, -10)));

    // The change alone does nothing yet; the brain picks again during the next frame.
    player.setPriority(2);
    frame();
    EXPECT_EQ(brain->liveCamera().get(), &player);
    EXPECT_TRUE(approxEqual(shown(), Vec3(5, 10, -10)));

    // An inactive or disabled camera is no candidate, whatever its priority.
    player.object().setActive(false);
    frame();
    EXPECT_EQ(brain->liveCamera().get(), &truck);
    // The object is made active again first, so the next frame tests the component's own switch by
    // itself.
    player.object().setActive(true);
    player.setEnabled(false);
    frame();
    EXPECT_EQ(brain->liveCamera().get(), &truck);
}

TEST_F(CameraTest, TieGoesToTheCameraWhosePriorityChangedLast) {
    auto& truck = cam("truck", {0, 0, 0}, 1);
    auto& upgrade = cam("upgrade", {1, 0, 0}, 0);
    auto& tour = cam("tour", {2, 0, 0}, 0);

    // Standing at the upgrade station.
    upgrade.setPriority(1);
    frame();
    EXPECT_EQ(brain->liveCamera().get(), &upgrade);

    // Leaving: the truck camera is chosen again (0, then 1) while the upgrade view still has 1.
    truck.setPriority(0);
    // The detour through 0 matters: writing 1 over 1 is no change, and the upgrade camera would
    // keep the tie.
    truck.setPriority(1);
    frame();
    EXPECT_EQ(brain->liveCamera().get(), &truck);
    // Lowering a camera that isn't live must not disturb the one that is.
    upgrade.setPriority(0);
    frame();
    EXPECT_EQ(brain->liveCamera().get(), &truck);

    // A tour step raises its camera next to the truck camera's 1 and wins the tie.
    tour.setPriority(1);
    frame();
    EXPECT_EQ(brain->liveCamera().get(), &tour);
    // Setting the value a camera already has is no change and takes nothing over.
    truck.setPriority(1);
    frame();
    EXPECT_EQ(brain->liveCamera().get(), &tour);
    // The truck camera wins here as the only one left with priority 1, not by a tie.
    tour.setPriority(0);
    frame();
    EXPECT_EQ(brain->liveCamera().get(), &truck);
}

TEST_F(CameraTest, BlendEasesFromThePreviousCameraOverTheBlendTime) {
    brain->defaultBlend = {BlendStyle::EaseInOut, 1.0f};
    auto& a = cam("a", {0, 0, 0}, 1);
    a.fieldOfView = 40;
    auto& b = cam("b", {10, 0, 0}, 0, {0, 90, 0});
    b.fieldOfView = 80;
    frame();
    EXPECT_TRUE(approxEqual(shown(), Vec3(0))) << "the first live camera is cut to";
    EXPECT_FALSE(brain->isBlending());

    b.setPriority(2);
    // This frame's own 0.125 s isn't counted towards the blend, so the steps below start from a
    // progress of 0.
    frame(); // the switch: the blend starts at the old view
    EXPECT_TRUE(brain->isBlending());
    EXPECT_TRUE(approxEqual(shown(), Vec3(0)));

    frame(0.125);
    frame(0.125);
    EXPECT_FLOAT_EQ(brain->blendProgress(), 0.25f);
    // The ease is 3t² - 2t³: for t = 0.25 that is 0.1875 - 0.03125 = 0.15625, so x is 1.5625
    // rather than 2.5.
    EXPECT_NEAR(shown().x, 10 * 0.15625f, 1e-4) << "a quarter in, the ease has covered less than a quarter";

    frame(0.125);
    frame(0.125);
    EXPECT_NEAR(shown().x, 5, 1e-4);
    // The ease is symmetric, so at half time everything is halfway: x between 0 and 10, the field
    // of view between 40 and 80.
    EXPECT_NEAR(brain->fieldOfView(), 60, 1e-3);
    Quat r = brain->transform().rotation();
    // The cameras are 90 degrees apart. Being 45 from both means the view turns along the direct
    // arc between them.
    EXPECT_NEAR(angleBetween(r, a.transform().rotation()), 45, 0.01);
    EXPECT_NEAR(angleBetween(r, b.transform().rotation()), 45, 0.01);

    // Four more eighths complete the second, and the blend has to end exactly there.
    for (int i = 0; i < 4; ++i)
        frame(0.125);
    EXPECT_FALSE(brain->isBlending());
    EXPECT_TRUE(approxEqual(shown(), Vec3(10, 0, 0)));
    EXPECT_FLOAT_EQ(brain->fieldOfView(), 80);
}

TEST_F(CameraTest, SwitchingMidBlendStartsFromTheCurrentMixWithoutAJump) {
    brain->defaultBlend = {BlendStyle::Linear, 1.0f};
    auto& a = cam("a", {0, 0, 0}, 1);
    auto& b = cam("b", {10, 0, 0}, 0);
    frame();
    b.setPriority(2);
    frame();
    frame(0.25);
    frame(0.25);
    Vec3 mid = shown();
    EXPECT_NEAR(mid.x, 5, 1e-4);

    // With b down to 0, camera a wins with its 1. The new blend has to start from the mix on
    // screen, x = 5; starting from b's own pose would jump to 10.
    b.setPriority(0); // back to a, halfway through
    frame(0.125);
    EXPECT_EQ(brain->liveCamera().get(), &a);
    EXPECT_TRUE(approxEqual(shown(), mid));
    frame(0.25);
    // A quarter of the way from 5 back to 0 leaves 3.75. The frame of the switch again added
    // nothing.
    EXPECT_NEAR(shown().x, 5 * 0.75f, 1e-4);
}

TEST_F(CameraTest, ZeroNoiseAmplitudeLeavesThePoseExactAndNoiseIsRepeatable) {
    auto& c = cam("truck", {3.25f, 17.5f, -9.75f}, 1, {40, 30, 0});
    auto& noise = c.object().addComponent<CameraNoise>();
    noise.amplitudeGain = 0;
    // A frequency without an amplitude must not move anything.
    noise.frequencyGain = 3;
    // Bit for bit: the brain offers exactly the camera's own pose.
    for (int i = 0; i < 10; ++i) {
        frame(0.05);
        // Compared exactly, not approximately: even the rounding of adding a tiny offset would
        // fail here.
        EXPECT_EQ(brain->pose().position, c.transform().position());
        EXPECT_EQ(brain->pose().rotation, c.transform().rotation());
    }

    noise.setAmplitudeGain(1.2f);
    std::vector<Vec3> shaken;
    for (int i = 0; i < 5; ++i) {
        frame(0.05);
        shaken.push_back(shown());
    }
    EXPECT_FALSE(approxEqual(shaken[0], c.transform().position()));
    EXPECT_FALSE(approxEqual(shaken[0], shaken[1])) << "the wobble moves";
    EXPECT_TRUE(approxEqual(c.transform().position(), Vec3(3.25f, 17.5f, -9.75f)))
        << "noise shakes the view, never the camera object that game code moves";

    noise.setAmplitudeGain(0);
    // Turning the noise off has to bring back the exact pose at once, with no offset left over
    // from the shaking.
    frame(0.05);
    EXPECT_EQ(brain->pose().position, c.transform().position());
    EXPECT_EQ(brain->pose().rotation, c.transform().rotation());

    // The same profile and seed in another engine wobbles the same way.
    Engine other;
    auto& otherBrain = other.scene().createObject("Main Camera").addComponent<CameraBrain>();
    Object& o = other.scene().createObject("truck");
    o.transform().setPosition({3.25f, 17.5f, -9.75f});
    o.transform().setEulerAngles({40, 30, 0});
    o.addComponent<VirtualCamera>().setPriority(1);
    auto& otherNoise = o.addComponent<CameraNoise>();
    otherNoise.frequencyGain = 3;
    // The first engine also ran ten frames of 0.05 s before its gain was raised. Without the same
    // lead-in the two would sample the noise at different moments.
    for (int i = 0; i < 10; ++i) {
        other.virtualClock()->advance(0.05);
        other.frame();
    }
    otherNoise.setAmplitudeGain(1.2f);
    for (int i = 0; i < 5; ++i) {
        other.virtualClock()->advance(0.05);
        other.frame();
        EXPECT_TRUE(approxEqual(otherBrain.transform().position(), shaken[static_cast<size_t>(i)]));
    }
}

namespace {
// Moves its camera one metre along x in every physics step, like the game's follow code.
struct StepMover : Cloneable<StepMover, Behaviour> {
    // Has to be set before the first physics step, as fixedUpdate uses it without a check.
    Object* target = nullptr;
    void fixedUpdate() override { target->transform().translate({1, 0, 0}); }
};
} // namespace

TEST_F(CameraTest, BothUpdateModesShowCamerasMovedInThePhysicsStep) {
    for (BrainUpdate mode : {BrainUpdate::LateUpdate, BrainUpdate::FixedUpdate}) {
        Engine e;
        auto& b = e.scene().createObject("Main Camera").addComponent<CameraBrain>();
        b.updateMode = mode;
        Object& o = e.scene().createObject("truck cam");
        o.addComponent<VirtualCamera>().setPriority(1);
        // Created after the brain, so its physics-step notification comes later in the step.
        e.scene().createObject("mover").addComponent<StepMover>().target = &o;
        // These frames hold one, two and three physics steps of 0.02 s, so the camera moves six
        // metres in all.
        for (double dt : {0.02, 0.04, 0.06}) {
            e.virtualClock()->advance(dt);
            e.frame();
            // A brain that took its pose before the mover ran in the same step would show a view
            // one metre behind.
            EXPECT_TRUE(approxEqual(b.transform().position(), o.transform().position()))
                << "mode " << static_cast<int>(mode) << ": " << b.transform().position().x << " vs "
                << o.transform().position().x;
        }
        // Also makes sure that the camera moved at all; two positions stuck at 0 would pass the
        // comparison above.
        EXPECT_NEAR(o.transform().position().x, 6, 1e-4);
    }
}

namespace {
// Makes its camera the live one when something enters its trigger.
struct SwitchOnEnter : Cloneable<SwitchOnEnter, Behaviour> {
    VirtualCamera* camera = nullptr;
    // Called in the middle of a physics step, so the new priority is set before that step is over.
    void onTriggerEnter(Volume&) override { camera->setPriority(2); }
};
} // namespace

TEST_F(CameraTest, APhysicsStepBrainShowsWhatTheStepsTriggersDid) {
    // The brain (and with it the camera service) exists before any physics volume does.
    brain->updateMode = BrainUpdate::FixedUpdate;
    cam("truck", {0, 0, 0}, 1);
    auto& gate = cam("gate", {5, 0, 0}, 0);
    Object& zone = engine.scene().createObject("zone");
    zone.addComponent<BoxVolume>().setTrigger(true);
    zone.addComponent<SwitchOnEnter>().camera = &gate;
    // Neither the zone nor the car is given a position, so they overlap from the start and the
    // trigger fires in the first step.
    engine.scene().createObject("car").addComponent<SphereVolume>();
    // Just one physics step: the brain has to choose its camera after the triggers of that step,
    // or it would still show the truck camera.
    frame(0.02);
    EXPECT_EQ(brain->liveCamera().get(), &gate);
    EXPECT_TRUE(approxEqual(shown(), Vec3(5, 0, 0)));
}

TEST_F(CameraTest, FollowTargetCarriesTheCameraAndTheMainCameraGivesItsAxes) {
    // No virtual camera exists yet, so the brain's object still has its starting rotation and
    // looks along the world's forward axis.
    EXPECT_TRUE(approxEqual(mainCameraForward(engine), kForward));
    Engine none;
    EXPECT_TRUE(approxEqual(mainCameraForward(none), kForward)) << "no camera: the world's axes";
    EXPECT_TRUE(approxEqual(mainCameraRight(none), kRight));

    Object& truck = engine.scene().createObject("truck");
    auto& c = cam("follow", {0, 0, 0}, 1, {45, 90, 0});
    c.follow = Ref<Object>(truck);
    c.followOffset = {9, 23, -18};
    truck.transform().setPosition({100, 0, 50});
    frame();
    // Truck plus offset: 100 + 9, 0 + 23, 50 - 18. The camera's own turn of 90 degrees doesn't
    // turn the offset.
    EXPECT_TRUE(approxEqual(c.transform().position(), Vec3(109, 23, 32)));
    EXPECT_TRUE(approxEqual(shown(), Vec3(109, 23, 32)));
    EXPECT_TRUE(approxEqual(mainCameraForward(engine), c.transform().forward()));
    EXPECT_TRUE(approxEqual(mainCameraRight(engine), c.transform().right()));

    // With damping the camera closes the same share of the gap per second at any frame rate.
    c.followDamping = 0.5f;
    truck.transform().setPosition({110, 0, 50});
    frame(0.125);
    frame(0.125);
    float coarse = c.transform().position().x;
    Engine fine;
    Object& t2 = fine.scene().createObject("truck");
    auto& c2 = fine.scene().createObject("follow").addComponent<VirtualCamera>();
    fine.scene().createObject("Main Camera").addComponent<CameraBrain>();
    c2.follow = Ref<Object>(t2);
    c2.followOffset = {9, 23, -18};
    t2.transform().setPosition({100, 0, 50});
    // The first frame runs without damping and puts this camera at x = 109, the same start as the
    // other one, before the truck moves on.
    fine.virtualClock()->advance(0.125);
    fine.frame();
    c2.followDamping = 0.5f;
    t2.transform().setPosition({110, 0, 50});
    // Ten frames of 0.025 s cover the same quarter second as the two frames of 0.125 s above. A
    // fixed share per frame, rather than per second, would end up much closer to the truck here.
    for (int i = 0; i < 10; ++i) {
        fine.virtualClock()->advance(0.025);
        fine.frame();
    }
    EXPECT_NEAR(c2.transform().position().x, coarse, 1e-3);
    // The camera starts at 109 and heads for 119. Lying strictly between shows that it moved but
    // hasn't arrived.
    EXPECT_GT(coarse, 109);
    EXPECT_LT(coarse, 119);
}

TEST(CameraTypes, RegisteredForScenesAndEvents) {
    registerCameraTypes();
    registerCameraTypes(); // twice is harmless
    for (const char* type : {"VirtualCamera", "CameraNoise", "CameraBrain"})
        EXPECT_EQ(test::unregisteredParts(type), std::vector<std::string>{}) << type;
    EXPECT_EQ(registry().find("VirtualCamera")->fields.size(), 6u) << "registering again adds nothing";

    Engine engine;
    Object& o = engine.scene().createObject("cam");
    auto& c = o.addComponent<VirtualCamera>();
    auto& n = o.addComponent<CameraNoise>();
    // Operations are called by name here, the way scene data and events refer to them, and have to
    // reach the same setters as direct calls.
    EXPECT_TRUE(invokeOperation(c, "SetPriority", 1));
    EXPECT_EQ(c.priority(), 1);
    EXPECT_TRUE(invokeOperation(n, "SetAmplitudeGain", 2.5f));
    EXPECT_EQ(n.amplitudeGain, 2.5f);
    // The camera finds the noise on its own object even though that was added after it.
    EXPECT_EQ(c.noise(), &n);
}

TEST(CameraBlendCurve, EasesInAndOut) {
    struct Case {
        BlendStyle style;
        float t, expected;
    };
    // The eased values mirror each other around the middle: 0.15625 at a quarter and 1 - 0.15625 =
    // 0.84375 at three quarters. A time past the end stays at 1, and a cut is already complete at
    // 0.1.
    for (auto [style, t, expected] :
         {Case{BlendStyle::Linear, 0.25f, 0.25f}, Case{BlendStyle::EaseInOut, 0.25f, 0.15625f},
          Case{BlendStyle::EaseInOut, 0.5f, 0.5f}, Case{BlendStyle::EaseInOut, 0.75f, 0.84375f},
          Case{BlendStyle::EaseInOut, 1.5f, 1.0f}, Case{BlendStyle::Cut, 0.1f, 1.0f}})
        EXPECT_FLOAT_EQ(easeBlend(style, t), expected);
}

TEST(CameraTypes, CamerasWrittenInASceneFileBlend) {
    registerCameraTypes();
    const char* scene = R"({ "objects": [
      { "name": "Main Camera", "components": [ { "type": "CameraBrain",
          "fields": { "defaultBlend": { "style": "Linear", "time": 0.5 }, "updateMode": "FixedUpdate" } } ] },
      { "id": "truck", "name": "TruckCam", "position": [0, 20, -20], "components": [ { "type": "VirtualCamera",
          "fields": { "priority": 1 } }, { "type": "CameraNoise", "fields": { "amplitudeGain": 0 } } ] },
      { "id": "upgrade", "name": "UpgradeCam", "position": [10, 20, -20], "components": [ { "type": "VirtualCamera",
          "fields": { "priority": 0, "fieldOfView": 40 } } ] } ] })";
    Engine engine;
    // loadScene returns an error when it fails, so an empty optional means the scene was loaded.
    ASSERT_EQ(loadScene(engine.scene(), scene, SceneSettings{}), std::nullopt);
    auto* brain = mainCamera(engine);
    ASSERT_NE(brain, nullptr);
    auto step = [&](double s) {
        engine.virtualClock()->advance(s);
        engine.frame();
    };
    step(0.02);
    EXPECT_TRUE(approxEqual(brain->transform().position(), Vec3(0, 20, -20)));
    // This only ties with the truck camera's 1; the upgrade camera wins because its priority
    // changed last.
    engine.scene().find("UpgradeCam")->getComponent<VirtualCamera>()->setPriority(1);
    step(0.02); // the switch
    step(0.24); // twelve physics steps: 0.24 of the 0.5 s blend
    // 0.24 of 0.5 s is 0.48 of the way, and a linear blend uses that share as it is: x is 4.8 and
    // the field of view 60 - 9.6 = 50.4. The 60 is the default, as the file sets none for the
    // truck camera.
    EXPECT_NEAR(brain->transform().position().x, 10 * 0.48f, 1e-3);
    EXPECT_NEAR(brain->fieldOfView(), 60 - 20 * 0.48f, 1e-3);
}
