// Pointer arrows: shown only for a target far enough on the ground plane and, with a far
// limit, near enough in 3D.

#include <gtest/gtest.h>

#include "engine/tween/tween.h"
#include "game/ui/indicator.h"
#include "tests/game/game_fixture.h"

namespace game {
namespace {

// Checks when an Indicator shows its arrow, first as a table of distances, then through the life
// of one target. A table row builds its own engine with a host, an arrow parented to it and a
// target, runs one frame and compares the arrow's active state. The second test keeps one scene
// and changes the target between frames, so it also covers the pop-in tween, the facing and the
// hiding after the target is destroyed.
struct ArrowCase {
    const char* what;
    // Offset from the host, not a world position.
    eng::Vec3 target;
    float distanceToHide;
    bool haveMaxDistance;
    // Ignored while haveMaxDistance is false: the last row shows its arrow at 5000 with a limit of
    // 4 here.
    float maxDistanceToHide;
    bool shown;
};

// Google Test finds this overload by argument-dependent lookup and prints the row's name in place
// of its raw bytes.
void PrintTo(const ArrowCase& c, std::ostream* os) {
    *os << c.what;
}

class ArrowRule : public ::testing::TestWithParam<ArrowCase> {};

TEST_P(ArrowRule, ShowsOrHides) {
    const ArrowCase& c = GetParam();
    test::GameFixture g;
    eng::Engine& engine = g.engine;
    eng::Object& host = engine.scene().createObject("Truck");
    // Away from the origin, so measuring from the wrong point shows up: the target 3 away on x
    // stands at (4, 0, 1), which is 4.12 from the origin and would wrongly pass the limit of 3.
    host.transform().setPosition(eng::Vec3(1, 0, 1));
    auto& indicator = host.addComponent<Indicator>();
    eng::Object& arrow = engine.scene().createObject("Arrow", &host.transform());
    indicator.indicatorObj = eng::Ref<eng::Object>(&arrow);
    indicator.distanceToHide = c.distanceToHide;
    indicator.haveMaxDistance = c.haveMaxDistance;
    indicator.maxDistanceToHide = c.maxDistanceToHide;
    eng::Object& target = engine.scene().createObject("Target");
    target.transform().setPosition(eng::Vec3(1, 0, 1) + c.target);
    indicator.target = eng::Ref<eng::Object>(&target);

    // A frame that leaves the arrow untouched therefore fails in both directions.
    arrow.setActive(!c.shown); // start from the opposite state
    g.runner.stepFrame();
    EXPECT_EQ(arrow.activeSelf(), c.shown) << c.what;
}

// The near limit is strict and uses x and z only: (2, 0, 2) is 2.83 away and hidden, and exactly 3
// is hidden too. The far limit includes height: (5, 8, 0) is 5 away on the plane but 9.43 in 3D,
// past the limit of 9.
INSTANTIATE_TEST_SUITE_P(
    Indicator, ArrowRule,
    ::testing::Values(ArrowCase{"beyond the hide distance", {5, 0, 0}, 3, false, 0, true},
                      ArrowCase{"within the hide distance", {2, 0, 2}, 3, false, 0, false},
                      ArrowCase{"exactly at the hide distance", {3, 0, 0}, 3, false, 0, false},
                      ArrowCase{"straight above, hide distance 0", {0, 50, 0}, 0, false, 0, false},
                      ArrowCase{"height does not count towards the plane", {2, 40, 0}, 3, false, 0, false},
                      ArrowCase{"past the far limit", {5, 0, 0}, 3, true, 4, false},
                      ArrowCase{"within the far limit", {5, 0, 0}, 3, true, 10, true},
                      ArrowCase{"the far limit measures in 3D", {5, 8, 0}, 3, true, 9, false},
                      ArrowCase{"no far limit at any distance", {5000, 0, 0}, 3, false, 4, true}));

TEST(Indicator, PopsInLookingAtItsTargetAndHidesWhenTheTargetGoes) {
    test::GameFixture g;
    eng::Engine& engine = g.engine;
    eng::HeadlessRunner& runner = g.runner;
    eng::Object& host = engine.scene().createObject("Character");
    auto& indicator = host.addComponent<Indicator>();
    eng::Object& arrow = engine.scene().createObject("Arrow", &host.transform());
    arrow.setActive(false);
    indicator.indicatorObj = eng::Ref<eng::Object>(&arrow);
    indicator.distanceToHide = 1;

    runner.stepFrame();
    EXPECT_FALSE(arrow.activeSelf()); // no target

    eng::Object& target = engine.scene().createObject("Marker");
    target.transform().setPosition(eng::Vec3(0, 0, -10));
    indicator.target = eng::Ref<eng::Object>(&target);
    runner.stepFrame();
    EXPECT_TRUE(arrow.activeSelf());
    EXPECT_TRUE(eng::tween::isTweening(arrow));
    // The target lies behind the unrotated host, so the arrow has to make a half turn to pass.
    EXPECT_LT(glm::distance(arrow.transform().forward(), eng::Vec3(0, 0, -1)), 1e-4f);

    engine.scene().destroy(target);
    // The target field is not reset here, so the arrow must hide because of the destruction alone.
    runner.stepFrames(2);
    EXPECT_FALSE(arrow.activeSelf());
}

} // namespace
} // namespace game
