/*
 * Checks TruckController from its slot arithmetic up to its scene behaviour: loading bags, scale
 * pulses, popups, the full alert, sinking parts, wheels and magnet, camera choice, and access by
 * name. The grid tests use bare controllers; the others run in TruckScene, whose disabled managers
 * only hold values, so a test sets a manager field and reads the effect on the truck. Timed
 * behaviour advances in frames of 0.02 s, which turns durations into frame counts and explains the
 * tolerances of a frame or two.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/camera/virtual_camera.h"
#include "engine/scene/registry.h"
#include "game/camera/camera_controller.h"
#include "game/camera/cinemachine_controller.h"
#include "tests/game/truck/truck_fixture.h"

namespace game::test {
namespace {

using SO = TruckController::StackOrder;

// Compares axis by axis with an absolute tolerance, so a failure tells which component is off.
void expectNear(eng::Vec3 actual, eng::Vec3 expected, float tolerance = 1e-5f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// ---- the bag grid -------------------------------------------------------------

struct SlotCase {
    SO order;
    Vector3Int dims;
    eng::Vec3 slot;
    int index;
    // The expected point is the centre of the slot: half a slot up from the floor and in from the
    // near end, with x centred on zero.
    eng::Vec3 expected;
};

// The xyz order fills a row along x, stacks rows upward, then opens a new depth layer; xzy fills
// x, then depth, then height. For 2 x 5 x 2 slots of size 0.5, xyz slot 25 is two full layers of
// 10 plus 5, hence column 1, row 2, layer 2. That gives x = 0.25, y = 2.5 * 0.5 = 1.25 and z =
// 1.25.
TEST(TruckSlotGrid, PositionsByOrder) {
    const Vector3Int d{2, 5, 2};
    const eng::Vec3 half(0.5f);
    // Both cases with this order expect the first slot's position, whether the index is 0 or 7.
    const SO unknown = static_cast<SO>(2);
    const SlotCase cases[] = {
        {SO::xyz, d, half, 0, {-0.25f, 0.25f, 0.25f}},
        {SO::xyz, d, half, 1, {0.25f, 0.25f, 0.25f}},
        {SO::xyz, d, half, 2, {-0.25f, 0.75f, 0.25f}},
        {SO::xyz, d, half, 9, {0.25f, 2.25f, 0.25f}},
        {SO::xyz, d, half, 10, {-0.25f, 0.25f, 0.75f}}, // the next depth layer
        {SO::xyz, d, half, 25, {0.25f, 1.25f, 1.25f}},  // depth grows without limit
        {SO::xzy, d, half, 2, {-0.25f, 0.25f, 0.75f}},
        {SO::xzy, d, half, 4, {-0.25f, 0.75f, 0.25f}},
        {SO::xzy, d, half, 11, {0.25f, 1.25f, 0.75f}}, // height grows without limit
        {unknown, d, half, 0, {-0.25f, 0.25f, 0.25f}},
        {unknown, d, half, 7, {-0.25f, 0.25f, 0.25f}},
        // Rows stay centred on x = 0 for other widths and slot sizes.
        {SO::xyz, {3, 2, 1}, {1, 2, 3}, 0, {-1, 1, 1.5f}},
        {SO::xyz, {3, 2, 1}, {1, 2, 3}, 5, {1, 3, 1.5f}},
        {SO::xyz, {3, 2, 1}, {1, 2, 3}, 6, {-1, 1, 4.5f}},
    };
    for (const SlotCase& c : cases) {
        // GetSlotPosition needs just the order, the counts and the slot size, so a controller
        // outside any scene is enough.
        TruckController t;
        t.stackOrder = c.order;
        t.stackerDimentions = c.dims;
        t.slotDimentions = c.slot;
        SCOPED_TRACE(::testing::Message() << "order " << static_cast<int>(c.order) << " slot " << c.index);
        expectNear(t.GetSlotPosition(c.index), c.expected);
    }
}

// The counts are integers, so dividing or taking a remainder by an axis of 0 would be undefined
// behaviour rather than give infinity. Only finiteness is asserted; where a bag goes in an empty
// grid is left open.
TEST(TruckSlotGrid, EmptyAxisDoesNotDivideByZero) {
    TruckController t;
    for (SO order : {SO::xyz, SO::xzy}) {
        t.stackOrder = order;
        t.stackerDimentions = {0, 0, 0};
        const eng::Vec3 p = t.GetSlotPosition(7);
        EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
    }
}

TEST_F(TruckScene, ArrangePickupsPutsBagsOnSlotsAndClosesGaps) {
    truck->ArrangePickups(); // an empty pile: nothing to do

    std::vector<eng::Object*> pile;
    // One layer holds 2 x 5 = 10 bags, so the eleventh has to start the second depth layer. The
    // odd start position and the scale of 2 reveal a bag that was not moved or whose scale was
    // reset.
    for (int k = 0; k < 11; ++k) {
        eng::Object& bag = child("bag", *bags, eng::Vec3(7, 7, 7));
        bag.transform().setLocalScale(eng::Vec3(2));
        pile.push_back(&bag);
    }
    truck->ArrangePickups();
    for (int k = 0; k < 11; ++k) {
        expectNear(pile[k]->transform().localPosition(), truck->GetSlotPosition(k));
        // GetSlotPosition supplies the other expected values, so this check and the literal
        // position of the last bag pin the layout independently of it.
        EXPECT_NEAR(std::abs(pile[k]->transform().localPosition().x), 0.25f, 1e-5f);
        expectNear(pile[k]->transform().localScale(), eng::Vec3(2)); // scale is left alone
    }
    expectNear(pile[10]->transform().localPosition(), {-0.25f, 0.25f, 0.75f});

    // Taking a bag out moves every later bag one slot down.
    pile[3]->transform().setParent(nullptr);
    // The slot follows from the child order: with pile[3] gone, pile[4] becomes child 3 and
    // pile[10] becomes child 9.
    truck->ArrangePickups();
    expectNear(pile[4]->transform().localPosition(), truck->GetSlotPosition(3));
    expectNear(pile[10]->transform().localPosition(), truck->GetSlotPosition(9));
}

// ---- bags, pulses, texts, alert -----------------------------------------------

TEST_F(TruckScene, PutBagsOnTruckAddsOneSettledBag) {
    eng::Object& bagTemplate = scene().createTemplate("bag");
    flow->garbagePrtefab = eng::Ref<eng::Object>(&bagTemplate);
    // With one bag already in the pile the new one must take slot 1, which shows that the slot is
    // chosen from the pile's contents.
    child("oldBag", *bags);

    // No frame runs before the checks below, so the bag, its position and the vibration must all
    // come before the routine's first wait.
    eng::startRoutine(*truck, truck->PutBagsOnTruck(false));
    ASSERT_EQ(bags->transform().childCount(), 2);
    eng::Transform& bag = bags->transform().child(1);
    EXPECT_EQ(bag.object().name(), "bag");
    expectNear(bag.localPosition(), truck->GetSlotPosition(1));
    // The 30 is the strength the fixture stores for the "Car Stacking" haptic.
    EXPECT_EQ(vibrator.requests(), std::vector<int>{30});
    EXPECT_FALSE(truck->bagsPutted);

    // The flag is raised by the routine only after a delay: still down at 0.3 s, up by 0.5 s.
    seconds(0.3);
    EXPECT_FALSE(truck->bagsPutted);
    seconds(0.2);
    EXPECT_TRUE(truck->bagsPutted);
}

// Samples the body's scale after every frame until it rests at 1 again.
struct PulseTrace {
    // Both start outside the range of the pulses, so the first sample replaces them.
    float lowest = 10, highest = 0;
    // Times are in seconds from the start of the trace; a restAt of -1 means the body has not come
    // to rest.
    double lowestAt = 0, highestAt = 0, restAt = -1;
};

PulseTrace tracePulse(TruckScene& s) {
    PulseTrace trace;
    // Sixty frames cover 1.2 s, twice the longest pulse expected below.
    for (int f = 1; f <= 60; ++f) {
        s.frames(1);
        const float scale = s.mesh->transform().localScale().x;
        const double t = f * 0.02;
        if (scale < trace.lowest) trace.lowest = scale, trace.lowestAt = t;
        if (scale > trace.highest) trace.highest = scale, trace.highestAt = t;
        // A pulse that squashes first passes 1 again on its way up. Such a sample has just raised
        // highest, which makes highestAt equal to t, so it is not taken for rest. Only the first
        // sample at rest is kept.
        if (trace.restAt < 0 && t > trace.highestAt && std::abs(scale - 1) < 1e-6f) trace.restAt = t;
    }
    return trace;
}

TEST_F(TruckScene, ScalePulsesSquashSwellAndSettle) {
    struct Case {
        const char* name;
        void (*pulse)(TruckController&);
        // Times are in seconds. A low of 1 marks a pulse without a squash, for which the low point
        // is not checked.
        float low, lowAt, high, highAt, restAt;
    };
    const Case cases[] = {
        {"TruckScaler", [](TruckController& t) { t.TruckScaler(); }, 0.95f, 0.1f, 1.1f, 0.3f, 0.5f},
        {"ScalingForBags", [](TruckController& t) { t.ScalingForBags(); }, 1.0f, 0.0f, 1.1f, 0.2f, 0.4f},
        {"ScalingWhenPlayerGetsInOutTruck", [](TruckController& t) { t.ScalingWhenPlayerGetsInOutTruck(); },
         1.0f, 0.0f, 1.2f, 0.2f, 0.5f},
        {"BoardingPulse", [](TruckController& t) { t.BoardingPulse(); }, 0.6f, 0.1f, 1.2f, 0.3f, 0.6f},
    };
    // Forty frames are 0.8 s, longer than the 0.6 s of BoardingPulse; a trace begun sooner could
    // pick up two pulses at once.
    frames(40); // the boarding pulse of the truck's start settles first
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.pulse(*truck);
        const PulseTrace trace = tracePulse(*this);
        EXPECT_NEAR(trace.highest, c.high, 1e-4f);
        // The peak may fall between two samples, so the time is allowed one frame of 0.02 s plus a
        // little for rounding.
        EXPECT_NEAR(trace.highestAt, c.highAt, 0.021);
        if (c.low < 1) {
            EXPECT_NEAR(trace.lowest, c.low, 1e-4f);
            EXPECT_NEAR(trace.lowestAt, c.lowAt, 0.021);
        }
        // Each tween of a chain starts on the pass after the one before ends: a frame per link.
        EXPECT_NEAR(trace.restAt, c.restAt, 0.045);
        // The trace reads x alone, so this also confirms that y and z have returned to 1.
        expectNear(mesh->transform().localScale(), eng::Vec3(1));
    }
}

TEST_F(TruckScene, TextPopupAppearsAboveThePointAndStaysBehind) {
    eng::Object& popupTemplate = scene().createTemplate("popup");
    // The label must be the template's first child, because the checks read the text through
    // child(0).
    scene().createObject("label", &popupTemplate.transform()).addComponent<TextLabel>();
    truck->randTextPopUpPrefab = eng::Ref<eng::Object>(&popupTemplate);
    eng::Object& point = child("popupPoint", *truckObject, eng::Vec3(1, 2, 3));
    truck->randTextPopUpPoint = eng::Ref<eng::Object>(&point);
    // Away from the origin, an offset measured from the wrong space or from the truck itself would
    // fall outside the ranges below.
    truckObject->transform().setPosition(eng::Vec3(10, 0, 20));

    std::vector<eng::Object*> popups;
    // The offset varies within a range, so many popups are sampled. No frame passes between them,
    // yet each call adds a root: text that is not a count does not merge, however quickly it
    // repeats.
    for (int i = 0; i < 30; ++i) {
        const size_t before = scene().roots().size();
        truck->SpawnRandTextPopup("Full!");
        ASSERT_EQ(scene().roots().size(), before + 1); // detached: a root of its own
        eng::Object& popup = scene().roots().back()->object();
        popups.push_back(&popup);
        EXPECT_EQ(popup.transform().child(0).object().getComponent<TextLabel>()->text, "Full!");
        const eng::Vec3 offset = popup.transform().position() - point.transform().position();
        EXPECT_LE(std::abs(offset.x), 0.5f);
        EXPECT_GE(offset.y, 1.0f);
        EXPECT_LE(offset.y, 1.5f);
        EXPECT_NEAR(offset.z, 0, 1e-5f);
    }
    const eng::Vec3 where = popups[0]->transform().position();
    // The truck moves away without the popup following, as it would if it were still a child of
    // the truck.
    truckObject->transform().setPosition(eng::Vec3(-50, 0, 0));
    expectNear(popups[0]->transform().position(), where);

    // Counts in quick succession add up in the popup still rising; a later one starts anew.
    const size_t before = scene().roots().size();
    // The calls are five frames, or 0.1 s, apart, close enough for three times 5 to become a
    // single "+15".
    for (int i = 0; i < 3; ++i) {
        truck->SpawnRandTextPopup("+5");
        frames(5);
    }
    ASSERT_EQ(scene().roots().size(), before + 1);
    eng::Object& merged = scene().roots().back()->object();
    EXPECT_EQ(merged.transform().child(0).object().getComponent<TextLabel>()->text, "+15");
    // After another 0.6 s the popup no longer takes counts. It is still among the roots, hence
    // before + 2 below, so its age and not its removal is what starts a new one.
    frames(30);
    truck->SpawnRandTextPopup("+5");
    ASSERT_EQ(scene().roots().size(), before + 2);
    EXPECT_EQ(scene().roots().back()->object().transform().child(0).object().getComponent<TextLabel>()->text,
              "+5");
}

TEST_F(TruckScene, FullAlertCalledEveryFrameFlashesForOneSecond) {
    // Asks for the alert on each update without a pause. If a call restarted the timer of a
    // running flash, the alert would never hide.
    struct Nagger : eng::Cloneable<Nagger, eng::Behaviour> {
        void update() override { TruckController::instance->ShowFullText(); }
    };
    truckObject->addComponent<Nagger>();

    std::vector<bool> shown;
    // 130 frames are 2.6 s, room for two flashes of 50 frames and the gap between them.
    for (int f = 0; f < 130; ++f) {
        frames(1);
        shown.push_back(alert->activeSelf());
    }
    // The search for the first hidden frame measures the flash only because the alert is already
    // up in the first sample.
    auto firstHidden = std::find(shown.begin(), shown.end(), false);
    ASSERT_NE(firstHidden, shown.end());
    EXPECT_NEAR(std::distance(shown.begin(), firstHidden), 50, 1); // one second of 0.02 s frames
    auto shownAgain = std::find(firstHidden, shown.end(), true);
    ASSERT_NE(shownAgain, shown.end());
    EXPECT_GE(std::distance(firstHidden, shownAgain), 1);
    // The second flash is as long as the first: calls while it shows do not extend it.
    auto secondHidden = std::find(shownAgain, shown.end(), false);
    ASSERT_NE(secondHidden, shown.end());
    EXPECT_NEAR(std::distance(shownAgain, secondHidden), 50, 1);
}

TEST_F(TruckScene, PartsGoDownSinkAndAreRemoved) {
    eng::Object& part = scene().createObject("door");
    part.transform().setPosition(eng::Vec3(4, 1, 0));
    // Hosted by another behaviour, as a car hosts the parts it throws off.
    eng::startRoutine(*counter, truck->PartsGoDown(eng::Ref<eng::Object>(&part)));
    // The handle turns false once the object is destroyed, whereas using the plain reference after
    // that would be undefined.
    eng::Ref<eng::Object> handle(&part);

    // The part lies still for the first three seconds before it starts to sink.
    seconds(2.9);
    EXPECT_FLOAT_EQ(handle->transform().position().y, 1);
    seconds(0.6); // halfway down
    ASSERT_TRUE(handle);
    EXPECT_LT(handle->transform().position().y, 0);
    EXPECT_GT(handle->transform().position().y, -3);
    EXPECT_NEAR(handle->transform().position().x, 4, 1e-5f);
    // That makes 3.94 s in all, just short of the end; the four frames below bring it to 4.02 s.
    seconds(0.44);
    EXPECT_TRUE(handle);
    frames(4); // the sink ends at 4 s and takes the part with it
    EXPECT_FALSE(handle);
}

// ---- per-frame upkeep ---------------------------------------------------------

TEST_F(TruckScene, WheelsSteerWithTheStickAndMagnetFollowsItsRange) {
    // A rolling angle other than zero shows whether steering overwrites the wheel's x rotation.
    for (const eng::Ref<eng::Object>& wheel : truck->wheels)
        wheel->transform().setLocalEulerAngles({40, 0, 0});
    setStick(-1, 0);
    truck->controllingByPlayer = false; // steering does not depend on who drives
    frames(1);
    for (const eng::Ref<eng::Object>& wheel : truck->wheels) {
        const eng::Vec3 angles = wheel->transform().localEulerAngles();
        EXPECT_NEAR(angles.x, 40, 1e-3f); // rolling angle kept
        // Full stick means 30 degrees, and -30 reads back as 330.
        EXPECT_NEAR(angles.y, 330, 1e-3f);
        EXPECT_NEAR(angles.z, 0, 1e-3f);
    }
    EXPECT_FLOAT_EQ(magnet->radius(), 4);
    // The radius is taken from the manager during the frame, so a new range needs no further call
    // to reach the magnet.
    manager->magnetRange = 6.5f;
    setStick(0.5f, 0);
    frames(1);
    // Half stick gives 15. The angle is set, not added to the last one, which would have given
    // 345.
    EXPECT_NEAR(truck->wheels[0]->transform().localEulerAngles().y, 15, 1e-3f);
    EXPECT_FLOAT_EQ(magnet->radius(), 6.5f);
}

// ---- the truck camera for the capacity level ----------------------------------

TEST_F(TruckScene, ChangeCameraByIndexPicksTheCameraOfTheCapacityLevel) {
    eng::Object& director = scene().createObject("director");
    CinemachineController& cm = director.addComponent<CinemachineController>();
    CameraController& follow = director.addComponent<CameraController>();
    follow.setEnabled(false);
    cm.cameraController = eng::Ref<CameraController>(&follow);
    std::vector<eng::VirtualCamera*> cams;
    for (int i = 0; i < 3; ++i) {
        eng::Object& o = scene().createObject("truckCam" + std::to_string(i));
        o.transform().setPosition(eng::Vec3(i, 10, -10));
        cams.push_back(&o.addComponent<eng::VirtualCamera>());
        // All cameras start at priority 1, so both the one raised and those lowered to 0 can be
        // checked.
        cams.back()->setPriority(1);
        cm.truckUpgradeCams.emplace_back(cams.back());
    }
    // This camera is outside truckUpgradeCams, yet it must give up its priority once a level's
    // camera takes over.
    eng::VirtualCamera& sceneCam = scene().createObject("sceneTruckCam").addComponent<eng::VirtualCamera>();
    sceneCam.setPriority(1);
    cm.truckCam = eng::Ref<eng::VirtualCamera>(&sceneCam);
    truckObject->transform().setPosition(eng::Vec3(0, 0, 5));
    follow.target = eng::Ref<eng::Object>(truckObject);
    follow.offset = eng::Vec3(1, 2, 3);

    // An index of -1 selects no upgrade camera, so the scene's own camera stays in use.
    manager->capacityUpgradeIndex = -1;
    truck->ChangeCameraByIndex();
    EXPECT_EQ(sceneCam.priority(), 1);
    EXPECT_EQ(cm.truckCam.get(), &sceneCam);

    // The level is a zero-based position in truckUpgradeCams, so level 1 picks the second camera.
    manager->capacityUpgradeIndex = 1;
    truck->ChangeCameraByIndex();
    EXPECT_EQ(sceneCam.priority(), 0);
    EXPECT_EQ(cams[0]->priority(), 0);
    EXPECT_EQ(cams[1]->priority(), 1);
    EXPECT_EQ(cams[2]->priority(), 0);
    EXPECT_EQ(cm.truckCam.get(), cams[1]);
    EXPECT_EQ(cm.activeCam.get(), cams[1]);
    EXPECT_EQ(follow.targetCamera.get(), &cams[1]->object());
    // The offset is recomputed from the chosen camera: its position (1, 10, -10) minus the truck's
    // (0, 0, 5) gives (1, 10, -15), replacing the (1, 2, 3) set above.
    expectNear(follow.offset, eng::Vec3(1, 10, -15));

    // A level with no camera changes nothing and says so.
    manager->capacityUpgradeIndex = 3;
    // With three cameras the valid levels are 0 to 2, so 3 is the first one past the end.
    truck->ChangeCameraByIndex();
    EXPECT_TRUE(log.contains(eng::LogLevel::Error, "truckUpgradeCams has no camera for capacity level 3"));
    EXPECT_EQ(cm.truckCam.get(), cams[1]);
    EXPECT_EQ(cams[1]->priority(), 1);
}

// ---- scene bindings -----------------------------------------------------------

TEST_F(TruckScene, SceneBindingsReachTheTruck) {
    // These names are looked up as strings, so renaming a type or field without its registration
    // still compiles and shows up only at run time.
    const eng::TypeInfo* type = eng::registry().find("TruckController");
    ASSERT_NE(type, nullptr);
    for (const char* field :
         {"stackOrder", "stackerDimentions", "slotDimentions", "magnet", "wheels", "mesh"})
        EXPECT_NE(type->field(field), nullptr) << field;
    ASSERT_NE(eng::registry().find("TruckMovement"), nullptr);

    eng::Object& bagTemplate = scene().createTemplate("bag");
    flow->garbagePrtefab = eng::Ref<eng::Object>(&bagTemplate);
    // The operation is a routine, so invoking it by name must also start it and keep it running:
    // the bag appears at once, but the flag comes up only after its delay.
    EXPECT_TRUE(eng::invokeOperation(*truck, "PutBagsOnTruck", true));
    EXPECT_EQ(bags->transform().childCount(), 1);
    seconds(0.5);
    EXPECT_TRUE(truck->bagsPutted);
}

} // namespace
} // namespace game::test
