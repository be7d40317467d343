/*
 * Tests coroutines that run on a behaviour as their host: when each kind of wait ends, and what
 * stops a routine. Host's routines write to a list of steps, and the tests move time on frame by
 * frame and compare the list, so both order and count are checked. Starting a routine runs it up
 * to its first wait before the call returns; later steps run only inside a frame. The last part
 * measures, at several frame rates and time scales, the exact frame on which waits end.
 */
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/routine/routines.h"
#include "engine/scene/registry.h"
#include "tests/engine/engine_fixture.h"

using namespace eng;

namespace {

// The routines are members and use this throughout, so the Host they belong to must outlive them,
// even when another behaviour hosts them.
struct Host : Cloneable<Host, Behaviour> {
    std::vector<std::string> steps;
    bool flag = false;
    int calls = 0;
    RoutineHandle handle;

    Routine gameWait(float s) {
        // Recorded before the first wait, so it shows whether the start call itself ran the first
        // step.
        steps.push_back("begin");
        co_await WaitSeconds{s};
        steps.push_back("end");
    }
    Routine realWait(float s) {
        co_await WaitRealSeconds{s};
        steps.push_back("real");
    }
    Routine untilFlag() {
        co_await WaitUntil{[this] { return flag; }};
        steps.push_back("flag");
    }
    Routine frames(int n) {
        for (int i = 0; i < n; ++i) {
            co_await NextFrame{};
            steps.push_back("frame" + std::to_string(i));
        }
    }
    Routine endOfFrame() {
        co_await EndOfFrame{};
        steps.push_back("eof");
    }
    // Has no end of its own; it runs until it is stopped or its host goes away.
    Routine everyEndOfFrame() {
        for (;;) {
            co_await EndOfFrame{};
            steps.push_back("eof");
        }
    }
    Routine child() {
        steps.push_back("child");
        co_await WaitSeconds{0.1f};
        steps.push_back("child done");
    }
    Routine parent() {
        // The child runs up to its own first wait within the same step, and the parent goes on
        // only when the child has finished.
        co_await child();
        steps.push_back("parent done");
    }
    Routine stopsItself() {
        // This wait is needed: the first step runs inside startRoutine, before the caller has
        // stored the returned handle in the member that is read below.
        co_await NextFrame{};
        steps.push_back("a");
        stopRoutine(*this, handle); // ends once this step returns
        steps.push_back("b");
        co_await NextFrame{};
        steps.push_back("never");
    }
    void ping() { ++calls; }
};

struct RoutineTest : ::test::EngineTest {
    Host* host = nullptr;
    void SetUp() override {
        // Registering the operation by name is what lets invokeLater find ping() through the text
        // "Ping".
        registry().add<Host>("RoutineTestHost").op("Ping", &Host::ping);
        host = &engine.scene().createObject("host").addComponent<Host>();
        frame();
    }
    // Runs whole frames of 1/60 s, rounded up. The small margin absorbs rounding in the sum:
    // without it, a total a hair under s would add a frame. seconds(0.45) runs 27 frames.
    void seconds(double s) {
        for (double t = 0; t < s - 1e-9; t += 1.0 / 60)
            frame();
    }
};

} // namespace

TEST_F(RoutineTest, FirstStepRunsAtOnceAndGameWaitEndsOnTime) {
    RoutineHandle h = startRoutine(*host, host->gameWait(0.5f));
    EXPECT_EQ(host->steps, (std::vector<std::string>{"begin"}));
    EXPECT_TRUE(isRunning(*host, h));
    // The wait of 0.5 s is 30 frames. 27 frames leave it pending, and the 6 that follow take it
    // past its end.
    seconds(0.45);
    EXPECT_EQ(host->steps.size(), 1u);
    seconds(0.1);
    EXPECT_EQ(host->steps, (std::vector<std::string>{"begin", "end"}));
    EXPECT_FALSE(isRunning(*host, h));
}

TEST_F(RoutineTest, RealTimeWaitIgnoresTimeScaleZeroButGameWaitStops) {
    startRoutine(*host, host->realWait(1.0f));
    startRoutine(*host, host->gameWait(1.0f));
    // With the scale at 0, game time stands still for these 66 frames, while the real wait, due
    // after 60, ends. The game wait ends only once the scale is 1 again.
    engine.time().timeScale = 0;
    seconds(1.1);
    EXPECT_EQ(host->steps, (std::vector<std::string>{"begin", "real"}));
    engine.time().timeScale = 1;
    seconds(1.1);
    EXPECT_EQ(host->steps.back(), "end");
}

TEST_F(RoutineTest, ConditionIsTestedEachFrame) {
    startRoutine(*host, host->untilFlag());
    frame();
    frame();
    EXPECT_TRUE(host->steps.empty());
    // The flag changes between two frames, so the routine notices it only when the next frame
    // tests the condition.
    host->flag = true;
    frame();
    EXPECT_EQ(host->steps, (std::vector<std::string>{"flag"}));
}

TEST_F(RoutineTest, NextFrameAndEndOfFrame) {
    startRoutine(*host, host->frames(2));
    startRoutine(*host, host->endOfFrame());
    EXPECT_TRUE(host->steps.empty());
    frame();
    // Both routines resume in the same frame, the NextFrame step ahead of the EndOfFrame one.
    EXPECT_EQ(host->steps, (std::vector<std::string>{"frame0", "eof"}));
    frame();
    EXPECT_EQ(host->steps.back(), "frame1");
}

// A routine stopped and started again at once takes the freed slot; it must still run once
// a frame, however often that happens.
TEST_F(RoutineTest, RestartingInAFreedSlotResumesOncePerFrame) {
    for (int i = 0; i < 3; ++i) {
        // On the first pass the handle is still empty, so stopping an empty handle has to be
        // harmless.
        stopRoutine(*host, host->handle);
        host->handle = startRoutine(*host, host->everyEndOfFrame());
        frame();
    }
    // Three starts and two stops leave one routine. Clearing first makes the next frame's steps
    // countable: a resume left over from a stopped routine would add a second "eof".
    host->steps.clear();
    frame();
    EXPECT_EQ(host->steps, (std::vector<std::string>{"eof"}));
}

TEST_F(RoutineTest, StopThroughHandleAndFromInside) {
    host->handle = startRoutine(*host, host->gameWait(0.1f));
    stopRoutine(*host, host->handle);
    // stopRoutine also empties the handle it was given.
    EXPECT_FALSE(host->handle);
    seconds(0.3);
    EXPECT_EQ(host->steps, (std::vector<std::string>{"begin"}));

    host->steps.clear();
    host->handle = startRoutine(*host, host->stopsItself());
    seconds(0.1);
    // A routine that stops itself still runs on to its next wait, so "b" is recorded, but it is
    // not resumed after that.
    EXPECT_EQ(host->steps, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(engine.service<Routines>().runningCount(), 0u);
}

TEST_F(RoutineTest, DeactivationAndDestructionEndTheHostsRoutines) {
    RoutineHandle h = startRoutine(*host, host->frames(100));
    frame();
    host->object().setActive(false);
    EXPECT_FALSE(isRunning(*host, h)) << "ended at once, not at the next resume";
    // Activating the host again must not revive the routine. If it did, the 12 frames that follow
    // would add more steps to the single one.
    host->object().setActive(true);
    seconds(0.2);
    EXPECT_EQ(host->steps.size(), 1u);

    Host& other = engine.scene().createObject("other").addComponent<Host>();
    startRoutine(other, other.frames(100));
    // After this the reference other must not be used; only the service's count shows that its
    // routine has ended.
    engine.scene().destroy(other.object());
    frame();
    EXPECT_EQ(engine.service<Routines>().runningCount(), 0u);
}

TEST_F(RoutineTest, RoutineHostedByOneBehaviourRunsAnothersMember) {
    Host& truck = engine.scene().createObject("truck").addComponent<Host>();
    startRoutine(truck, host->frames(3)); // the host member, hosted by the truck
    frame();
    EXPECT_EQ(host->steps.size(), 1u);
    // Deactivating the member's owner does not end it; deactivating the host does.
    host->object().setActive(false);
    frame();
    EXPECT_EQ(host->steps.size(), 2u);
    // The routine has one of its three steps left here, so an unchanged count means it was ended,
    // not that it had finished.
    truck.object().setActive(false);
    frame();
    EXPECT_EQ(host->steps.size(), 2u);
}

TEST_F(RoutineTest, AwaitingAChildAndAnotherRoutine) {
    startRoutine(*host, host->parent());
    EXPECT_EQ(host->steps, (std::vector<std::string>{"child"}));
    seconds(0.2);
    EXPECT_EQ(host->steps, (std::vector<std::string>{"child", "child done", "parent done"}));

    // Waits for a routine that belongs to a different behaviour, knowing it only by its handle.
    struct Waiter : Cloneable<Waiter, Behaviour> {
        bool done = false;
        Routine waitFor(RoutineHandle h) {
            co_await WaitRoutine{h};
            done = true;
        }
    };
    Waiter& w = host->object().addComponent<Waiter>();
    RoutineHandle long_ = startRoutine(*host, host->gameWait(0.3f));
    startRoutine(w, w.waitFor(long_));
    // The awaited routine takes 0.3 s: after 0.2 s the waiter is still held, after 0.4 s it has
    // gone on.
    seconds(0.2);
    EXPECT_FALSE(w.done);
    seconds(0.2);
    EXPECT_TRUE(w.done);
}

TEST_F(RoutineTest, DelayedCallsByName) {
    invokeLater(*host, "Ping", 0.5f);
    seconds(0.4);
    EXPECT_EQ(host->calls, 0);
    seconds(0.2);
    EXPECT_EQ(host->calls, 1);
    // One more second shows that the call is made once and does not repeat.
    seconds(1);
    EXPECT_EQ(host->calls, 1);

    // An unknown name is logged, a destroyed target skipped.
    log::setStderrEnabled(false);
    CaptureSink sink;
    invokeLater(*host, "Pong", 0.1f);
    Host& gone = engine.scene().createObject("gone").addComponent<Host>();
    invokeLater(gone, "Ping", 0.1f);
    // The object goes while its call is still pending. That must pass without a log entry, so the
    // one error counted below belongs to "Pong".
    engine.scene().destroy(gone.object());
    seconds(0.2);
    log::setStderrEnabled(true);
    EXPECT_EQ(sink.count(LogLevel::Error), 1);
}

TEST_F(RoutineTest, StartingOnAnInactiveHostDoesNothing) {
    log::setStderrEnabled(false);
    host->object().setActive(false);
    RoutineHandle h = startRoutine(*host, host->gameWait(0.1f));
    log::setStderrEnabled(true);
    // An empty handle comes back and not even the first step has run, or "begin" would be in the
    // list.
    EXPECT_FALSE(h);
    EXPECT_TRUE(host->steps.empty());
}

// ---- exact time ----------------------------------------------------------------

namespace {

// Records when a wait ended, both as a frame number and as precise time. The value -1 means not
// yet, and the loops below run until it changes.
struct Timer : Cloneable<Timer, Behaviour> {
    int endedOnFrame = -1;
    double endedAt = -1;
    void mark() {
        endedOnFrame = engine().time().frameCount;
        endedAt = engine().time().preciseTime;
    }
    Routine game(float s) {
        co_await WaitSeconds{s};
        mark();
    }
    Routine real(float s) {
        co_await WaitRealSeconds{s};
        mark();
    }
    // Each wait starts on the frame where the one before ended, so a small error in each would add
    // up over the chain.
    Routine chain(int count, float s) {
        for (int i = 0; i < count; ++i)
            co_await WaitSeconds{s};
        mark();
    }
};

enum class Timed { GameWait, RealWait, DelayedCall };

// Frames until `start` (a routine or a delayed call, set going between two frames) is done.
int framesUntilDone(int fps, float timeScale, Timed kind, float seconds) {
    // Each measurement gets an engine of its own, so no time or routine carries over from another
    // case.
    Engine engine;
    registry().add<Timer>("ExactTimer").op("Mark", &Timer::mark);
    engine.time().targetFrameRate = fps;
    engine.time().timeScale = timeScale;
    Timer& timer = engine.scene().createObject("timer").addComponent<Timer>();
    // The virtual clock is moved by exactly one frame's time before the frame runs; it is the
    // test, not real time, that drives the engine.
    auto step = [&] {
        engine.virtualClock()->advance(1.0 / fps);
        engine.frame();
    };
    step();
    const int began = engine.time().frameCount;
    if (kind == Timed::GameWait) startRoutine(timer, timer.game(seconds));
    if (kind == Timed::RealWait) startRoutine(timer, timer.real(seconds));
    if (kind == Timed::DelayedCall) invokeLater(timer, "Mark", seconds);
    // The limit turns a wait that does not end into a failure, not a hang. endedOnFrame is then
    // still -1 and the result is negative, which matches no expected count; the longest case needs
    // 360 frames.
    for (int i = 0; i < 1000 && timer.endedOnFrame < 0; ++i)
        step();
    return timer.endedOnFrame - began;
}

} // namespace

// A wait of N frames' worth of time ends on the Nth frame after it began; one that is not a
// whole number of frames ends on the first frame at or after its due time.
TEST(ExactTime, WaitsEndOnTheFrameTheyAreDue) {
    struct Case {
        float seconds;
        int fps;
        int frames;          // at time scale 1, and for real time at any scale
        int halfSpeedFrames; // game time at time scale 0.5
    };
    // A wait of 0.03 s at 50 fps is 1.5 frames and so ends on the 2nd; at half speed it is exactly
    // 3. Even whole counts are delicate: 0.1f is slightly more than 0.1, so a plain comparison
    // after 5 frames of 0.02 s could find it not yet due and end one frame late.
    const Case cases[] = {
        {0.02f, 50, 1, 2},  {0.1f, 50, 5, 10},   {0.2f, 50, 10, 20},   {0.3f, 50, 15, 30},
        {0.5f, 50, 25, 50}, {1.2f, 50, 60, 120}, {3.0f, 50, 150, 300}, {0.1f, 60, 6, 12},
        {0.3f, 60, 18, 36}, {1.2f, 60, 72, 144}, {3.0f, 60, 180, 360}, {0.03f, 50, 2, 3},
        {0.025f, 60, 2, 3}, {0.001f, 50, 1, 1},  {0.31f, 50, 16, 31},
    };
    for (const Case& c : cases) {
        for (float scale : {1.0f, 0.5f}) {
            SCOPED_TRACE(testing::Message()
                         << c.seconds << " s at " << c.fps << " fps, time scale " << scale);
            // Game waits and delayed calls follow the time scale, so at 0.5 they take the longer
            // count, while a real wait keeps c.frames at either scale.
            const int game = scale == 1.0f ? c.frames : c.halfSpeedFrames;
            EXPECT_EQ(framesUntilDone(c.fps, scale, Timed::GameWait, c.seconds), game);
            EXPECT_EQ(framesUntilDone(c.fps, scale, Timed::DelayedCall, c.seconds), game);
            EXPECT_EQ(framesUntilDone(c.fps, scale, Timed::RealWait, c.seconds), c.frames);
        }
    }
}

TEST(ExactTime, ChainedWaitsDoNotDrift) {
    for (int fps : {50, 60}) {
        SCOPED_TRACE(testing::Message() << fps << " fps");
        Engine engine;
        engine.time().targetFrameRate = fps;
        Timer& timer = engine.scene().createObject("timer").addComponent<Timer>();
        // 50 waits of 0.2 s are 10 s, or 500 frames at 50 fps. One frame lost per wait would make
        // it 550. The float 0.2f is also about 3e-9 above 0.2, which over 50 waits adds up to
        // about 1.5e-7 s, enough to miss the due frame if it were carried along.
        startRoutine(timer, timer.chain(50, 0.2f));
        int frames = 0;
        // Gives up at twice the expected number of frames, so a chain that stalls fails the count
        // below.
        while (timer.endedOnFrame < 0 && frames < 2 * 10 * fps) {
            engine.virtualClock()->advance(1.0 / fps);
            engine.frame();
            ++frames;
        }
        EXPECT_EQ(frames, 10 * fps);
        EXPECT_NEAR(timer.endedAt, 10.0, 1e-9);
    }
}
