#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/camera/camera_brain.h"
#include "engine/camera/camera_noise.h"
#include "engine/camera/camera_service.h"
#include "engine/camera/virtual_camera.h"
#include "engine/routine/routine.h"
#include "game/camera/camera_controller.h"
#include "game/camera/camera_looker.h"
#include "game/camera/camera_shaker.h"
#include "game/camera/cinemachine_controller.h"
#include "game/core/game_manager.h"
#include "game/core/reduced_motion.h"
#include "game/truck/truck_controller.h"
#include "tests/game/game_fixture.h"

namespace game::test {
namespace {

// Axes are compared one by one, so a failure names the axis that is off. The default tolerance
// leaves room for float rounding alone.
void expectNear(eng::Vec3 actual, eng::Vec3 expected, float tolerance = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// A director with its cameras, a truck (its own upkeep switched off) and the tuning sheet.
// Frames are 0.02 s: one physics step each.
struct CameraScene : ::testing::Test, test::GameFixture {
    // Frames of one physics step each (50 a second), so a frame count is a step count.
    CameraScene() : GameFixture(50) {}
    // The scene owns everything these point to. They are null until SetUp has run and are not to
    // be deleted here.
    GameManager* manager = nullptr;
    eng::Object* truck = nullptr;
    CinemachineController* director = nullptr;
    CameraController* follow = nullptr;
    eng::VirtualCamera* playerCam = nullptr;
    eng::VirtualCamera* truckCam = nullptr;
    eng::VirtualCamera* upgradeCam = nullptr;
    eng::VirtualCamera* unlockerCam = nullptr;

    eng::VirtualCamera& camera(const std::string& name, eng::Vec3 at = eng::Vec3(0)) {
        eng::Object& o = scene().createObject(name);
        o.transform().setPosition(at);
        return o.addComponent<eng::VirtualCamera>();
    }

    void SetUp() override {
        eng::Object& managers = scene().createObject("managers");
        manager = &managers.addComponent<GameManager>();
        // Switched off so that its own updates stay out of the way; the tests still write and read
        // its fields, such as capacityUpgradeIndex.
        manager->setEnabled(false);

        truck = &scene().createObject("truck");
        truck->transform().setPosition(eng::Vec3(10, 0, 10));
        truck->addComponent<TruckController>().setEnabled(false);

        playerCam = &camera("playerCam");
        // With the truck at (10, 0, 10) this place gives the offset (5, 20, -15) that the follow
        // tests expect.
        truckCam = &camera("truckCam", eng::Vec3(15, 20, -5));
        upgradeCam = &camera("upgradeCam");
        unlockerCam = &camera("unlockerCam");

        eng::Object& d = scene().createObject("director");
        director = &d.addComponent<CinemachineController>();
        follow = &d.addComponent<CameraController>();
        director->cameraController = eng::Ref<CameraController>(follow);
        director->playerCam = eng::Ref<eng::VirtualCamera>(playerCam);
        director->truckCam = eng::Ref<eng::VirtualCamera>(truckCam);
        director->truckUpgrade_CM = eng::Ref<eng::VirtualCamera>(upgradeCam);
        director->unlockerCam = eng::Ref<eng::VirtualCamera>(unlockerCam);
        director->truckUpgradeCams.emplace_back(truckCam);
        director->transitionSeconds = 2;
    }

    void frames(int n) { runner.stepFrames(n); }
    // Adding 0.5 before the cast rounds to the nearest frame. Without it a quotient that lands
    // just under a whole number, as 0.46 / 0.02 might, would lose a frame and shift the timing
    // checks.
    void seconds(double s) { frames(static_cast<int>(s / 0.02 + 0.5)); }
    // Asks the service to choose again at each call, so a priority changed a moment ago counts
    // without stepping a frame.
    eng::VirtualCamera* live() { return engine.service<eng::CameraService>().pickLive(); }
};

// ---- which camera is live -----------------------------------------------------

TEST_F(CameraScene, DirectorSwitchesPrioritiesForEachMode) {
    frames(1); // the follow camera's start goes to the truck
    EXPECT_EQ(live(), truckCam);
    EXPECT_FALSE(director->activeIsPlayer);

    director->ChangeCameraBetweenPlayerAndTruck(true);
    EXPECT_TRUE(director->activeIsPlayer);
    EXPECT_EQ(playerCam->priority(), 1);
    EXPECT_EQ(truckCam->priority(), 0);
    EXPECT_EQ(live(), playerCam);

    director->ChangeCameraBetweenPlayerAndTruck(false);
    EXPECT_FALSE(director->activeIsPlayer);
    EXPECT_EQ(playerCam->priority(), 0);
    EXPECT_EQ(truckCam->priority(), 1);
    EXPECT_EQ(director->activeCam.get(), truckCam);

    eng::Object& station = scene().createObject("station");
    station.transform().setPosition(eng::Vec3(40, 5, 3));
    station.transform().setEulerAngles(eng::Vec3(30, 120, 0));
    // The upgrade camera takes over both place and rotation of the station, and the two other
    // views drop to 0 so that it alone holds priority 1.
    director->ChangeCameraToTarget(station);
    expectNear(upgradeCam->transform().position(), eng::Vec3(40, 5, 3));
    EXPECT_LT(eng::angleBetween(upgradeCam->transform().rotation(), station.transform().rotation()), 1e-3f);
    EXPECT_EQ(playerCam->priority(), 0);
    EXPECT_EQ(truckCam->priority(), 0);
    EXPECT_EQ(upgradeCam->priority(), 1);
    EXPECT_EQ(live(), upgradeCam);

    // Leaving: the station's view keeps its priority for half a second, then the truck's is live.
    director->RemoveCameraFromTarget();
    // 0.46 s is 23 frames, just short of the half second. The 3 frames that follow bring it to
    // 0.52 s, just past it, so the switch is pinned down to a few frames.
    seconds(0.46);
    EXPECT_EQ(upgradeCam->priority(), 1);
    EXPECT_EQ(truckCam->priority(), 0);
    seconds(0.06);
    EXPECT_EQ(upgradeCam->priority(), 0);
    EXPECT_EQ(truckCam->priority(), 1);
    EXPECT_EQ(live(), truckCam);
}

// Two places queued at once, a third added in the pause between them: each is shown for
// transitionSeconds (2 s) with a 1 s pause after it, in order of arrival.
TEST_F(CameraScene, UnlockTourShowsEveryQueuedPlaceInTurn) {
    frames(1);
    director->ChangeCameraBetweenPlayerAndTruck(true); // walking: the tour hides the character's view
    std::vector<eng::Object*> places;
    std::vector<eng::VirtualCamera*> cams;
    for (int i = 0; i < 3; ++i) {
        // The places lie at x = 100, 200 and 300, so the position of unlockerCam alone tells which
        // one is being shown.
        cams.push_back(&camera("site" + std::to_string(i), eng::Vec3(100 * (i + 1), 30, 0)));
        places.push_back(&cams.back()->object());
    }
    // Reads the priorities anew at each call; a vector filled once would keep showing the start of
    // the tour.
    auto priorities = [&] {
        return std::vector<int>{cams[0]->priority(), cams[1]->priority(), cams[2]->priority()};
    };

    // The first place is shown within the call itself, since its priority is checked below before
    // any frame has passed. The second call finds the tour running and just joins the queue.
    director->StartCameraTransitionRoutine(*places[0]);
    director->StartCameraTransitionRoutine(*places[1]);
    EXPECT_TRUE(director->camTransitionInProgress);
    EXPECT_EQ(priorities(), (std::vector<int>{1, 0, 0}));
    EXPECT_EQ(playerCam->priority(), 0);
    expectNear(unlockerCam->transform().position(), eng::Vec3(100, 30, 0));

    // Timeline with 2 s views and 1 s pauses: first place 0 to 2, second 3 to 5, third 6 to 8, end
    // at 9. The checks sit about 0.2 s inside these spans, so a frame more or less does not
    // matter.
    seconds(2.2); // the pause after the first place
    EXPECT_EQ(priorities(), (std::vector<int>{0, 0, 0}));
    // Between two places the view goes back to the truck, not to the character whose view was live
    // before the tour.
    EXPECT_EQ(truckCam->priority(), 1);
    // The place already shown has left the list, so what remains is the second one, still waiting.
    ASSERT_EQ(director->targetesList.size(), 1u);
    director->StartCameraTransitionRoutine(*places[2]);

    seconds(1.0); // t = 3.2: the second place
    EXPECT_EQ(priorities(), (std::vector<int>{0, 1, 0}));
    expectNear(unlockerCam->transform().position(), eng::Vec3(200, 30, 0));
    seconds(3.0); // t = 6.2: the third
    EXPECT_EQ(priorities(), (std::vector<int>{0, 0, 1}));
    seconds(2.0); // t = 8.2: its pause; the tour still runs
    EXPECT_EQ(priorities(), (std::vector<int>{0, 0, 0}));
    EXPECT_TRUE(director->camTransitionInProgress);
    seconds(1.0); // t = 9.2: done
    EXPECT_FALSE(director->camTransitionInProgress);
    EXPECT_TRUE(director->targetesList.empty());
    EXPECT_EQ(live(), truckCam);

    // An idle tour starts again on the next call.
    director->StartCameraTransitionRoutine(*places[0]);
    EXPECT_EQ(priorities(), (std::vector<int>{1, 0, 0}));
}

TEST_F(CameraScene, UnlockTourSkipsAPlaceRemovedWhileQueued) {
    frames(1);
    eng::VirtualCamera& first = camera("site0", eng::Vec3(1, 0, 0));
    eng::VirtualCamera& gone = camera("site1", eng::Vec3(2, 0, 0));
    director->StartCameraTransitionRoutine(first.object());
    director->StartCameraTransitionRoutine(gone.object());
    // The place is destroyed while it waits in the queue, so the tour later comes upon an entry
    // whose object is gone.
    scene().destroy(gone.object());
    // One place takes 2 + 1 = 3 s. The removed one must add no time of its own, or the tour would
    // still be running at 3.1 s.
    seconds(3.1);
    EXPECT_FALSE(director->camTransitionInProgress);
    EXPECT_EQ(log.count(eng::LogLevel::Error), 0);
}

// With reduced motion the tour cuts to the place and back instead of gliding, and holds half
// as long (1 s, then a 0.5 s pause); off, it glides and holds as always, and a tour of either
// kind leaves the camera gliding as the scene set it.
TEST_F(CameraScene, UnlockTourWithReducedMotionCutsAndHoldsShorter) {
    eng::CameraBrain& brain = scene().createObject("main camera").addComponent<eng::CameraBrain>();
    brain.defaultBlend = {eng::BlendStyle::EaseInOut, 0.8f};
    frames(1);
    eng::VirtualCamera& site = camera("site", eng::Vec3(100, 30, 0));
    site.setPriority(0);
    struct Case {
        bool reduced;
        double hold, pause;
    };
    for (const Case c : {Case{false, 2.0, 1.0}, Case{true, 1.0, 0.5}, Case{false, 2.0, 1.0}}) {
        SCOPED_TRACE(c.reduced ? "reduced" : "full");
        ReducedMotion::of(engine).set(c.reduced);
        director->StartCameraTransitionRoutine(site.object());
        frames(1);
        EXPECT_EQ(brain.liveCamera().get(), &site);
        EXPECT_EQ(brain.isBlending(), !c.reduced) << "a cut when reduced, a glide otherwise";
        if (c.reduced) expectNear(brain.transform().position(), eng::Vec3(100, 30, 0));
        seconds(c.hold - 0.06);
        EXPECT_EQ(site.priority(), 1);
        seconds(0.1);
        EXPECT_EQ(site.priority(), 0);
        EXPECT_EQ(brain.liveCamera().get(), truckCam);
        EXPECT_EQ(brain.isBlending(), !c.reduced);
        seconds(c.pause - 0.1);
        EXPECT_TRUE(director->camTransitionInProgress);
        seconds(0.1);
        EXPECT_FALSE(director->camTransitionInProgress);
        EXPECT_EQ(brain.defaultBlend.style, eng::BlendStyle::EaseInOut);
        EXPECT_EQ(brain.defaultBlend.time, 0.8f);
        frames(50); // the glide home ends
    }
}

// ---- the follow camera --------------------------------------------------------

TEST_F(CameraScene, FollowOffsetDependsOnTheCapacityLevel) {
    struct Case {
        int level;
        eng::Vec3 offset;
    };
    // At start the offset is the truck camera's place relative to the truck: (5, 20, -15).
    const Case cases[] = {
        {-1, {9, 23, -18}}, {0, {9, 23, -18}}, {1, {9, 20, -18}}, {2, {9, 20, -18}}, {3, {5, 20, -15}},
    };
    follow->followWithcode = true;
    // 1000 * 0.02 s = 20 gaps per step, yet the camera is expected to land on its target and not
    // beyond it, so the share taken in one step has to stop at 1.
    follow->followSpeed = 1000; // close the whole gap each step
    frames(1);
    expectNear(follow->truckOffsetOfCM, eng::Vec3(5, 20, -15));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        manager->capacityUpgradeIndex = c.level;
        // The offset is put back before each case because level 3 keeps whatever it finds;
        // otherwise the last case would still hold (9, 20, -18) from level 2.
        follow->offset = eng::Vec3(5, 20, -15);
        frames(1);
        expectNear(follow->offset, c.offset);
        // For level 0 this is (10, 0, 10) + (9, 23, -18) = (19, 23, -8).
        expectNear(truckCam->transform().position(), truck->transform().position() + c.offset);
    }
}

TEST_F(CameraScene, FollowClosesAShareOfTheGapEachStepOnlyWhenAsked) {
    manager->capacityUpgradeIndex = 3; // keep the computed offset
    follow->followSpeed = 5;           // a tenth of the gap per 0.02 s step
    frames(1);
    // The truck moves 10 along x, so the camera's goal becomes (25, 20, -5) while the camera
    // itself is still at x = 15.
    truck->transform().setPosition(eng::Vec3(20, 0, 10));
    frames(1);
    expectNear(truckCam->transform().position(), eng::Vec3(15, 20, -5)); // not followed by code

    follow->followWithcode = true;
    frames(1);
    // The gap is 10 and one step closes a tenth of it: 15 + 1 = 16.
    expectNear(truckCam->transform().position(), eng::Vec3(16, 20, -5));

    follow->onlyHorizontal = true;
    frames(1);
    // The remaining gap is 9, so x gains 0.9 and reaches 16.9. In this mode the local y and z end
    // up at 0 and do not keep the height of 20.
    expectNear(truckCam->transform().localPosition(), eng::Vec3(16.9f, 0, 0));
}

TEST_F(CameraScene, SetTargetCharMovesTheTruckCameraAndSwitchesView) {
    frames(1);
    eng::Object& character = scene().createObject("character");
    character.transform().setPosition(eng::Vec3(-4, 0, 2));
    truck->transform().setPosition(eng::Vec3(0, 0, 0));
    follow->SetTargetChar(character, true);
    EXPECT_EQ(follow->target.get(), &character);
    // The camera being moved is still the truck's, although the view that goes live is the
    // character's.
    EXPECT_EQ(follow->targetCamera.get(), &truckCam->object());
    expectNear(truckCam->transform().position(), eng::Vec3(5, 20, -15)); // the truck + truckOffsetOfCM
    // The new offset is measured from the character to the moved camera: (5, 20, -15) - (-4, 0, 2)
    // = (9, 20, -17).
    expectNear(follow->offset, eng::Vec3(9, 20, -17));
    EXPECT_EQ(live(), playerCam);
}

TEST_F(CameraScene, LookerFacesTheTruckCamera) {
    eng::Object& sign = scene().createObject("sign");
    CameraLooker& looker = sign.addComponent<CameraLooker>();
    frames(1);
    // Until look is set the sign must keep the rotation it was created with.
    EXPECT_LT(eng::angleBetween(sign.transform().rotation(), eng::kIdentity), 1e-3f);
    looker.look = true;
    frames(1);
    // The sign is expected to turn its forward axis to the camera, not its back. From the origin
    // the direction is (15, 20, -5), scaled to length 1.
    const eng::Vec3 towards =
        eng::normalizeOrZero(truckCam->transform().position() - sign.transform().position());
    expectNear(sign.transform().forward(), towards);
}

// ---- shakes -------------------------------------------------------------------

struct ShakeScene : CameraScene {
    // Adds camera noise and a shaker to the camera scene. The two cars serve just as hosts on
    // which the shake routines run, so that two shakes can overlap on separate objects.
    CameraShaker* shaker = nullptr;
    std::vector<eng::CameraNoise*> noises;
    eng::Object* carA = nullptr;
    eng::Object* carB = nullptr;

    void SetUp() override {
        // The base set-up has to come first, because the camera pointers used in the loop below
        // are null before it.
        CameraScene::SetUp();
        // This order, truck, player, upgrade, is the order of the values in gains() and matches
        // the camera slots 1, 2 and 3 as the tests fill them.
        for (eng::VirtualCamera* cam : {truckCam, playerCam, upgradeCam})
            noises.push_back(&cam->object().addComponent<eng::CameraNoise>());
        shaker = &scene().createObject("shaker").addComponent<CameraShaker>();
        shaker->ShakeAmplitude = 3;
        shaker->shakeTime = 1;
        shaker->hitShakeAmplitude = 1;
        shaker->hitshakeTime = 0.3f;
        carA = &scene().createObject("carA");
        carA->addComponent<CameraLooker>();
        carB = &scene().createObject("carB");
        carB->addComponent<CameraLooker>();
    }
    // The looker is used here because it is a Behaviour that can carry a routine; its own turning
    // plays no part in these tests.
    eng::Behaviour& host(eng::Object& car) { return *car.getComponent<CameraLooker>(); }
    std::vector<float> gains() {
        return {noises[0]->amplitudeGain, noises[1]->amplitudeGain, noises[2]->amplitudeGain};
    }
};

// A hit shortly before an explosion shake ends takes over the amplitude, and the
// explosion's end stops both.
TEST_F(ShakeScene, OverlappingShakesLastStartSetsFirstEndStops) {
    shaker->VirtualCamera_1 = eng::Ref<eng::VirtualCamera>(truckCam);
    shaker->VirtualCamera_2 = eng::Ref<eng::VirtualCamera>(playerCam);
    shaker->VirtualCamera_3 = eng::Ref<eng::VirtualCamera>(upgradeCam);
    frames(1);

    // The routine runs up to its first wait when started, so the amplitude is already there before
    // the next frame.
    eng::startRoutine(host(*carA), shaker->Shake());
    EXPECT_EQ(gains(), (std::vector<float>{3, 3, 3}));
    seconds(0.9);
    // The hit starts at 0.9 s and would end at 1.2 s, while the explosion ends at 1.0 s. The
    // checks fall at about 0.96 s, 1.06 s and 1.36 s, which is before the first end, between both
    // ends and after both.
    eng::startRoutine(host(*carB), shaker->HitShake());
    EXPECT_EQ(gains(), (std::vector<float>{1, 1, 1}));
    seconds(0.06);
    EXPECT_EQ(gains(), (std::vector<float>{1, 1, 1}));
    seconds(0.1); // past the explosion's end, before the hit's
    EXPECT_EQ(gains(), (std::vector<float>{0, 0, 0}));
    // The hit's own end comes in this stretch and must leave the gains at 0.
    seconds(0.3);
    EXPECT_EQ(gains(), (std::vector<float>{0, 0, 0}));
}

// Off, the scene's amplitudes exactly; with reduced motion a faint share of them, for the same time.
TEST_F(ShakeScene, ReducedMotionShakesFaintlyAndOffShakesAsSet) {
    shaker->VirtualCamera_1 = eng::Ref<eng::VirtualCamera>(truckCam);
    frames(1);
    for (const bool reduced : {false, true}) {
        SCOPED_TRACE(reduced ? "reduced" : "full");
        ReducedMotion::of(engine).set(reduced);
        eng::startRoutine(host(*carA), shaker->Shake());
        if (reduced) {
            EXPECT_GT(gains()[0], 0);
            EXPECT_LE(gains()[0], 3 * 0.2f);
        } else {
            EXPECT_EQ(gains()[0], 3);
        }
        seconds(0.5);
        eng::startRoutine(host(*carB), shaker->HitShake());
        if (reduced) {
            EXPECT_GT(gains()[0], 0);
            EXPECT_LE(gains()[0], 1 * 0.2f);
        } else {
            EXPECT_EQ(gains()[0], 1);
        }
        seconds(0.52);
        EXPECT_EQ(gains()[0], 0);
    }
}

TEST_F(ShakeScene, OnlyTheSetCameraShakes) {
    // Slots 2 and 3 stay empty here. The shake has to pass over them, leave the other two noises
    // alone and log no error.
    shaker->VirtualCamera_1 = eng::Ref<eng::VirtualCamera>(truckCam);
    frames(1);
    eng::startRoutine(host(*carA), shaker->HitShake());
    EXPECT_EQ(gains(), (std::vector<float>{1, 0, 0}));
    seconds(0.32);
    EXPECT_EQ(gains(), (std::vector<float>{0, 0, 0}));
    EXPECT_EQ(log.count(eng::LogLevel::Error), 0);
}

} // namespace
} // namespace game::test
