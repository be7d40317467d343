/*
 * Runs tweens on a real engine with a hand-driven clock and checks the values they leave on
 * transforms, components and plain variables. A typical test makes objects, starts tweens through
 * the free functions, steps the engine with run or frame, and then compares positions, scales or
 * callback counts. Values on the way are compared with a tolerance, while end values are mostly
 * compared exactly. Most tests share the fixture's engine; the shake trace and the exact-time test
 * build engines of their own and advance the clock before each frame themselves. Since tweens move
 * only when a frame runs, the order of starting, stepping and checking is part of each test.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/log.h"
#include "engine/tween/tween.h"
#include "tests/engine/engine_fixture.h"
#include "tests/engine/expect_vec.h"

using namespace eng;
using test::expectVec;

namespace {

// Stands in for a UI image: a colour and a fill amount that tweens can drive.
class Swatch : public Cloneable<Swatch, Component>, public ColorTweenable, public FillTweenable {
public:
    // Opaque black and an empty fill are the starting values the tweens read through the getters
    // below.
    Color color{0, 0, 0, 1};
    float amount = 0;
    Color tweenColor() const override { return color; }
    void setTweenColor(Color c) override { color = c; }
    float tweenFill() const override { return amount; }
    void setTweenFill(float a) override { amount = a; }
};

struct TweenTest : ::test::EngineTest {
    // The engine's own tween service, used here for what the free functions don't tell: how many
    // tweens are active and which update mode is the default.
    Tweens& tweens = engine.service<Tweens>();

    // The same length as run's default dt, so both ways of stepping agree.
    TweenTest() { frameSeconds = 0.02; }

    // Some tests provoke errors on purpose. They count them through a CaptureSink, so stderr stays
    // quiet for the length of each test and is turned on again afterwards.
    void SetUp() override { log::setStderrEnabled(false); }
    void TearDown() override { log::setStderrEnabled(true); }

    // Makes an object without a parent, so the position given is a world position. Tests that need
    // a child call createObject themselves with the parent's transform.
    Object& make(const char* name, Vec3 position = Vec3(0)) {
        Object& o = engine.scene().createObject(name);
        o.transform().setPosition(position);
        return o;
    }
    // Frames of `dt` until `seconds` have passed.
    void run(double seconds, double dt = 0.02) {
        // The quotient is rounded because a plain cast would drop a whole frame whenever the
        // division lands just under an integer. run(0.25, 0.05) gives 5 frames.
        for (int i = 0, n = static_cast<int>(std::lround(seconds / dt)); i < n; ++i)
            frame(dt);
    }
};

} // namespace

// ---- End values of every kind ------------------------------------------------

TEST_F(TweenTest, TransformTweensEndExactlyOnTheirTargets) {
    // The parent's offset tells local from world space: the child's local x target of 0.3 lies at
    // 10.3 in the world.
    Object& parent = make("parent", {10, 0, 0});
    Object& child = engine.scene().createObject("child", &parent.transform());
    Object& mover = make("mover");
    Object& scaler = make("scaler");

    // These decimals have no exact binary form, so a tween that only added up small steps would
    // miss them. The exact comparisons below pass only if the end value itself is written.
    const Vec3 to{1.1f, 2.3f, -0.7f};
    tween::move(mover, to, 0.3f);
    tween::localMove(child, {0.3f, 0.1f, 0.7f}, 0.3f);
    tween::scale(scaler, {0.6f, 0.7f, 0.8f}, 0.3f);
    run(0.1);
    EXPECT_FALSE(approxEqual(mover.transform().position(), to));
    run(0.3);
    EXPECT_EQ(mover.transform().position(), to);
    EXPECT_EQ(child.transform().localPosition(), Vec3(0.3f, 0.1f, 0.7f));
    EXPECT_EQ(scaler.transform().localScale(), Vec3(0.6f, 0.7f, 0.8f));
    EXPECT_EQ(tweens.activeCount(), 0u);
}

TEST_F(TweenTest, DefaultEasingIsOutQuad) {
    Object& o = make("o");
    // Out-quad is 1 - (1 - t)^2, so halfway through it gives 0.75 and x is 7.5. The linear tween
    // further down gives 5 at the same moment, which tells the two curves apart.
    tween::move(o, {10, 0, 0}, 1);
    run(0.5, 0.05);
    EXPECT_NEAR(o.transform().position().x, 7.5f, 1e-3f);
    // The first tween has half its time left; stopping it leaves the linear one as the only writer
    // of the position.
    tween::kill(o);
    o.transform().setPosition(Vec3(0));
    tween::move(o, {10, 0, 0}, 1).ease(Ease::Linear);
    run(0.5, 0.05);
    EXPECT_NEAR(o.transform().position().x, 5.0f, 1e-3f);
}

TEST_F(TweenTest, HeightTweenLeavesTheOtherAxesToOthers) {
    Object& o = make("part", {1, 5, 2});
    // From 5 to -3 is a drop of 8, so after half the second y is 5 - 4 = 1.
    tween::moveY(o, -3, 1).ease(Ease::Linear);
    run(0.5);
    EXPECT_NEAR(o.transform().position().y, 1, 1e-3f);
    o.transform().setPosition({4, o.transform().position().y, 6}); // something else drives x and z
    run(0.6);
    EXPECT_EQ(o.transform().position(), Vec3(4, -3, 6));
}

TEST_F(TweenTest, RotationsTakeTheShortWayRound) {
    Object& world = make("world");
    // From 350 to 10 degrees is 20 degrees through zero, so the halfway turn is 0. Blending the
    // raw angles would pass through 180 instead.
    world.transform().setEulerAngles({0, 350, 0});
    tween::rotate(world, Vec3(0, 10, 0), 1).ease(Ease::Linear);

    // A local rotation under a turned parent: 30 degrees the short way, from the quaternion form.
    Object& parent = make("parent");
    parent.transform().setEulerAngles({0, 90, 0});
    Object& child = engine.scene().createObject("child", &parent.transform());
    child.transform().setLocalEulerAngles({0, 170, 0});
    // -160 is the same turn as 200, which is 30 degrees on from 170. Halfway is therefore 185, and
    // the parent's 90 degrees must not enter into it.
    tween::localRotate(child, fromEuler({0, -160, 0}), 1).ease(Ease::Linear);

    run(0.5);
    EXPECT_LT(angleBetween(world.transform().rotation(), fromEuler({0, 0, 0})), 0.1f);
    EXPECT_LT(angleBetween(child.transform().localRotation(), fromEuler({0, 185, 0})), 0.1f);
    run(0.6);
    EXPECT_LT(angleBetween(world.transform().rotation(), fromEuler({0, 10, 0})), 0.05f);
    EXPECT_LT(angleBetween(child.transform().localRotation(), fromEuler({0, 200, 0})), 0.05f);
}

TEST_F(TweenTest, JumpHopsAboveTheStraightPathAndLandsExactly) {
    Object& o = make("money", {0, 0, 0});
    const Vec3 to{4, 1, 0};
    // A power of 2 and two hops in one second, so each hop lasts 0.5 s and peaks at 0.25 s. There
    // the straight path is at (1, 0.25), and the power lifts y to 2.25.
    tween::jump(o, to, 2, 2, 1).ease(Ease::Linear);
    run(0.25, 0.05); // top of the first hop: straight path plus the power
    expectVec(o.transform().position(), {1, 0.25f + 2, 0}, 1e-3f);
    run(0.25, 0.05); // between hops it touches the straight path
    expectVec(o.transform().position(), {2, 0.5f, 0}, 1e-3f);
    run(0.6);
    EXPECT_EQ(o.transform().position(), to);

    // The local form moves in the parent's space.
    Object& parent = make("truck", {10, 0, 0});
    Object& item = engine.scene().createObject("item", &parent.transform());
    item.transform().setLocalPosition({0, 3, 1});
    tween::localJump(item, Vec3(0), 1, 1, 0.5f);
    run(0.6);
    EXPECT_EQ(item.transform().localPosition(), Vec3(0));
    EXPECT_EQ(item.transform().position(), Vec3(10, 0, 0));
}

TEST_F(TweenTest, PunchSwingsOutAndBackAndEndsOnTheStartScale) {
    Object& o = make("label");
    const Vec3 start{0.8f, 0.9f, 1.1f};
    o.transform().setLocalScale(start);
    tween::punchScale(o, Vec3(0.3f), 0.5f, 10, 1);
    // Both start at zero, so a scale that never moved would fail the two checks after the loop.
    // The loop covers 0.3 s of the 0.5 s punch, and the run after it takes the punch past its end.
    float most = 0, least = 0;
    for (int i = 0; i < 30; ++i) {
        frame(0.01);
        float d = o.transform().localScale().x - start.x;
        most = std::max(most, d);
        least = std::min(least, d);
    }
    EXPECT_GT(most, 0.2f);   // out along the punch
    EXPECT_LT(least, -0.1f); // and back past the start (elasticity 1)
    run(0.3);
    EXPECT_EQ(o.transform().localScale(), start);

    // Without elasticity it never swings below the start.
    tween::punchScale(o, Vec3(0.3f), 0.5f, 10, 0);
    // The first punch left this below -0.1, which would fail the check after the loop if it were
    // kept.
    least = 0;
    for (int i = 0; i < 60; ++i) {
        frame(0.01);
        least = std::min(least, o.transform().localScale().x - start.x);
    }
    // The small margin is for rounding in the subtraction only.
    EXPECT_GE(least, -1e-6f);
    EXPECT_EQ(o.transform().localScale(), start);
}

TEST_F(TweenTest, PunchesThatOverlapAllComeBackToTheRestScale) {
    // Hits faster than a punch lasts, as a truck ramming car after car gets them: each new
    // punch starts mid-swing of the last, and the scale must still end where it rested.
    Object& o = make("truck body");
    tween::punchScale(o, Vec3(0.1f), 0.35f, 10, 1);
    for (int hit = 0; hit < 40; ++hit) {
        // A hit every 0.07 s against a punch of 0.35 s keeps about five of them overlapping.
        run(0.07, 0.01);
        // Every third hit is a shake, beginning with the first, so both kinds have to agree on one
        // rest scale while they overlap.
        if (hit % 3 == 0)
            tween::shakeScale(o, 0.3f, 0.1f);
        else
            tween::punchScale(o, Vec3(0.1f), 0.35f, 10, 1);
    }
    // Measured only after the last hit, over 0.6 s, which outlasts whatever is still swinging. The
    // bounds of 0.15 around the rest scale show that forty hits of 0.1 do not pile up.
    float least = 1, most = 1;
    for (int i = 0; i < 60; ++i) {
        frame(0.01);
        least = std::min(least, o.transform().localScale().y);
        most = std::max(most, o.transform().localScale().y);
    }
    EXPECT_GT(least, 0.85f);
    EXPECT_LT(most, 1.15f);
    EXPECT_EQ(o.transform().localScale(), Vec3(1));
}

namespace {
// Returns the scale after each of 40 frames. Each call builds its own engine, so two traces can
// differ only by the seed. The 0.8 s outlast the 0.5 s shake, which makes the last entry the
// resting scale.
std::vector<Vec3> shakeTrace(std::uint64_t seed) {
    Engine engine(EngineOptions{seed, nullptr});
    Object& o = engine.scene().createObject("wreck");
    tween::shakeScale(o, 0.5f, 0.1f, 10, 90, true);
    std::vector<Vec3> trace;
    for (int i = 0; i < 40; ++i) {
        engine.virtualClock()->advance(0.02);
        engine.frame();
        trace.push_back(o.transform().localScale());
    }
    return trace;
}
} // namespace

TEST_F(TweenTest, ShakeIsDeterministicStaysWithinStrengthAndEndsOnTheStartScale) {
    // Two runs with seed 7 must match to the last bit, and seed 8 must give another path;
    // otherwise the seed would have no effect.
    std::vector<Vec3> a = shakeTrace(7), b = shakeTrace(7), c = shakeTrace(8);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
    // The strength bounds the length of the whole offset, not each axis alone. The lower limit
    // proves that the scale moved at all, and the small extra on the upper one is for rounding.
    float most = 0;
    for (Vec3 s : a)
        most = std::max(most, glm::length(s - Vec3(1)));
    EXPECT_GT(most, 0.02f);
    EXPECT_LE(most, 0.1f + 1e-4f);
    EXPECT_EQ(a.back(), Vec3(1));
}

TEST_F(TweenTest, ColourFillAndValueTweensDriveTheirTargets) {
    Object& o = make("ui");
    Swatch& s = o.addComponent<Swatch>();
    tween::color(s, Color{1, 0.5f, 0.25f, 0}, 0.3f);
    tween::fill(s, 1, 0.5f).ease(Ease::Linear);
    float volume = 2;
    // A value tween reads its start through the first function and writes through the second, with
    // the object as its target. The functions hold a reference to volume, which must outlive the
    // tween; it does, as the tween is over before the test returns.
    tween::to(
        o, [&] { return volume; }, [&](float v) { volume = v; }, 0.5f, 0.5f);
    // Twelve frames make 0.24 s, which is 0.48 of the half-second linear fill. The volume has left
    // 2 by then but has not reached 0.5.
    run(0.24);
    EXPECT_NEAR(s.amount, 0.48f, 1e-3f);
    EXPECT_GT(volume, 0.5f);
    EXPECT_LT(volume, 2.0f);
    run(0.4);
    EXPECT_TRUE(approxEqual(s.color, Color{1, 0.5f, 0.25f, 0}));
    EXPECT_EQ(s.amount, 1.0f);
    EXPECT_EQ(volume, 0.5f);
}

// ---- Callbacks, delays, kill and is-tweening -----------------------------------

TEST_F(TweenTest, CompletionCallbackRunsOnceAfterTheEndValueIsSet) {
    Object& o = make("o");
    int calls = 0;
    Vec3 seen{0};
    // Starts as true so that false afterwards proves the callback wrote it. Inside its own
    // completion callback a tween no longer counts as running.
    bool tweeningInside = true;
    Tween t = tween::move(o, {3, 0, 0}, 0.1f).onComplete([&] {
        ++calls;
        seen = o.transform().position();
        tweeningInside = tween::isTweening(o);
    });
    EXPECT_TRUE(t.active());
    run(0.5);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(seen, Vec3(3, 0, 0));
    EXPECT_FALSE(tweeningInside);
    EXPECT_FALSE(t.active());
    t.kill(true); // a finished tween's handle does nothing
    EXPECT_EQ(calls, 1);
}

TEST_F(TweenTest, ChainedPulsesFromCallbacksRunOneAfterTheOther) {
    Object& mesh = make("mesh");
    std::vector<float> ends;
    // Each callback starts the next tween on the same object, so the three take 0.1 + 0.2 + 0.3 =
    // 0.6 s and fit into the second run below. The callbacks refer to ends and mesh by reference,
    // and both outlive the last of them.
    tween::scale(mesh, 0.6f, 0.1f).onComplete([&] {
        ends.push_back(mesh.transform().localScale().x);
        tween::scale(mesh, 1.2f, 0.2f).onComplete([&] {
            ends.push_back(mesh.transform().localScale().x);
            tween::scale(mesh, 1.0f, 0.3f).onComplete([&] {
                ends.push_back(mesh.transform().localScale().x);
            });
        });
    });
    run(1);
    EXPECT_EQ(ends, (std::vector<float>{0.6f, 1.2f, 1.0f}));
    EXPECT_FALSE(tween::isTweening(mesh));
}

TEST_F(TweenTest, DelayHoldsTheTweenAndItStartsFromWhereTheTargetThenIs) {
    Object& o = make("o");
    tween::move(o, {10, 0, 0}, 1).ease(Ease::Linear).setDelay(0.5f);
    // A tween that is still waiting out its delay already counts as tweening.
    EXPECT_TRUE(tween::isTweening(o));
    run(0.4);
    EXPECT_EQ(o.transform().position(), Vec3(0));
    // Moved during the delay. The start is read when the delay is over, so halfway x is 2 + 8 / 2
    // = 6; a start read at creation would give 5.
    o.transform().setPosition({2, 0, 0});
    run(0.6); // 0.5 s of tween time gone
    EXPECT_NEAR(o.transform().position().x, 6, 1e-3f);
}

TEST_F(TweenTest, KillStopsOnlyTheTargetsTweensAndCanComplete) {
    Object& a = make("a");
    Object& b = make("b");
    Object& ui = make("ui");
    Swatch& swatch = ui.addComponent<Swatch>();
    int aDone = 0, bDone = 0;
    tween::move(a, {5, 0, 0}, 1).onComplete([&] { ++aDone; });
    tween::scale(a, 2.0f, 1).onComplete([&] { ++aDone; });
    tween::move(b, {5, 0, 0}, 1).onComplete([&] { ++bDone; });
    // The punch belongs to the object and the colour to its component. They are separate targets,
    // so each can be queried and killed without the other.
    tween::punchScale(ui, Vec3(0.2f), 0.5f);
    tween::color(swatch, Color{1, 0, 0, 1}, 1);
    run(0.2);
    EXPECT_TRUE(tween::isTweening(a));
    EXPECT_TRUE(tween::isTweening(ui));
    EXPECT_TRUE(tween::isTweening(swatch));

    // Plain kill: values stay where they are, no callbacks.
    Vec3 at = a.transform().position();
    // kill returns how many tweens it stopped, here the move and the scale.
    EXPECT_EQ(tween::kill(a), 2);
    EXPECT_FALSE(tween::isTweening(a));
    EXPECT_TRUE(tween::isTweening(b));
    run(0.2);
    EXPECT_EQ(a.transform().position(), at);
    EXPECT_EQ(aDone, 0);

    // A component's tweens are its own: killing them leaves the object's punch running.
    EXPECT_EQ(tween::kill(swatch), 1);
    EXPECT_FALSE(tween::isTweening(swatch));
    EXPECT_TRUE(tween::isTweening(ui));

    // Kill with complete jumps to the end and runs the callback once.
    EXPECT_EQ(tween::kill(b, true), 1);
    EXPECT_EQ(b.transform().position(), Vec3(5, 0, 0));
    EXPECT_EQ(bDone, 1);
    // Runs past the moment the killed tween would have ended, to show that its callback does not
    // come a second time.
    run(1);
    EXPECT_EQ(bDone, 1);
    EXPECT_EQ(tween::kill(b), 0);
}

TEST_F(TweenTest, KillWithCompleteKeepsTweensItsCallbacksStart) {
    Object& o = make("priceBox");
    tween::punchScale(o, Vec3(0.3f), 0.5f);
    // The callback starts a third tween while kill is still completing the first two. It must
    // neither be counted nor be jumped to its end.
    tween::scale(o, 1.2f, 0.25f).onComplete([&] { tween::scale(o, 1.0f, 0.25f).ease(Ease::Linear); });
    run(0.1);
    // The punch jumps to its start scale of 1 and then the scale tween to 1.2. In the opposite
    // order the object would be left at 1.
    EXPECT_EQ(tween::kill(o, true), 2);
    EXPECT_EQ(o.transform().localScale(), Vec3(1.2f)); // both jumped to their ends, in start order
    EXPECT_TRUE(tween::isTweening(o));                 // the one the callback started runs on
    run(0.3);
    EXPECT_EQ(o.transform().localScale(), Vec3(1.0f));
}

TEST_F(TweenTest, KillWithCompleteBeforeTheFirstStepStillEndsRight) {
    Object& o = make("o");
    // A start other than the default scale of 1 shows whether completing really reads the current
    // value, since no frame runs in this test.
    o.transform().setLocalScale(Vec3(2));
    tween::punchScale(o, Vec3(1), 1);
    tween::kill(o, true);
    EXPECT_EQ(o.transform().localScale(), Vec3(2)); // punch ends on the start it never got to read
    Tween t = tween::move(o, {1, 2, 3}, 1);
    t.kill(true);
    EXPECT_EQ(o.transform().position(), Vec3(1, 2, 3));
}

TEST_F(TweenTest, TheNewestTweenOnAValueHasTheLastWord) {
    Object& o = make("wreck");
    tween::move(o, {-10, 0, 0}, 2);
    float atEnd = 0;
    tween::move(o, {10, 0, 0}, 1).onComplete([&] { atEnd = o.transform().position().x; });
    float last = 0;
    // Eighteen frames of 0.05 s make 0.9 s, so the newer tween is still running on the last one
    // and x has to grow in each.
    for (int i = 0; i < 18; ++i) { // the newer one pulls it its way while it runs
        frame(0.05);
        EXPECT_GT(o.transform().position().x, last);
        last = o.transform().position().x;
    }
    // Takes the time to 1.1 s. The newer tween has ended on exactly 10, as its callback saw, while
    // the older one is past the middle of its 2 s.
    run(0.2);
    EXPECT_EQ(atEnd, 10);
    EXPECT_LT(o.transform().position().x, 0); // then the older one has it again
}

// ---- Targets that go away ------------------------------------------------------

TEST_F(TweenTest, ATweenWhoseTargetIsDestroyedEndsWithoutItsCallback) {
    Object& o = make("clone");
    Object& ui = make("ui");
    Swatch& swatch = ui.addComponent<Swatch>();
    int calls = 0;
    tween::jump(o, {5, 0, 0}, 30, 2, 1).onComplete([&] { ++calls; });
    tween::color(swatch, Color{1, 0, 0, 1}, 1).onComplete([&] { ++calls; });
    tween::to(
        swatch, [] { return 0.0f; }, [&](float) {}, 1, 1)
        .onComplete([&] { ++calls; });
    run(0.3);
    engine.scene().destroy(o);
    // Only the component goes; its object stays. Both tweens on the component must end with it.
    engine.scene().destroy(swatch);
    run(1.5);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(tweens.activeCount(), 0u);
}

TEST_F(TweenTest, TweensOfADestroyedObjectNeverReachAnObjectThatReusesItsHandle) {
    Object& old = make("old");
    // Ten seconds, so this tween would still be running during the checks below if it had survived
    // its target.
    tween::move(old, {100, 0, 0}, 10);
    engine.scene().destroy(old);
    frame(); // removed at the end of this frame
    // New objects take the freed handle slots; none of them may move or count as tweening.
    std::vector<Object*> fresh;
    for (int i = 0; i < 8; ++i)
        fresh.push_back(&make("fresh"));
    for (Object* f : fresh)
        EXPECT_FALSE(tween::isTweening(*f));
    tween::scale(*fresh[0], 2.0f, 0.1f);
    EXPECT_TRUE(tween::isTweening(*fresh[0]));
    run(0.5);
    for (Object* f : fresh)
        EXPECT_EQ(f->transform().position(), Vec3(0));
    EXPECT_EQ(fresh[0]->transform().localScale(), Vec3(2));
}

TEST_F(TweenTest, AFailingCallbackIsLoggedAndTheOthersRunOn) {
    CaptureSink sink;
    Object& a = make("a");
    Object& b = make("b");
    // The exception must stop neither the frame nor the tween on b, which has 0.2 s still to go
    // when this one is thrown.
    tween::move(a, {1, 0, 0}, 0.1f).onComplete([] { throw EmptyRefError("dereferenced an empty handle"); });
    tween::move(b, {1, 0, 0}, 0.3f);
    run(0.5);
    EXPECT_EQ(sink.count(LogLevel::Error), 1);
    EXPECT_EQ(b.transform().position(), Vec3(1, 0, 0));
}

TEST_F(TweenTest, ABadDurationIsReportedAndTheTweenJumpsToItsEnd) {
    CaptureSink sink;
    Object& o = make("o");
    int calls = 0;
    tween::move(o, {1, 0, 0}, -1).onComplete([&] { ++calls; });
    // NaN compares false with everything, so a test for negative durations alone would let it
    // through.
    tween::scale(o, 3.0f, std::nanf(""));
    // Both errors are logged when the tweens are started, before a frame has run. The values and
    // the callback follow in the next frame.
    EXPECT_EQ(sink.count(LogLevel::Error), 2);
    frame();
    EXPECT_EQ(o.transform().position(), Vec3(1, 0, 0));
    EXPECT_EQ(o.transform().localScale(), Vec3(3));
    EXPECT_EQ(calls, 1);
}

// ---- Update modes ----------------------------------------------------------------

TEST_F(TweenTest, DefaultUpdateModeAppliesToTweensStartedAfterTheSwitch) {
    Object& early = make("early");
    Object& late = make("late");
    tween::move(early, {10, 0, 0}, 1).ease(Ease::Linear);
    tween::setDefaultUpdate(engine, UpdateMode::Physics);
    tween::move(late, {10, 0, 0}, 1).ease(Ease::Linear);

    // Frames of 0.01 s: a physics step falls in every second frame.
    std::vector<float> earlyX, lateX;
    for (int i = 0; i < 10; ++i) {
        frame(0.01);
        earlyX.push_back(early.transform().position().x);
        lateX.push_back(late.transform().position().x);
    }
    for (int i = 1; i < 10; ++i)
        EXPECT_GT(earlyX[i], earlyX[i - 1]); // every frame
    // Counts changes between neighbouring frames. Ten frames of 0.01 s hold five physics steps,
    // and both objects have covered a tenth of their way in the end.
    int lateMoves = 0;
    for (int i = 1; i < 10; ++i)
        lateMoves += lateX[i] != lateX[i - 1];
    EXPECT_EQ(lateMoves, 5); // only in frames with a physics step
    EXPECT_NEAR(earlyX.back(), 1.0f, 1e-3f);
    EXPECT_NEAR(lateX.back(), 1.0f, 1e-3f);
    EXPECT_EQ(tweens.defaultUpdate(), UpdateMode::Physics);
}

namespace {
// Starts a move tween in every physics step, as a stacked wreck that trails the one below.
class Follower : public Cloneable<Follower, Behaviour> {
public:
    Ref<Object> target;
    // Passed to the tween as its duration in seconds, so a larger value makes the object follow
    // more slowly.
    float followSpeed = 0.25f;
    Vec3 seenInStep{0};
    // Earlier tweens are left running and the newest decides the position. The object's own height
    // is used as the target's y, so it trails only in x and z. With no target it does nothing.
    void fixedUpdate() override {
        if (!target) return;
        Vec3 p = target->transform().position();
        tween::move(object(), {p.x, transform().position().y, p.z}, followSpeed);
    }
};
} // namespace

TEST_F(TweenTest, PhysicsTweensStartedInAStepAdvanceInThatStep) {
    tween::setDefaultUpdate(engine, UpdateMode::Physics);
    Object& leader = make("leader");
    Object& wreck = make("wreck", {0, 2, 0});
    auto& f = wreck.addComponent<Follower>();
    f.target = leader;
    frame(0.02);
    leader.transform().setPosition({1, 0, 0});
    frame(0.02); // the step's tween moves the wreck at once, at its own height
    EXPECT_GT(wreck.transform().position().x, 0);
    EXPECT_EQ(wreck.transform().position().y, 2);
    // One tween per step, none ever stopped: their number levels off at about duration / step.
    run(2);
    // 0.25 / 0.02 is 12.5, so about thirteen tweens overlap; the limits leave room for one either
    // way.
    EXPECT_LE(tweens.activeCount(), 14u);
    EXPECT_GE(tweens.activeCount(), 12u);
    EXPECT_NEAR(wreck.transform().position().x, 1, 1e-3f);
}

TEST_F(TweenTest, UnscaledTweensIgnoreTheTimeScale) {
    Object& a = make("a");
    Object& b = make("b");
    tween::move(a, {1, 0, 0}, 0.5f);
    tween::move(b, {1, 0, 0}, 0.5f).setUnscaled();
    // Set after both tweens have started, so the scale has to be applied as they run and not when
    // they are made.
    engine.time().timeScale = 0;
    run(1);
    EXPECT_EQ(a.transform().position(), Vec3(0));
    EXPECT_EQ(b.transform().position(), Vec3(1, 0, 0));
}

// ---- Exact time --------------------------------------------------------------------

// A tween's time is counted like a wait's: 0.3 s at 50 frames a second is fifteen frames
// (or physics steps), and the callback runs on the fifteenth, never a frame late.
TEST_F(TweenTest, ATweenCompletesOnTheFrameItIsDue) {
    struct Case {
        UpdateMode mode;
        float timeScale;
        bool unscaled;
        float delay;
        int frame;
    };
    // The expected frame is delay plus duration, divided by the time that passes in a frame. At
    // half speed 0.3 / 0.01 gives 30, or 15 when unscaled; with a delay of 0.1 it is 0.4 / 0.02 =
    // 20, and the last case is 0.5 / 0.01 = 50.
    const Case cases[] = {
        {UpdateMode::Frame, 1, false, 0, 15},      {UpdateMode::Physics, 1, false, 0, 15},
        {UpdateMode::Frame, 0.5f, false, 0, 30},   {UpdateMode::Physics, 0.5f, false, 0, 30},
        {UpdateMode::Frame, 0.5f, true, 0, 15},    {UpdateMode::Frame, 1, false, 0.1f, 20},
        {UpdateMode::Physics, 1, false, 0.1f, 20}, {UpdateMode::Frame, 0.5f, false, 0.2f, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << (c.mode == UpdateMode::Frame ? "frame" : "physics") << " mode, time scale "
                     << c.timeScale << (c.unscaled ? " unscaled" : "") << ", delay " << c.delay);
        // A new engine for each case, so the frame count starts afresh.
        Engine e;
        Object& o = e.scene().createObject("o");
        int completedOn = -1;
        float xBefore = -1;
        tween::move(o, {1, 0, 0}, 0.3f)
            .ease(Ease::Linear)
            .setUpdate(c.mode)
            .setUnscaled(c.unscaled)
            .setDelay(c.delay)
            .onComplete([&] { completedOn = e.time().frameCount; });
        e.time().timeScale = c.timeScale;
        // Stops at the frame in which the callback ran; the limit of 100 ends the loop if it never
        // does. xBefore then holds the position from one frame earlier.
        for (int i = 0; i < 100 && completedOn < 0; ++i) {
            xBefore = o.transform().position().x;
            e.virtualClock()->advance(0.02);
            e.frame();
        }
        EXPECT_EQ(completedOn, c.frame);
        EXPECT_LT(xBefore, 1.0f) << "still on its way the frame before";
        EXPECT_EQ(o.transform().position().x, 1.0f);
    }
}
