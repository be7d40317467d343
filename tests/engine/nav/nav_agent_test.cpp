/*
 * Runs NavAgent as a component on scene objects. NavWorld holds the mesh, either set directly from
 * polygons or built from road loop and surface components in the scene, and an enabled agent moves
 * its object along that mesh as frames pass. The captured log is part of what is checked: some
 * tests expect a certain message, others expect none at all.
 */
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/nav/nav_components.h"
#include "engine/nav/nav_world.h"
#include "engine/nav/road_mesh.h"
#include "engine/scene/engine.h"
#include "engine/scene/registry.h"
#include "tests/engine/engine_fixture.h"

using namespace eng;

namespace {

// What a wandering car does each frame: drive while allowed, pick a random road point nearby whenever
// the last one is reached, park the agent otherwise.
struct Wanderer : Cloneable<Wanderer, Behaviour> {
    // Filled in start() from the car's own object, so each copy of the template drives its own
    // agent.
    Ref<NavAgent> agent;
    bool canDrive = true;
    float walkRadius = 25;
    // Counts the destinations asked for, which lets the test see that a car keeps going after its
    // first one.
    int targets = 0;
    void start() override { agent = Ref<NavAgent>(object().getComponent<NavAgent>()); }
    void update() override {
        if (canDrive) {
            // Must come before setDestination, which a disabled agent refuses with a warning.
            agent->setEnabled(true);
            agent->speed = 5;
            // An agent without a path reports 0 left, so a new or re-enabled one passes this test
            // at once and gets a target.
            if (agent->remainingDistance() <= agent->stoppingDistance) {
                // The random offset goes up and down as well as sideways, so the point is usually
                // off the road until samplePosition brings it onto the mesh.
                Vec3 candidate = transform().position() + engine().random().insideUnitSphere() * walkRadius;
                auto hit = engine().service<NavWorld>().samplePosition(candidate, walkRadius, 1);
                agent->setDestination(hit ? hit->position : kZero3);
                ++targets;
            }
        } else if (agent->enabled()) {
            // Disabling drops the path, so the car picks a new target when it may drive again.
            agent->setEnabled(false);
        }
    }
};

struct NavSceneTest : ::test::EngineTest {
    CaptureSink logs;
    // Keeps expected warnings out of the test output. The switch outlives the test object, so
    // TearDown turns it back on.
    void SetUp() override { log::setStderrEnabled(false); }
    void TearDown() override { log::setStderrEnabled(true); }
    NavWorld& world() { return engine.service<NavWorld>(); }
    Object& car(Vec3 at) {
        // The name matters: the expected warnings quote 'car'.
        Object& o = engine.scene().createObject("car");
        o.transform().setPosition(at);
        return o;
    }
};

} // namespace

TEST_F(NavSceneTest, AgentSnapsOntoTheRoadAndDrivesItsObjectThere) {
    // The result tests true on an error, hence ASSERT_FALSE. The 20 x 20 block is a hole with 8 m
    // roads round it, so the mesh spans -8 to 28 on x and z.
    ASSERT_FALSE(world().setPolygons(roadLoop({0, 0}, {20, 20}, 8)));
    Object& o = car({10, 2, 3}); // on the block, in the air
    NavAgent& agent = o.addComponent<NavAgent>();
    agent.speed = 6;
    agent.stoppingDistance = 0.5f;
    // No frame has run yet: adding the component already places the agent. From (10, 2, 3) the
    // nearest road point is on the block's south edge, at (10, 0, 0).
    EXPECT_TRUE(agent.isOnNavMesh());
    EXPECT_TRUE(approxEqual(o.transform().position(), Vec3(10, 0, 0)));
    ASSERT_TRUE(agent.setDestination({10, 0, 24}));
    // The way is about 41 m: 10 along the edge, 20 up the side and 10.8 from the corner to the
    // target.
    frames(60 * 15);
    EXPECT_LE(agent.remainingDistance(), agent.stoppingDistance);
    // The last leg runs from a north corner of the block, 10 across and 4 up in z, so its
    // direction has a z of 4 / 10.8, about 0.37. That is why the facing is tested against 0.3.
    EXPECT_NEAR(glm::distance(o.transform().position(), Vec3(10, 0, 24)), 0.5f, 0.01f);
    // The object faces the way it drove last.
    // It came round the block's corner heading north-ish, and faces that way, level.
    EXPECT_GT(o.transform().forward().z, 0.3f);
    EXPECT_NEAR(o.transform().forward().y, 0, 1e-4f);
    EXPECT_TRUE(logs.entries().empty());
}

TEST_F(NavSceneTest, DisabledAgentLeavesItsObjectAlone) {
    ASSERT_FALSE(world().setPolygons(roadLoop({0, 0}, {20, 20}, 8)));
    Object& o = car({10, 0, -4});
    NavAgent& agent = o.addComponent<NavAgent>();
    ASSERT_TRUE(agent.setDestination({10, 0, 24}));
    frames(30);
    agent.setEnabled(false);
    Vec3 held = o.transform().position();
    frames(120);
    EXPECT_EQ(o.transform().position(), held);
    EXPECT_FALSE(agent.hasPath());
    EXPECT_FLOAT_EQ(agent.remainingDistance(), 0);
    EXPECT_FALSE(agent.setDestination({10, 0, 24}));
    EXPECT_TRUE(logs.contains(LogLevel::Warning,
                              "NavAgent on 'car': a destination was set while the agent is disabled"));
    // Deactivating the object stops it too; re-enabling puts it back onto the road where it now is.
    agent.setEnabled(true);
    o.setActive(false);
    // Moved while inactive to 6 m west of the road's outer edge at x = -8. It has to stay there
    // until it is activated.
    o.transform().setPosition({-14, 0, 10});
    frames(10);
    EXPECT_EQ(o.transform().position(), Vec3(-14, 0, 10));
    o.setActive(true);
    // Again no frame in between: activation itself puts the object back on the road.
    EXPECT_TRUE(approxEqual(o.transform().position(), Vec3(-8, 0, 10)));
}

TEST_F(NavSceneTest, ShovedAgentCarriesOnFromWhereItLanded) {
    ASSERT_FALSE(world().setPolygons(roadLoop({0, 0}, {20, 20}, 8)));
    Object& o = car({10, 0, -4});
    NavAgent& agent = o.addComponent<NavAgent>();
    agent.speed = 5;
    ASSERT_TRUE(agent.setDestination({10, 0, 24}));
    frames(20);
    o.transform().setPosition({25, 0, 10}); // the east road, pushed there by something else
    frames(1);
    // The agent takes over the object's new position instead of pulling it back to its own; the
    // tolerance leaves room for one frame of driving.
    EXPECT_NEAR(o.transform().position().x, 25, 0.2f);
    EXPECT_TRUE(agent.hasPath());
    // Round the corner (20, 0, 20) it is 11.2 + 10.8, about 22 m; the other way round the block is
    // about 62 m.
    EXPECT_LT(agent.remainingDistance(), 25); // round the north-east corner, not back the way it came
    frames(60 * 10);
    EXPECT_FLOAT_EQ(agent.remainingDistance(), 0);
}

TEST_F(NavSceneTest, RoadLoopComponentsMakeTheMeshAndBadOnesAreNamed) {
    registerNavTypes();
    Object& block = engine.scene().createObject("Block A");
    // The loop lies round its object's position, so with a 20 x 20 block this gives the same roads
    // as in the tests above.
    block.transform().setPosition({10, 0, 10});
    NavRoadLoop& loop = block.addComponent<NavRoadLoop>();
    loop.blockSize = {20, 20};
    EXPECT_EQ(world().mesh().polygonCount(), 8);
    EXPECT_TRUE(world().samplePosition({10, 0, -4}, 0.1f));

    // A second loop with a broken width: the error names it and the mesh stays as it was.
    Object& bad = engine.scene().createObject("Block B");
    bad.transform().setPosition({60, 0, 10});
    NavRoadLoop& badLoop = bad.addComponent<NavRoadLoop>();
    badLoop.width = 0;
    // The width was changed after the component was added and no frame has run since, so the
    // rebuild must have seen the new value. It fails as a whole and keeps the 8 polygons of the
    // first loop.
    EXPECT_EQ(world().mesh().polygonCount(), 8);
    EXPECT_TRUE(logs.contains(LogLevel::Error,
                              "navigation mesh not rebuilt: 'Block B': road width must be more than 0"));
    // Off again, so that the next error can come from the pad alone.
    bad.setActive(false);
    Object& surface = engine.scene().createObject("Pad");
    NavSurface& pad = surface.addComponent<NavSurface>();
    // Corner 2 at (2, 0, 1) is pushed in to the left of the line from (4, 0, 0) to (4, 0, 4),
    // which makes the outline concave there.
    pad.points = {{0, 0, 0}, {4, 0, 0}, {2, 0, 1}, {4, 0, 4}, {0, 0, 4}};
    surface.setActive(false);
    surface.setActive(true);
    EXPECT_EQ(world().mesh().polygonCount(), 8);
    EXPECT_TRUE(logs.contains(LogLevel::Error,
                              "navigation mesh not rebuilt: 'Pad': polygon 0 is not convex at corner 2"));

    // Taking the sources away empties the mesh.
    surface.setActive(false);
    block.setActive(false);
    // Having no sources left is a valid result and clears the mesh, unlike a broken source, which
    // keeps the old one.
    EXPECT_TRUE(world().mesh().empty());

    // The scene loader can set every field by name.
    const TypeInfo* t = registry().find("NavAgent");
    // An ASSERT because t is dereferenced in the loop below.
    ASSERT_NE(t, nullptr);
    for (const char* f :
         {"speed", "acceleration", "angularSpeed", "stoppingDistance", "radius", "autoBraking", "areaMask",
          "placeDistance", "baseOffset", "updatePosition", "updateRotation"})
        EXPECT_NE(t->field(f), nullptr) << f;
    ASSERT_NE(registry().find("NavRoadLoop"), nullptr);
    EXPECT_EQ(registry().find("NavSurface")->field("points")->type->describe(), "list of Vec3");
}

TEST_F(NavSceneTest, AgentEnabledBeforeTheMeshExistsIsPlacedOnceItDoes) {
    Object& o = car({4, 0, -4});
    NavAgent& agent = o.addComponent<NavAgent>();
    EXPECT_FALSE(agent.isOnNavMesh());
    EXPECT_TRUE(logs.entries().empty()); // no mesh yet is not the agent's fault
    Object& block = engine.scene().createObject("Block");
    block.transform().setPosition({10, 0, 10});
    block.addComponent<NavRoadLoop>();
    // One frame is enough for the waiting agent to find the new mesh; nothing has to enable it
    // again.
    frames(1);
    EXPECT_TRUE(agent.isOnNavMesh());
    EXPECT_TRUE(agent.setDestination({10, 0, 24}));
}

TEST_F(NavSceneTest, AgentFarFromTheRoadWarnsOnceAndStays) {
    ASSERT_FALSE(world().setPolygons(roadLoop({0, 0}, {20, 20}, 8)));
    // The road ends at 28, so this is 72 m away on both axes, too far to be placed.
    Object& o = car({100, 0, 100});
    NavAgent& agent = o.addComponent<NavAgent>();
    frames(10);
    EXPECT_FALSE(agent.isOnNavMesh());
    EXPECT_FALSE(agent.setDestination({10, 0, 24}));
    EXPECT_EQ(o.transform().position(), Vec3(100, 0, 100));
    // Ten frames and a refused destination still add up to one warning, so a stray agent does not
    // flood the log.
    EXPECT_EQ(logs.count(LogLevel::Warning, "NavAgent on 'car' is not close enough to the navigation mesh"),
              1);
}

TEST_F(NavSceneTest, WanderingCarsKeepDrivingOnTheRoads) {
    ASSERT_FALSE(world().setPolygons(roadLoopGrid({0, 0}, 3, 3, {30, 30}, 8)));
    Object& tmpl = engine.scene().createTemplate("car");
    NavAgent& a = tmpl.addComponent<NavAgent>();
    a.stoppingDistance = 0.5f;
    tmpl.addComponent<Wanderer>();
    std::vector<Object*> cars;
    // All six start on the west road, whose middle is x = -4, 10 m apart.
    for (int i = 0; i < 6; ++i)
        cars.push_back(&engine.scene().instantiate(tmpl, Vec3(-4, 0, 10.0f * i), kIdentity));
    Vec3 before = cars[0]->transform().position();
    frames(60 * 30);
    for (Object* c : cars) {
        Wanderer* w = c->getComponent<Wanderer>();
        // The first target is picked at the start, so a count of 3 shows the car asked for new
        // ones later on.
        EXPECT_GE(w->targets, 3);
        // locate gives a negative number for a point off the mesh.
        EXPECT_TRUE(world().mesh().locate(c->transform().position()) >= 0);
    }
    EXPECT_GT(glm::distance(before, cars[0]->transform().position()), 0.0f);
    // A car stopped by a hit stands still until it may drive again.
    Wanderer* w = cars[1]->getComponent<Wanderer>();
    w->canDrive = false;
    // Gives update() one frame to see the flag and disable the agent before the resting position
    // is noted.
    frames(1);
    Vec3 stopped = cars[1]->transform().position();
    frames(60);
    EXPECT_EQ(cars[1]->transform().position(), stopped);
    w->canDrive = true;
    frames(60);
    EXPECT_NE(cars[1]->transform().position(), stopped);
    EXPECT_TRUE(logs.entries().empty());
}
