/*
 * Exercises the type registry and scene events through one small component. Registration gives C++
 * types, fields and operations names; lookups by name then yield erased descriptions whose
 * accessors read and write raw memory inside a live component. Events use the same names: a call
 * stores a target, an operation name and perhaps an argument, and invoke runs it. The tests
 * register first, since creation through the registry and operations called by name depend on it,
 * then build their own engine and objects.
 */
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/scene/engine.h"
#include "engine/scene/event.h"

using namespace eng;

namespace {
enum class Kind { None = 0, Car = 1 };
struct Price {
    int price = 0;
    float value = 0;
};
struct Door : Cloneable<Door, Behaviour> {
    int opened = 0;
    float lastFloat = 0;
    std::string lastText;
    Kind kind = Kind::None;
    std::vector<Price> prices;
    Ref<Door> other;
    SceneEvent onOpen;
    void open() { ++opened; }
    void setSpeed(float v) { lastFloat = v; }
    void say(const std::string& t) { lastText = t; }
};
void registerDoor() {
    // The registered name differs from the C++ one, and it is this string that describe() gives
    // back: "enum MaterialTypes".
    registry().addEnum<Kind>("MaterialTypes", {{"None", Kind::None}, {"Car", Kind::Car}});
    registry().addStruct<Price>("Price").field("price", &Price::price).field("value", &Price::value);
    registry()
        .add<Door>("Door")
        .field("kind", &Door::kind)
        .field("prices", &Door::prices)
        .field("other", &Door::other)
        .field("onOpen", &Door::onOpen)
        .op("Open", &Door::open)
        .op("SetSpeed", &Door::setSpeed)
        .op("Say", &Door::say);
}
} // namespace

TEST(Registry, DescribesFieldsForTheLoader) {
    registerDoor();
    const TypeInfo* t = registry().find("Door");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(registry().find(typeid(Door)), t);
    EXPECT_EQ(t->field("kind")->type->describe(), "enum MaterialTypes");
    EXPECT_EQ(t->field("prices")->type->describe(), "list of Price");
    EXPECT_EQ(t->field("other")->type->describe(), "reference to Door");
    EXPECT_EQ(t->field("onOpen")->type->kind, FieldKind::Event);
    EXPECT_EQ(t->field("nope"), nullptr);

    // Writing through the erased accessors lands in the component.
    Engine engine;
    Object& o = engine.scene().createObject("door");
    Component& c = t->create(o);
    Door& d = static_cast<Door&>(c);
    const FieldInfo* kind = t->field("kind");
    // access() turns the component's address into the field's address, and setEnum writes there.
    // The result of valueOf is dereferenced unchecked, so the name must be a registered one.
    kind->type->setEnum(kind->access(&c), *kind->type->enumInfo()->valueOf("Car"));
    EXPECT_EQ(d.kind, Kind::Car);
    const FieldInfo* prices = t->field("prices");
    void* list = prices->access(&c);
    // The list starts empty, so it needs two elements before index 1 can be addressed. The int
    // cast below must match the declared type of Price::price, because access() returns an untyped
    // pointer.
    prices->type->listResize(list, 2);
    const FieldInfo* price = prices->type->element->structInfo()->field("price");
    *static_cast<int*>(price->access(prices->type->listAt(list, 1))) = 120;
    EXPECT_EQ(d.prices[1].price, 120);
    const FieldInfo* other = t->field("other");
    EXPECT_TRUE(other->type->setComponent(other->access(&c), &d));
    EXPECT_EQ(d.other.get(), &d);
}

TEST(SceneEvent, InvokesOperationsInOrderAndSkipsMissingTargets) {
    registerDoor();
    Engine engine;
    Object& a = engine.scene().createObject("a");
    Object& b = engine.scene().createObject("b");
    Door& da = a.addComponent<Door>();
    Door& db = b.addComponent<Door>();
    std::vector<std::string> order;
    SceneEvent e;
    e.add(da, "Open");
    e.add(db, "SetSpeed", 2.5f);
    e.add(db, "Say", std::string("hi"));
    e.addSetActive(a, false);
    e.addListener([&] { order.push_back("listener"); });
    e.invoke();
    EXPECT_EQ(da.opened, 1);
    EXPECT_EQ(db.lastFloat, 2.5f);
    EXPECT_EQ(db.lastText, "hi");
    EXPECT_FALSE(a.activeSelf());
    EXPECT_EQ(order.size(), 1u);

    // From here db must not be used, so the second invoke is judged through da alone: opened goes
    // from 1 to 2, even though the first invoke made its object inactive.
    engine.scene().destroy(b);
    engine.frame();
    e.invoke(); // b's calls are skipped quietly
    EXPECT_EQ(da.opened, 2);
}

TEST(SceneEvent, AClonedEventKeepsItsCallsButNotTheOriginalsListeners) {
    registerDoor();
    Engine engine;
    Object& target = engine.scene().createObject("target");
    Door& opened = target.addComponent<Door>();
    Object& original = engine.scene().createObject("door");
    Door& door = original.addComponent<Door>();
    door.onOpen.add(opened, "Open");
    int heard = 0;
    door.onOpen.addListener([&] { ++heard; });

    Door& copy = *engine.scene().instantiate(original).getComponent<Door>();
    copy.onOpen.invoke();
    // The target lives on a third object outside the cloned one, so the copied call still reaches
    // this same Door.
    EXPECT_EQ(opened.opened, 1) << "the scene-set call is copied";
    EXPECT_EQ(heard, 0) << "the listener was added for the original only";
    door.onOpen.invoke();
    EXPECT_EQ(heard, 1);
}

TEST(SceneEvent, WrongOperationOrArgumentIsLogged) {
    registerDoor();
    log::setStderrEnabled(false);
    CaptureSink sink;
    Engine engine;
    Door& d = engine.scene().createObject("d").addComponent<Door>();
    EXPECT_FALSE(invokeOperation(d, "Close"));
    EXPECT_FALSE(invokeOperation(d, "SetSpeed", std::string("fast")));
    EXPECT_TRUE(invokeOperation(d, "Open"));
    log::setStderrEnabled(true);
    // One error comes from the unknown name and one from the text passed where a float is
    // expected. The valid Open adds none.
    EXPECT_EQ(sink.count(LogLevel::Error), 2);
    EXPECT_EQ(d.opened, 1);
}
