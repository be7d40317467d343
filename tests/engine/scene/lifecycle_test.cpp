/*
 * Checks which notifications a behaviour receives, and in what order, from waking to destruction.
 * A recording behaviour appends each notification to a journal, which the fixture points at its
 * own log for the length of one test. The tests build objects, advance time with frame(), and
 * compare the whole log or a filtered part of it, often clearing it first so that a comparison
 * covers one phase only. Later tests use behaviours that override just some frame notifications,
 * to check which per-frame walks a component joins and what happens when the scene changes in the
 * middle of a walk.
 */
#include <gtest/gtest.h>

#include <functional>
#include <utility>

#include "engine/core/log.h"
#include "engine/scene/engine.h"
#include "tests/engine/engine_fixture.h"

using namespace eng;

namespace {

// Global because addComponent<T>() takes no arguments here, so a behaviour cannot be handed the
// log when it is built. Null means nothing is recorded.
std::vector<std::string>* journal = nullptr;

// Writes every notification it gets as "<name>.<notification>".
class Recorder : public Cloneable<Recorder, Behaviour> {
public:
    std::string id;
    void note(const char* what) {
        // add() sets the id only after addComponent has returned, so anything notified inside that
        // call is written with an empty name, such as ".awake". Tests that add to a live object
        // clear the log or filter it before comparing.
        if (journal) journal->push_back(id + "." + what);
    }
    void awake() override { note("awake"); }
    void onEnable() override { note("enable"); }
    void start() override { note("start"); }
    void update() override { note("update"); }
    void fixedUpdate() override { note("fixed"); }
    void lateUpdate() override { note("late"); }
    void onDisable() override { note("disable"); }
    void onDestroy() override { note("destroy"); }
};

// Leaves a marker on its object when it is disabled and when it is destroyed.
class Marker : public Cloneable<Marker, Behaviour> {};
class LeavesMarkers : public Cloneable<LeavesMarkers, Behaviour> {
public:
    // This grows the component list of the same object whose components are being notified, which
    // is the situation the test using this class needs.
    void onDisable() override { object().addComponent<Marker>(); }
    void onDestroy() override { object().addComponent<Marker>(); }
};

struct LifecycleTest : ::test::EngineTest {
    std::vector<std::string> log;
    void SetUp() override { journal = &log; }
    // The log is a member of the derived fixture and dies before the base part does. Clearing the
    // pointer here keeps notifications sent during the base's destruction from writing to a dead
    // vector.
    void TearDown() override { journal = nullptr; }
    Recorder& add(Object& o, std::string id) {
        auto& r = o.addComponent<Recorder>();
        r.id = std::move(id);
        return r;
    }
    // The number of physics steps depends on how much time a frame covers, so tests that compare
    // an exact sequence of the other notifications drop the fixed ones.
    std::vector<std::string> withoutPhysics() const {
        std::vector<std::string> out;
        for (auto& e : log)
            if (e.find(".fixed") == std::string::npos) out.push_back(e);
        return out;
    }
    // Matches at the end of the entry, and callers include the dot. For "c1.update" and ".update"
    // the comparison starts at 9 - 7 = 2. The size test comes first because the subtraction is
    // unsigned and would wrap for an entry shorter than the suffix.
    std::vector<std::string> only(const std::string& suffix) const {
        std::vector<std::string> out;
        for (auto& e : log)
            if (e.size() >= suffix.size() && e.compare(e.size() - suffix.size(), suffix.size(), suffix) == 0)
                out.push_back(e);
        return out;
    }
};

} // namespace

TEST_F(LifecycleTest, SceneLoadCreatesAndEnablesObjectByObjectThenStartsAll) {
    engine.registerScene(1, "game", [&](Scene& s) -> std::optional<std::string> {
        Object& a = s.createObject("a");
        add(a, "a1");
        add(a, "a2");
        Object& b = s.createObject("b", &a.transform());
        add(b, "b1");
        Object& c = s.createObject("c");
        add(c, "c1");
        EXPECT_TRUE(log.empty()) << "nothing is notified while the scene is being built";
        return std::nullopt;
    });
    // The returned optional holds an error message, so an empty one means that the load succeeded.
    ASSERT_FALSE(engine.loadSceneNow(1));
    // Each component is woken and enabled before the next one is woken, and the child "b" comes
    // between its parent and the next root. No start appears yet, because starts wait for the
    // first frame.
    EXPECT_EQ(log, (std::vector<std::string>{"a1.awake", "a1.enable", "a2.awake", "a2.enable", "b1.awake",
                                             "b1.enable", "c1.awake", "c1.enable"}));
    log.clear();
    frame();
    // Starts come before any frame notification.
    std::vector<std::string> head(log.begin(), log.begin() + 4);
    EXPECT_EQ(head, (std::vector<std::string>{"a1.start", "a2.start", "b1.start", "c1.start"}));
    EXPECT_EQ(only(".update").size(), 4u);
    EXPECT_EQ(only(".late").size(), 4u);
}

TEST_F(LifecycleTest, ObjectActivatedLaterIsCreatedEnabledAndStartedBeforeItsFirstFrame) {
    Object& o = engine.scene().createObject("late");
    // Switched off before the component is added, so the component misses its awake as well as its
    // enable until the object is activated.
    o.setActive(false);
    add(o, "x");
    frame();
    EXPECT_TRUE(log.empty());
    o.setActive(true);
    // Both are notified inside setActive itself, without waiting for a frame; only the start is
    // left to the next one.
    EXPECT_EQ(log, (std::vector<std::string>{"x.awake", "x.enable"}));
    log.clear();
    frame();
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(log[0], "x.start");
    EXPECT_EQ(only(".update").size(), 1u);
}

TEST_F(LifecycleTest, DisabledBehaviourGetsNoFrameOrPhysicsNotifications) {
    Object& o = engine.scene().createObject("o");
    Recorder& r = add(o, "r");
    r.setEnabled(false);
    // Drops what adding and disabling the behaviour wrote, so the next check sees the frame alone.
    log.clear();
    frame(0.1); // five physics steps owed
    EXPECT_TRUE(log.empty()) << ::testing::PrintToString(log);
    r.setEnabled(true);
    // At five steps per 0.1 seconds a step is 0.02 seconds, so this frame owes exactly one. The
    // five steps that passed while the behaviour was disabled are not made up for, and its start,
    // held back until now, comes once.
    frame(0.02);
    EXPECT_EQ(only(".start").size(), 1u);
    EXPECT_EQ(only(".fixed").size(), 1u);
    EXPECT_EQ(only(".update").size(), 1u);
}

TEST_F(LifecycleTest, PhysicsStepsFollowScaledTime) {
    Object& o = engine.scene().createObject("o");
    add(o, "r");
    frame(0.1);
    EXPECT_EQ(only(".fixed").size(), 5u);
    log.clear();
    // A scale of zero turns 0.1 real seconds into 0 game seconds, so no physics step falls due.
    // The update does not depend on elapsed time and still comes once.
    engine.time().timeScale = 0;
    frame(0.1);
    EXPECT_EQ(only(".fixed").size(), 0u);
    EXPECT_EQ(only(".update").size(), 1u);
}

TEST_F(LifecycleTest, DeactivatingParentDisablesChildrenAndReactivationEnablesWithoutNewStart) {
    Object& p = engine.scene().createObject("p");
    Object& c = engine.scene().createObject("c", &p.transform());
    add(c, "c");
    // Lets the start happen before the log is cleared, so that a second start after reactivation
    // would show up below.
    frame();
    log.clear();
    p.setActive(false);
    // The child's own switch is untouched; only the combined state, which takes in its parents,
    // has changed.
    EXPECT_FALSE(c.activeInHierarchy());
    EXPECT_TRUE(c.activeSelf());
    EXPECT_EQ(log, (std::vector<std::string>{"c.disable"}));
    p.setActive(true);
    frame();
    // The log was not cleared after the deactivation, so the disable still leads the list. There
    // is no "c.start" between the enable and the update.
    EXPECT_EQ(withoutPhysics(), (std::vector<std::string>{"c.disable", "c.enable", "c.update", "c.late"}));
}

TEST_F(LifecycleTest, DestroyHappensAtEndOfFrameAndEmptiesHandles) {
    Object& p = engine.scene().createObject("p");
    Object& c = engine.scene().createObject("c", &p.transform());
    Recorder& r = add(c, "c");
    Ref<Object> pref(p), cref(c);
    Ref<Recorder> rref(r);
    frame();
    log.clear();
    // Only requests the destruction. The child still gets its update and late update in the coming
    // frame, and is disabled and then destroyed after them.
    engine.scene().destroy(p);
    EXPECT_TRUE(pref) << "still there until the frame ends";
    frame();
    EXPECT_FALSE(pref);
    EXPECT_FALSE(cref) << "children go with their parent";
    EXPECT_FALSE(rref);
    EXPECT_EQ(withoutPhysics(), (std::vector<std::string>{"c.update", "c.late", "c.disable", "c.destroy"}));
    // Using an emptied handle throws instead of reaching the component that is gone.
    EXPECT_THROW(rref->note("x"), EmptyRefError);
}

TEST_F(LifecycleTest, DestroyAfterDelayUsesGameTime) {
    Object& o = engine.scene().createObject("o");
    Ref<Object> ref(o);
    engine.scene().destroy(o, 0.5f);
    // 25 frames of 0.016 seconds make 0.40 seconds, short of the 0.5 delay. The ten further frames
    // below bring it to 0.56, past the delay.
    for (int i = 0; i < 25; ++i)
        frame(0.016);
    EXPECT_TRUE(ref);
    for (int i = 0; i < 10; ++i)
        frame(0.016);
    EXPECT_FALSE(ref);
}

TEST_F(LifecycleTest, FaultInOneBehaviourIsLoggedAndOthersRun) {
    struct Faulty : Cloneable<Faulty, Behaviour> {
        Ref<Object> missing;
        // The handle is never set, so the arrow throws on the first update.
        void update() override { missing->setActive(false); }
    };
    log::setStderrEnabled(false);
    CaptureSink sink;
    // The faulty object is created first, so its update throws before the good one has had its
    // turn.
    engine.scene().createObject("bad").addComponent<Faulty>();
    add(engine.scene().createObject("good"), "good");
    frame();
    log::setStderrEnabled(true);
    EXPECT_EQ(sink.count(LogLevel::Error), 1);
    EXPECT_EQ(only(".update").size(), 1u);
}

TEST_F(LifecycleTest, LoadingByIndexReplacesSceneButKeepsSurvivors) {
    // The builder only registers here; it runs when index 0 is loaded, and the empty optional it
    // returns reports success.
    engine.registerScene(0, "start", [&](Scene& s) -> std::optional<std::string> {
        Object& keep = s.createObject("keeper");
        keep.setKeepOnLoad(true);
        add(s.createObject("splash"), "splash");
        return std::nullopt;
    });
    engine.registerScene(1, "game", [&](Scene& s) -> std::optional<std::string> {
        add(s.createObject("truck"), "truck");
        return std::nullopt;
    });
    ASSERT_FALSE(engine.loadSceneNow(0));
    frame();
    // Unlike loadSceneNow, this only queues the change, so the old scene is still the active one
    // on the next line.
    engine.loadScene(1);
    EXPECT_EQ(engine.activeSceneIndex(), 0) << "a load waits for the end of the frame";
    frame();
    EXPECT_EQ(engine.activeSceneIndex(), 1);
    EXPECT_EQ(engine.activeSceneName(), "game");
    EXPECT_NE(engine.scene().find("keeper"), nullptr);
    EXPECT_EQ(engine.scene().find("splash"), nullptr);
    EXPECT_NE(engine.scene().find("truck"), nullptr);
}

TEST_F(LifecycleTest, FailedLoadLeavesNothingHalfBuilt) {
    engine.registerScene(2, "broken", [&](Scene& s) -> std::optional<std::string> {
        add(s.createObject("half"), "half");
        // Returning a message marks the load as failed after an object has already been created.
        // The load must hand back this same text and remove that object.
        return std::string("broken.json: objects/half: unknown field 'speeed'");
    });
    auto err = engine.loadSceneNow(2);
    ASSERT_TRUE(err);
    EXPECT_EQ(*err, "broken.json: objects/half: unknown field 'speeed'");
    EXPECT_EQ(engine.scene().objectCount(), 0u);
    // Notifications are held back while a scene is built, so the discarded component hears neither
    // an awake nor a destroy.
    EXPECT_TRUE(log.empty());
    // No scene is registered under 9; the error has to name the index that was asked for.
    auto missing = engine.loadSceneNow(9);
    ASSERT_TRUE(missing);
    EXPECT_NE(missing->find("9"), std::string::npos);
}

TEST_F(LifecycleTest, FindAllSeesOnlyActiveObjects) {
    Object& a = engine.scene().createObject("a");
    add(a, "a");
    Object& b = engine.scene().createObject("b");
    add(b, "b");
    b.setActive(false);
    auto found = engine.scene().findAll<Recorder>();
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0]->id, "a");
}

TEST_F(LifecycleTest, ComponentsAddedWhileTheirObjectIsSwitchedOffOrDestroyedAreSafe) {
    Object& o = engine.scene().createObject("o");
    o.addComponent<LeavesMarkers>();
    add(o, "after");
    // LeavesMarkers was added first, so its new marker appears while "after" still waits for its
    // own disable. That disable must come exactly once.
    o.setActive(false);
    EXPECT_EQ(o.getComponents<Marker>().size(), 1u);
    EXPECT_EQ(only(".disable"), std::vector<std::string>{"after.disable"});
    // Switched on again so that the destruction has to disable it first. Both hooks then add a
    // marker to an object on its way out.
    o.setActive(true);
    Ref<Object> ref(o);
    engine.scene().destroy(o);
    frame();
    EXPECT_FALSE(ref);
    EXPECT_EQ(only(".destroy"), std::vector<std::string>{"after.destroy"});
}

namespace {
// Types that override some of the frame notifications, one of them out of sight.
struct UpdatesOnly : Cloneable<UpdatesOnly, Behaviour> {
    void update() override {}
};
struct Quiet : Cloneable<Quiet, Behaviour> {};
class HiddenLate : public Cloneable<HiddenLate, Behaviour> {
    void lateUpdate() override {}
};
struct UpdatesLater : Cloneable<UpdatesLater, UpdatesOnly> {};
struct Steps : Cloneable<Steps, UpdatesOnly> {
    void fixedUpdate() override {}
};

// Gives each walk its own bit by its position in the enum: position 2 gives 1 << 2 = 4. The result
// is one byte, so positions must stay below 8.
constexpr std::uint8_t bit(FrameWalk w) {
    return std::uint8_t(1u << static_cast<int>(w));
}
static_assert(detail::walksOf<Quiet>() == 0);
static_assert(detail::walksOf<UpdatesOnly>() == bit(FrameWalk::Update));
static_assert(detail::walksOf<HiddenLate>() == bit(FrameWalk::LateUpdate), "a private override counts");
static_assert(detail::walksOf<UpdatesLater>() == bit(FrameWalk::Update), "an inherited override counts");
// The update comes from the base class and the fixed update from the class itself, so the mask
// must hold both bits.
static_assert(detail::walksOf<Steps>() == (bit(FrameWalk::Update) | bit(FrameWalk::FixedUpdate)));

// Changes the scene from inside its update; the test says what.
struct Meddler : Cloneable<Meddler, Behaviour> {
    std::function<void()> act;
    void update() override {
        // The action is taken out before it is called, so it runs in one update only, and it may
        // set a new action without overwriting itself while it runs.
        if (act) std::exchange(act, nullptr)();
    }
};

// Only its update is overridden: it joins the update walk and no other.
struct UpdateNoter : Cloneable<UpdateNoter, Behaviour> {
    std::string id;
    void update() override {
        if (journal) journal->push_back(id + ".update");
    }
};
} // namespace

TEST_F(LifecycleTest, EachWalkKeepsEnableOrderAmongTheComponentsThatJoinIt) {
    Object& a = engine.scene().createObject("a");
    add(a, "a1");
    a.addComponent<Quiet>();
    a.addComponent<UpdateNoter>().id = "a2";
    Object& b = engine.scene().createObject("b");
    b.addComponent<UpdateNoter>().id = "b1";
    Recorder& b2 = add(b, "b2");
    // Gets the starts out of the way, so the next frame logs only walks.
    frame(0.02);
    log.clear();
    // Switched off and on again: it goes to the end of every walk it joins.
    b2.setEnabled(false);
    b2.setEnabled(true);
    Recorder& a1 = *a.getComponent<Recorder>();
    a1.setEnabled(false);
    a1.setEnabled(true);
    frame(0.02);
    // Enabled in the order a1, a2, b1, b2, then b2 and a1 rejoin in that order. The update walk
    // becomes a2, b1, b2, a1, while the fixed and late walks, which only the two recorders join,
    // become b2, a1.
    EXPECT_EQ(log, (std::vector<std::string>{"b2.disable", "b2.enable", "a1.disable", "a1.enable", "b2.fixed",
                                             "a1.fixed", "a2.update", "b1.update", "b2.update", "a1.update",
                                             "b2.late", "a1.late"}));
}

TEST_F(LifecycleTest, ComponentsChangedDuringAWalkAreNeitherSkippedNorRepeated) {
    Object& o = engine.scene().createObject("o");
    Meddler& m = o.addComponent<Meddler>();
    Recorder& later = add(o, "later");   // after the meddler in the walk
    Recorder& paused = add(o, "paused"); // started, then switched off
    Recorder& doomed = add(o, "doomed"); // destroyed during the walk
    frame();
    paused.setEnabled(false);
    log.clear();
    Recorder* added = nullptr;
    // Captures locals by reference, which holds because it runs inside the next frame() call,
    // while they are all still in scope.
    m.act = [&] {
        later.setEnabled(false);        // later in this walk: skipped now
        paused.setEnabled(true);        // started before: joins the end of this walk
        engine.scene().destroy(doomed); // goes at the end of the frame: still updated now
        added = &add(o, "added");       // not started yet: first update next frame
    };
    frame();
    EXPECT_EQ(only(".update"), (std::vector<std::string>{"doomed.update", "paused.update"}));
    EXPECT_EQ(only(".destroy"), std::vector<std::string>{"doomed.destroy"});
    log.clear();
    later.setEnabled(true);
    frame();
    // The component re-enabled last comes last: "paused" rejoined during the walk, "added"
    // followed when it was started, and "later" was switched on only after that frame.
    EXPECT_EQ(only(".update"), (std::vector<std::string>{"paused.update", "added.update", "later.update"}));
    ASSERT_TRUE(added);
    EXPECT_EQ(only(".start"), std::vector<std::string>{"added.start"}) << "started before its first update";
    // The meddler, "later", "paused" and "added" remain; "doomed" has left the count.
    EXPECT_EQ(engine.scene().liveComponentCount(), 4u);
}
