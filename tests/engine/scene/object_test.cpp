/*
 * Checks the object tree and the things that depend on it: world and local poses, copies of whole
 * subtrees, handles that empty themselves, destruction, and searches across the scene. Each test
 * builds its own engine, so no state passes between tests. Destruction is requested first and
 * carried out later, by a frame, by processDestroys or by loading a scene, and the assertions are
 * placed around that moment. Several tests change the tree from inside a walk or a destroy
 * notification to pin down what the running operation may still see.
 */
#include <gtest/gtest.h>

#include <functional>

#include "engine/core/log.h"
#include "engine/scene/engine.h"
#include "engine/scene/ref_list.h"
#include "tests/engine/expect_vec.h"

using namespace eng;
using test::expectVec;

namespace {
// Has handles to objects and to a component, alone and in a vector, so that one copy exercises
// every form of remapping tested here. The plain value shows that ordinary fields are copied
// along.
struct Holder : Cloneable<Holder, Behaviour> {
    Ref<Object> self, child, outside;
    Ref<Holder> sibling;
    std::vector<Ref<Object>> list;
    int value = 0;
};
} // namespace

TEST(Transform, WorldAndLocalFollowTheParent) {
    Engine engine;
    Object& p = engine.scene().createObject("p");
    p.transform().setPosition({10, 0, 0});
    p.transform().setEulerAngles({0, 90, 0});
    p.transform().setLocalScale({2, 2, 2});
    Object& c = engine.scene().createObject("c", &p.transform());
    c.transform().setLocalPosition({0, 0, 1});
    // The local point (0, 0, 1) is scaled to (0, 0, 2), turned by 90 degrees about y to (2, 0, 0),
    // and moved by the parent's position to (12, 0, 0).
    expectVec(c.transform().position(), {12, 0, 0});
    expectVec(c.transform().forward(), {1, 0, 0});
    c.transform().setPosition({10, 0, -4});
    // The way back: the world offset from the parent is (0, 0, -4), undoing the turn gives (4, 0,
    // 0), and dividing by the scale of 2 gives (2, 0, 0).
    expectVec(c.transform().localPosition(), {2, 0, 0});
    p.transform().setPosition({0, 0, 0});
    expectVec(c.transform().position(), {0, 0, -4}); // children move with a moved parent
}

TEST(Transform, ReparentingKeepsWorldPoseOrLocalValues) {
    Engine engine;
    Object& a = engine.scene().createObject("a");
    a.transform().setPosition({5, 1, 0});
    a.transform().setEulerAngles({0, 45, 0});
    a.transform().setLocalScale({2, 1, 1});
    Object& b = engine.scene().createObject("b");
    b.transform().setPosition({1, 2, 3});
    b.transform().setEulerAngles({10, 20, 30});

    // Without a second argument the world pose is kept, so the local values must be recomputed
    // against a parent that is moved, turned and unevenly scaled.
    b.transform().setParent(&a.transform());
    expectVec(b.transform().position(), {1, 2, 3});
    // Compares the angle between the two rotations, because different Euler triples can describe
    // the same rotation.
    EXPECT_LT(angleBetween(b.transform().rotation(), fromEuler({10, 20, 30})), 0.01f);
    EXPECT_EQ(a.transform().childCount(), 1);

    Object& d = engine.scene().createObject("d");
    d.transform().setLocalPosition({0, 0, 1});
    // With false the local values stay and the world pose changes: (0, 0, 1) turned by 45 degrees
    // and moved by (5, 1, 0) ends near (5.71, 1, 0.71).
    d.transform().setParent(&a.transform(), false);
    expectVec(d.transform().localPosition(), {0, 0, 1});
    EXPECT_FALSE(approxEqual(d.transform().position(), {0, 0, 1}));

    // Back to the root keeps the world pose too, and cycles are refused.
    b.transform().setParent(nullptr);
    expectVec(b.transform().position(), {1, 2, 3});
    // d is already a child of a, so this would close a loop. The call leaves a where it was, at
    // the root.
    a.transform().setParent(&d.transform());
    EXPECT_EQ(a.transform().parent(), nullptr);
}

TEST(Transform, ReparentingUnderAnInactiveParentDeactivates) {
    Engine engine;
    Object& off = engine.scene().createObject("off");
    off.setActive(false);
    Object& o = engine.scene().createObject("o");
    EXPECT_TRUE(o.activeInHierarchy());
    // The object's own switch is never touched here. Whether it is active follows from its new
    // parent, and it recovers once it is back at the root.
    o.transform().setParent(&off.transform());
    EXPECT_FALSE(o.activeInHierarchy());
    o.transform().setParent(nullptr);
    EXPECT_TRUE(o.activeInHierarchy());
}

TEST(Transform, FindByPath) {
    Engine engine;
    Object& root = engine.scene().createObject("truck");
    Object& body = engine.scene().createObject("body", &root.transform());
    Object& anchor = engine.scene().createObject("anchor", &body.transform());
    // The path starts below the transform that is searched, so "truck" is not part of it. A path
    // that leads nowhere gives null.
    EXPECT_EQ(root.transform().find("body/anchor"), &anchor.transform());
    EXPECT_EQ(root.transform().find("body/none"), nullptr);
}

TEST(Clone, CopiesTreeAndRemapsInternalHandles) {
    Engine engine;
    Scene& s = engine.scene();
    Object& outside = s.createObject("outside");
    Object& tmpl = s.createTemplate("car");
    // Created under a template, so it belongs to the template and stays out of the live scene as
    // well.
    Object& wheel = s.createObject("wheel", &tmpl.transform());
    wheel.transform().setLocalPosition({1, 0, 0});
    Holder& h = tmpl.addComponent<Holder>();
    Holder& hw = wheel.addComponent<Holder>();
    h.self = tmpl;
    h.child = wheel;
    h.outside = outside;
    h.sibling = hw;
    // One entry points into the copied tree and one outside it, so the vector has to be remapped
    // entry by entry.
    h.list = {Ref<Object>(wheel), Ref<Object>(outside)};
    h.value = 7;
    EXPECT_FALSE(tmpl.activeInHierarchy());
    EXPECT_TRUE(s.findAll<Holder>().empty()) << "templates are not part of the live scene";

    Object& copy = s.instantiate(tmpl, Vec3{0, 0, 5}, kIdentity);
    Holder* ch = copy.getComponent<Holder>();
    ASSERT_NE(ch, nullptr);
    // The copied wheel can only be reached through the copy's own tree, which makes it independent
    // of the handles being checked.
    Object* copyWheel = &copy.transform().child(0).object();
    EXPECT_EQ(ch->self.get(), &copy);
    EXPECT_EQ(ch->child.get(), copyWheel);
    EXPECT_EQ(ch->outside.get(), &outside) << "handles pointing outside stay";
    EXPECT_EQ(ch->sibling.get(), copyWheel->getComponent<Holder>());
    EXPECT_EQ(ch->list[0].get(), copyWheel);
    EXPECT_EQ(ch->list[1].get(), &outside);
    EXPECT_EQ(ch->value, 7);
    EXPECT_EQ(h.child.get(), &wheel) << "the template is untouched";
    // The copy's root is at (0, 0, 5) and the wheel keeps its local (1, 0, 0), which gives (1, 0,
    // 5).
    expectVec(copyWheel->transform().position(), {1, 0, 5});
    EXPECT_TRUE(copy.activeInHierarchy());
    // The copy's root and its wheel; the two holders in the template are not counted.
    EXPECT_EQ(s.findAll<Holder>().size(), 2u);

    // Copies of copies remap against the new original.
    Object& again = s.instantiate(copy);
    EXPECT_EQ(again.getComponent<Holder>()->self.get(), &again);
}

TEST(Clone, ACopyPlacedInsideATemplateIsPartOfIt) {
    Engine engine;
    Scene& s = engine.scene();
    Object& car = s.createTemplate("car");
    Object& wheel = s.createTemplate("wheel");
    wheel.addComponent<Holder>();
    // Covers both forms of instantiate, with a pose and without, since each has to recognise that
    // the parent is a template.
    for (bool placed : {false, true}) {
        Object& copy = placed ? s.instantiate(wheel, Vec3{1, 0, 0}, kIdentity, &car.transform())
                              : s.instantiate(wheel, &car.transform());
        EXPECT_TRUE(copy.isTemplate()) << (placed ? "placed" : "not placed");
        EXPECT_FALSE(copy.activeInHierarchy());
    }
    // The search below an object does reach into a template, while the scene-wide one on the next
    // line does not.
    EXPECT_EQ(car.getComponentsInChildren<Holder>().size(), 2u);
    EXPECT_TRUE(s.findAll<Holder>().empty());
}

namespace {
struct Uncopyable : Cloneable<Uncopyable, Behaviour> {
    // Declaring the copy constructor below removes the implicit default one, which addComponent
    // still needs.
    Uncopyable() = default;
    Uncopyable(const Uncopyable&) : Cloneable() { throw std::runtime_error("cannot be copied"); }
};
} // namespace

TEST(Clone, ACopyThatFailsLeavesNothingBehind) {
    Engine engine;
    Scene& s = engine.scene();
    Object& car = s.createTemplate("car");
    // Put before the part that cannot be copied, so that the failure can come when some of the
    // copy already exists.
    s.createObject("wheel", &car.transform()).addComponent<Holder>();
    s.createObject("engine", &car.transform()).addComponent<Uncopyable>();
    // Taken before the attempt, so the checks below hold whatever the template itself adds to
    // these counts.
    const std::size_t objects = s.objectCount(), roots = s.roots().size();
    EXPECT_THROW(s.instantiate(car), std::runtime_error);
    EXPECT_EQ(s.objectCount(), objects);
    EXPECT_EQ(s.roots().size(), roots);
    EXPECT_TRUE(s.findAll<Holder>().empty());
}

TEST(Ref, EmptiesOnDestroyAndSlotReuseDoesNotRevive) {
    Engine engine;
    Object& a = engine.scene().createObject("a");
    Ref<Object> ra(a);
    Holder& h = a.addComponent<Holder>();
    Ref<Component> rc(h);
    // Narrows the general handle back to the concrete type; the result has to be set because the
    // component really is a Holder.
    Ref<Holder> rh = rc.as<Holder>();
    EXPECT_TRUE(rh);
    engine.scene().destroy(a);
    engine.frame();
    EXPECT_FALSE(ra);
    EXPECT_FALSE(rc);
    // Creates enough new objects to give the freed slot a chance to be used again.
    for (int i = 0; i < 10; ++i)
        engine.scene().createObject("n" + std::to_string(i));
    EXPECT_FALSE(ra) << "a reused slot has a new generation";
    EXPECT_TRUE(ra == Ref<Object>()) << "an emptied handle equals an unset one";
}

TEST(Ref, DestroyingOnlyAComponent) {
    Engine engine;
    Object& a = engine.scene().createObject("a");
    Holder& h = a.addComponent<Holder>();
    Ref<Holder> rh(h);
    // Takes only the component away; its object has to survive the frame.
    engine.scene().destroy(h);
    engine.frame();
    EXPECT_FALSE(rh);
    EXPECT_EQ(a.getComponent<Holder>(), nullptr);
    EXPECT_TRUE(Ref<Object>(a));
}

TEST(RefList, MembersLeavingOrJoiningDuringAWalkAreNeitherSkippedNorRepeated) {
    Engine engine;
    Object& o = engine.scene().createObject("o");
    Holder& a = o.addComponent<Holder>();
    Holder& b = o.addComponent<Holder>();
    Holder& c = o.addComponent<Holder>();
    Holder& late = o.addComponent<Holder>();
    RefList<Holder> list;
    // a is offered twice to check that a second add changes nothing.
    for (Holder* h : {&a, &b, &c, &a})
        list.add(*h);
    EXPECT_EQ(list.size(), 3u) << "added once";

    std::vector<Holder*> seen;
    // On its first visit the callback removes the member being visited and the next one, and
    // appends another. The walk must then go to c without a gap, never reach b, and still visit
    // the newcomer.
    list.forEach([&](Holder& h) {
        seen.push_back(&h);
        if (&h == &a) {
            list.remove(a);
            list.remove(b);
            list.add(late);
        }
    });
    EXPECT_EQ(seen, (std::vector<Holder*>{&a, &c, &late}));
    EXPECT_EQ(list.size(), 2u);

    engine.scene().destroy(c);
    engine.frame();
    EXPECT_EQ(list.size(), 1u) << "a destroyed member drops out";
    // The predicate accepts anything, so find returns the first member left, which shows that
    // neither a nor c is still there.
    EXPECT_EQ(list.find([](const Holder&) { return true; }), &late);
}

namespace {
std::vector<std::string> names(const std::vector<Transform*>& list) {
    std::vector<std::string> out;
    for (Transform* t : list)
        out.push_back(t->object().name());
    return out;
}

// Reports the siblings it sees while it is being destroyed.
struct SiblingWatcher : Cloneable<SiblingWatcher, Behaviour> {
    std::vector<std::string>* seen = nullptr;
    // Reads the parent's list in the middle of the destruction, when siblings that went earlier
    // must be gone and later ones still present.
    void onDestroy() override { *seen = names(transform().parent()->children()); }
};
} // namespace

TEST(Destroy, SurvivorsKeepTheirOrderAndNoOneSeesADestroyedSibling) {
    Engine engine;
    Scene& scene = engine.scene();
    Object& stack = scene.createObject("stack");
    std::vector<Object*> items;
    for (int i = 0; i < 8; ++i)
        items.push_back(&scene.createObject(std::to_string(i), &stack.transform()));
    std::vector<std::string> seenByFive;
    items[5]->addComponent<SiblingWatcher>().seen = &seenByFive;
    for (int i : {1, 2, 3, 5, 7})
        scene.destroy(*items[i]);
    engine.frame();
    // Objects go one at a time in the order requested. When 5 is notified, 1, 2 and 3 have left
    // the list, while 5 itself and 7 are still in it.
    EXPECT_EQ(seenByFive, (std::vector<std::string>{"0", "4", "5", "6", "7"})) << "1-3 went first";
    EXPECT_EQ(names(stack.transform().children()), (std::vector<std::string>{"0", "4", "6"}));
    // The stored index has to follow the closed gaps: item 6 moves from position 6 to position 2.
    EXPECT_EQ(items[6]->transform().siblingIndex(), 2);
    scene.createObject("8", &stack.transform());
    items[0]->transform().setSiblingIndex(2);
    // The index counts positions after the move: from 0, 4, 6, 8, taking out 0 and putting it at
    // position 2 gives 4, 6, 0, 8.
    EXPECT_EQ(names(stack.transform().children()), (std::vector<std::string>{"4", "6", "0", "8"}));
    // The stack and its four children.
    EXPECT_EQ(scene.objectCount(), 5u);

    // Roots likewise.
    std::vector<Object*> roots;
    for (const char* n : {"a", "b", "c"})
        roots.push_back(&scene.createObject(n));
    scene.destroy(*roots[1]);
    engine.frame();
    EXPECT_EQ(names(scene.roots()), (std::vector<std::string>{"stack", "a", "c"}));
}

TEST(Destroy, NothingHangsOnADestroyedParent) {
    CaptureSink logs;
    log::setStderrEnabled(false);
    Engine engine;
    Scene& scene = engine.scene();
    Object& doomed = scene.createObject("doomed");
    Object& kept = scene.createObject("kept");
    Object& tmpl = scene.createTemplate("coin");
    Ref<Object> late, copy;
    // While it is destroyed, its behaviour tries to hang objects on it.
    struct Spawner : Cloneable<Spawner, Behaviour> {
        Object* kept = nullptr;
        Object* tmpl = nullptr;
        Ref<Object>* late = nullptr;
        Ref<Object>* copy = nullptr;
        void onDestroy() override {
            *late = Ref<Object>(scene().createObject("late", &transform()));
            *copy = Ref<Object>(scene().instantiate(*tmpl, &transform()));
            // Tries both directions: first a living object under the dying one, then the dying one
            // under the living one. Both must leave the parents as they were.
            kept->transform().setParent(&transform());
            transform().setParent(&kept->transform());
        }
    };
    Spawner& s = doomed.addComponent<Spawner>();
    s.kept = &kept;
    s.tmpl = &tmpl;
    s.late = &late;
    s.copy = &copy;
    scene.destroy(doomed);
    engine.frame();
    log::setStderrEnabled(true);
    // Both objects were still created, only without the parent asked for. The handles must be set
    // before the arrows below are used, since an empty one would throw.
    ASSERT_TRUE(late && copy);
    EXPECT_EQ(late->transform().parent(), nullptr);
    EXPECT_EQ(copy->transform().parent(), nullptr);
    EXPECT_EQ(kept.transform().parent(), nullptr);
    EXPECT_EQ(kept.transform().childCount(), 0);
    // One error for each of the four refused attempts in onDestroy.
    EXPECT_EQ(logs.count(LogLevel::Error), 4);
}

TEST(Destroy, UnloadingABigSceneDestroysEveryObjectOnce) {
    Engine engine;
    int destroyed = 0;
    struct Counter : Cloneable<Counter, Behaviour> {
        int* count = nullptr;
        void onDestroy() override { ++*count; }
    };
    engine.registerScene(0, "empty", [](Scene&) -> std::optional<std::string> { return std::nullopt; });
    engine.registerScene(1, "town", [&](Scene& s) -> std::optional<std::string> {
        Object& keeper = s.createObject("keeper");
        keeper.setKeepOnLoad(true);
        // Each round makes a root and a child, both counted, so 3000 rounds and the keeper make
        // 6001 objects.
        for (int i = 0; i < 3000; ++i) {
            Object& o = s.createObject("root");
            o.addComponent<Counter>().count = &destroyed;
            Object& c = s.createObject("child", &o.transform());
            c.addComponent<Counter>().count = &destroyed;
        }
        return std::nullopt;
    });
    ASSERT_FALSE(engine.loadSceneNow(1));
    engine.frame();
    EXPECT_EQ(engine.scene().objectCount(), 6001u);
    ASSERT_FALSE(engine.loadSceneNow(0));
    // Already complete when loadSceneNow returns, with no frame in between. A child destroyed once
    // with its parent and again by itself would push the count past 6000.
    EXPECT_EQ(destroyed, 6000);
    EXPECT_EQ(names(engine.scene().roots()), std::vector<std::string>{"keeper"});
    EXPECT_EQ(engine.scene().objectCount(), 1u);
    EXPECT_EQ(engine.scene().liveComponentCount(), 0u);
}

namespace {
struct Tagged final : Cloneable<Tagged, Behaviour> {
    int value = 0;
};
} // namespace

// findAll keeps its answer between calls; every change of what it would find must show.
TEST(Scene, FindAllSeesEveryChangeOfTheScenesShape) {
    Engine engine;
    Scene& s = engine.scene();
    auto tagged = [&](Object& o, int value) { o.addComponent<Tagged>().value = value; };
    Object& a = s.createObject("a");
    Object& b = s.createObject("b");
    Object& c = s.createObject("c", &b.transform());
    tagged(a, 1);
    tagged(b, 2);
    tagged(c, 3);
    // Returns values in the order of the search, so the cases check the order as well as the
    // membership.
    auto found = [&] {
        std::vector<int> out;
        for (const Tagged* t : s.findAll<Tagged>())
            out.push_back(t->value);
        return out;
    };
    // The first search, made before any change, so that the later ones have an earlier answer that
    // could be out of date.
    ASSERT_EQ(found(), (std::vector<int>{1, 2, 3}));
    ASSERT_TRUE(s.findAll<Holder>().empty()); // another kind, kept apart

    struct Case {
        const char* what;
        std::function<void()> change;
        std::vector<int> expected;
    };
    // Filled in by one case and used by later ones.
    Object* d = nullptr;
    Object* bare = nullptr;
    // The cases run in order and each builds on the tree left by the one before, so moving or
    // removing one changes the later expectations. Results follow the tree, a parent before its
    // children and siblings by index: once a hangs under b, the 2 on b comes before the 1 on a,
    // giving 3, 2, 1.
    const std::vector<Case> cases{
        {"a second one on an object", [&] { tagged(a, 4); }, {1, 4, 2, 3}},
        {"a component destroyed",
         [&] {
             s.destroy(*a.getComponents<Tagged>()[1]);
             // Carries out the pending destruction at once, without running a frame.
             s.processDestroys(0);
         },
         {1, 2, 3}},
        {"a parent switched off", [&] { b.setActive(false); }, {1}},
        {"and on again", [&] { b.setActive(true); }, {1, 2, 3}},
        {"a child taken to the roots", [&] { c.transform().setParent(nullptr); }, {1, 2, 3}},
        {"and put first", [&] { c.transform().setSiblingIndex(0); }, {3, 1, 2}},
        {"put under the last", [&] { a.transform().setParent(&b.transform()); }, {3, 2, 1}},
        {"a new object",
         [&] {
             d = &s.createObject("d");
             tagged(*d, 5);
         },
         {3, 2, 1, 5}},
        {"a copy of one", [&] { s.instantiate(*d); }, {3, 2, 1, 5, 5}},
        {"an object destroyed",
         [&] {
             // Takes a along, which by now is a child of b, so both 2 and 1 disappear.
             s.destroy(b);
             s.processDestroys(0);
         },
         {3, 5, 5}},
        {"one under a bare parent",
         [&] {
             // Has no Tagged of its own, so moving it or switching it off changes the result only
             // through its child.
             bare = &s.createObject("bare");
             tagged(s.createObject("e", &bare->transform()), 6);
         },
         {3, 5, 5, 6}},
        {"the bare parent put first", [&] { bare->transform().setSiblingIndex(0); }, {6, 3, 5, 5}},
        {"the bare parent switched off", [&] { bare->setActive(false); }, {3, 5, 5}},
    };
    for (const Case& k : cases) {
        k.change();
        EXPECT_EQ(found(), k.expected) << k.what;
    }
    EXPECT_TRUE(s.findAll<Holder>().empty());
}
