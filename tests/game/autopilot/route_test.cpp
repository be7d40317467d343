// The autopilot's way round a ramp in the real towns: it stays on the town's ground, and where
// there is no room beside the ramp it goes by another street.

#include <gtest/gtest.h>

#include "engine/physics/volume.h"
#include "game/autopilot/route.h"
#include "tests/game/town_fixture.h"

namespace game {
namespace {

class RouteInTown : public test::TownFixture {};

// Seed 42 planned its way from district D back to the exchange round the ramp on its east side,
// past the town's edge; the truck drove there and stood at the edge for the rest of the run.
TEST_F(RouteInTown, TheWayRoundARampStaysOnTheGround) {
    loadTown();
    const eng::Object* ramp = engine.scene().find("Ramp");
    ASSERT_NE(ramp, nullptr);
    const eng::BoxVolume* box = ramp->getComponent<eng::BoxVolume>();
    ASSERT_NE(box, nullptr);
    eng::Vec3 centre = ramp->transform().transformPoint(box->center());
    centre.y = 0;
    struct Case {
        eng::Vec3 from, to;
        float radius; // the magnet's reach grows with the upgrades, and the circle kept clear with it
    };
    for (const Case c : {Case{{64.8f, 0, 99.9f}, {40, 0, 2}, 8.1f}, Case{{64.8f, 0, 99.9f}, {40, 0, 2}, 12},
                         Case{{72, 0, 95}, {60, 0, 20}, 8.1f}, Case{{40, 0, 2}, {66, 0, 100}, 8.1f}}) {
        SCOPED_TRACE(testing::Message() << "from " << c.from.x << "," << c.from.z << " radius " << c.radius);
        Route route(engine, 1.4f);
        route.setAvoid({centre}, c.radius);
        route.plan(c.from, c.to);
        ASSERT_TRUE(route.planned());
        for (const eng::Vec3& p : route.points())
            EXPECT_TRUE(route.onGround(p)) << "waypoint " << p.x << ", " << p.z << " is off the town";
    }
}

// North of the ramp across the x = 68 street, buildings on one side and trees on the other
// leave no room to round it, and the roads' way to the exchange ran straight over it: the
// autopilot, which never takes a ramp, turned aside in that pocket for good (seven harbour
// seeds). The way now goes back north and round by another street.
TEST_F(RouteInTown, WhereNoWayRoundARampHasRoomTheWayGoesByAnotherStreet) {
    for (const int town : {1, 3}) {
        SCOPED_TRACE(testing::Message() << "scene " << town);
        auto error = engine.loadSceneNow(town);
        ASSERT_FALSE(error) << *error;
        runner.stepFrame();
        const eng::Object* ramp = engine.scene().find("Ramp");
        ASSERT_NE(ramp, nullptr);
        eng::Vec3 centre = ramp->transform().transformPoint(ramp->getComponent<eng::BoxVolume>()->center());
        centre.y = 0;
        for (const eng::Vec3 from :
             {eng::Vec3(65.8f, 0, 80.0f), eng::Vec3(61.7f, 0, 81.8f), eng::Vec3(66.7f, 0, 104)}) {
            SCOPED_TRACE(testing::Message() << "from " << from.x << "," << from.z);
            Route route(engine, 1.4f);
            route.setAvoid({centre}, 8.1f);
            route.plan(from, {40, 0, 2});
            ASSERT_TRUE(route.planned());
            EXPECT_LT(flatDistance(route.points().back(), {40, 0, 2}), 0.5f);
            eng::Vec3 at = from;
            for (const eng::Vec3& p : route.points()) {
                EXPECT_FALSE(route.crossesAvoided(at, p))
                    << "the leg to " << p.x << ", " << p.z << " runs over the ramp";
                at = p;
            }
        }
    }
}

} // namespace
} // namespace game
