/*
 * Tests the scene loader from both sides: what a sound file builds, and what a broken one reports.
 * The fixture registers the component types, points the content folder at the test scenes and
 * loads a file through the engine; the tests then find objects by path and compare references by
 * address, so that a copy is never taken for its template. Two tests build the same template file,
 * once as written and once with a renaming override cut out, and expect matching values. The last
 * one runs a table of broken texts and compares the whole error message, so a change of wording in
 * the loader has to be made here too.
 */
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "engine/scene/engine.h"
#include "engine/scene/io/scene_file.h"
#include "fixture_types.h"

using namespace eng;
using fixture::Gadget;
using fixture::Mood;
using fixture::Wheel;

namespace {

// Without the environment variable the path is relative to the working directory, which then has
// to be the root of the source tree.
std::filesystem::path fixturePath(const char* name) {
    const char* root = std::getenv("SCRAP_SOURCE_DIR");
    return std::filesystem::path(root ? root : ".") / "tests" / "scenes" / name;
}

// Finds an object by its path from a root. For "Spawner/Car 1/Body" the root name is "Spawner" and
// the rest, "Car 1/Body", goes to Transform::find. Templates are reached the same way, by their
// own names. A wrong path throws, which ends the test with the path in the message instead of
// handing back a null.
Object& at(Scene& scene, std::string_view path) {
    auto slash = path.find('/');
    // With no slash, find gives npos and substr takes the whole path, so the root itself is the
    // result.
    std::string rootName(path.substr(0, slash));
    for (Transform* t : scene.roots()) {
        if (t->object().name() != rootName) continue;
        if (slash == std::string_view::npos) return t->object();
        // A root of the right name without the wanted child does not end the search: the loop goes
        // on to the next root of that name.
        if (Transform* found = t->find(path.substr(slash + 1))) return found->object();
    }
    throw std::runtime_error("no object at " + std::string(path));
}

// The framework makes a new object of this class for each test, so the engine and its scene are
// not shared between tests. The type registry is shared, which is why registering has to stand
// being repeated.
class SceneFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        fixture::registerTypes();
        // Asset fields are looked up below this folder. It is the folder of the scene files
        // themselves, so a sticker can simply name one of them.
        settings.contentFolder = fixturePath("");
    }
    // Loads a file the way the engine does, through a registered scene. It returns void because
    // ASSERT_FALSE leaves the function with a plain return.
    void load(const char* file) {
        // The lambda keeps the file pointer and this, not copies of the text or the settings, so
        // both must last until the load has run. The callers pass string literals, which do.
        engine.registerScene(
            5, file, [file, this](Scene& s) { return loadSceneFile(s, fixturePath(file), settings); });
        auto err = engine.loadSceneNow(5);
        // The message is evaluated only when the assertion fails, that is when err holds a value,
        // so the dereference never meets an empty optional.
        ASSERT_FALSE(err) << *err;
    }
    Engine engine;
    SceneSettings settings = fixture::settings();
};

} // namespace

// Compares each value in the built scene with what the file gives, including references between
// objects and the event's calls. The expected values are nearly all different from the defaults in
// Gadget and Wheel, so a field the loader skipped would show up.
TEST_F(SceneFileTest, FixtureSetsEveryValueKind) {
    load("every_kind.json");
    Scene& s = engine.scene();
    Object& town = at(s, "Town");
    Object& truck = at(s, "Town/Truck");
    Object& body = at(s, "Town/Truck/Body");

    EXPECT_EQ(town.tag(), "Base");
    EXPECT_EQ(town.layer(), 1);
    EXPECT_TRUE(approxEqual(town.transform().localPosition(), Vec3(1, 2, 3)));
    EXPECT_TRUE(approxEqual(town.transform().localEulerAngles(), Vec3(0, 90, 0)));
    EXPECT_TRUE(approxEqual(town.transform().localScale(), Vec3(2, 2, 2)));
    EXPECT_EQ(truck.tag(), "Car");
    EXPECT_EQ(truck.layer(), 3);
    EXPECT_TRUE(truck.activeInHierarchy());
    EXPECT_FALSE(body.activeSelf());

    Gadget& g = *town.getComponent<Gadget>();
    EXPECT_EQ(g.awoken, 1); // the load woke it up
    EXPECT_TRUE(g.flag);
    EXPECT_EQ(g.count, -7);
    EXPECT_EQ(g.speed, 2.5f);
    EXPECT_EQ(g.label, "Scrap Town");
    EXPECT_EQ(g.size, Vec2(0.5f, 1.5f));
    EXPECT_EQ(g.offset, Vec3(1, -2, 3.25f));
    // Bytes become fractions, for example 128 / 255 is about 0.502, so the colours are compared
    // with a tolerance.
    EXPECT_TRUE(approxEqual(g.tint, toColor(Color32{255, 128, 0, 64})));
    // The field is a quaternion; turning it back into angles costs some rounding, hence the
    // approximate comparison.
    EXPECT_TRUE(approxEqual(toEuler(g.turn), Vec3(0, 0, 90)));
    EXPECT_EQ(g.mood, Mood::Angry);
    // Bits 1 and 4 are the layers "Ground" and "Car" of fixture::settings.
    EXPECT_EQ(g.mask, LayerMask::of(1) | LayerMask::of(4));
    EXPECT_EQ(g.target.get(), &truck);
    // The two reference kinds end in different places: target at an object, peer at the Gadget
    // component on one.
    EXPECT_EQ(g.peer.get(), body.getComponent<Gadget>());
    EXPECT_EQ(g.numbers, (std::vector<int>{1, 2, 3}));
    ASSERT_EQ(g.prices.size(), 2u);
    EXPECT_EQ(g.prices[0].price, 100);
    EXPECT_EQ(g.prices[0].value, 1.5f);
    // The first entry has no steps and the second has two, so nothing may leak from one list
    // element into another.
    EXPECT_TRUE(g.prices[0].steps.empty());
    EXPECT_EQ(g.prices[1].price, 250);
    EXPECT_EQ(g.prices[1].steps, (std::vector<int>{5, 10}));
    EXPECT_EQ(g.main.price, 9);
    ASSERT_EQ(g.points.size(), 3u);
    EXPECT_EQ(g.points[0].get(), &truck);
    // An empty reference keeps its place in the list; dropping it would move Body to index 1 and
    // leave a size of 2.
    EXPECT_FALSE(g.points[1]);
    EXPECT_EQ(g.points[2].get(), &body);
    // The field's type is the base Component, yet it has to hold the truck's Wheel and not its
    // Gadget.
    EXPECT_EQ(g.anything.get(), truck.getComponent<Wheel>());
    EXPECT_EQ(g.sticker.file, fixturePath("every_kind.json"));

    Gadget& tg = *truck.getComponent<Gadget>();
    EXPECT_TRUE(approxEqual(tg.tint, Color{0.25f, 0.5f, 1, 1}));
    EXPECT_EQ(tg.mask, LayerMask::all());
    Wheel& w = *truck.getComponent<Wheel>();
    // The Wheel starts disabled, which matters below: the event still has to reach it.
    EXPECT_FALSE(w.enabled());
    EXPECT_EQ(w.radius, 0.75f);
    EXPECT_EQ(w.owner.get(), &g);

    // The event calls its targets in order.
    g.onFire.invoke();
    // fired and spun are not registered fields, so 1 and 1.5 can only come from the calls. Body is
    // inactive and the Wheel is disabled, and neither keeps its call from running.
    EXPECT_EQ(tg.fired, 1);
    EXPECT_EQ(body.getComponent<Gadget>()->count, 4);
    EXPECT_FALSE(body.activeSelf());
    EXPECT_EQ(w.spun, 1.5f);
    EXPECT_EQ(g.onFire.calls.size(), 4u);
}

// Follows templates through three uses: a plain instance, an instance of a variant, and a clone
// made at run time. The rule checked throughout is that a reference to something inside the
// template moves to the copy, while a reference to anything else stays as it is.
TEST_F(SceneFileTest, TemplatesUnfoldWithOverridesAndReferences) {
    load("templates.json");
    Scene& s = engine.scene();
    Object& spawner = at(s, "Spawner");
    Gadget& sg = *spawner.getComponent<Gadget>();

    // The templates exist outside the live scene; references from the scene point at them.
    Object& carTemplate = at(s, "Car");
    Object& hubTemplate = at(s, "Wheel/Hub");
    EXPECT_TRUE(carTemplate.isTemplate());
    // A reference may point at a template's root, at a component on a template, or at a child deep
    // inside one.
    EXPECT_EQ(sg.target.get(), &carTemplate);
    EXPECT_EQ(sg.peer.get(), at(s, "Big Car").getComponent<Gadget>());
    EXPECT_EQ(sg.points[0].get(), &hubTemplate);
    // A template is built but never woken; only copies in the live scene get their awake call.
    EXPECT_EQ(carTemplate.getComponent<Gadget>()->awoken, 0);

    // A plain instance: references inside the template mean this copy's objects.
    Object& car1 = at(s, "Spawner/Car 1");
    Gadget& g1 = *car1.getComponent<Gadget>();
    EXPECT_FALSE(car1.isTemplate());
    EXPECT_EQ(car1.tag(), "Car");
    EXPECT_EQ(car1.layer(), 4);
    EXPECT_TRUE(approxEqual(car1.transform().localPosition(), Vec3(5, 0, 0)));
    EXPECT_EQ(g1.count, 1);
    // Compared with this copy's Body by address, since the template's Body has the same name and
    // would pass a check by name.
    EXPECT_EQ(g1.target.get(), &at(s, "Spawner/Car 1/Body"));
    EXPECT_EQ(g1.peer.get(), &sg); // outside the template: kept
    ASSERT_EQ(g1.points.size(), 3u);
    // The Hub belongs to a wheel template used inside the car, so the reference has to be followed
    // through two levels of copying.
    EXPECT_EQ(g1.points[0].get(), &at(s, "Spawner/Car 1/Front/Hub"));
    EXPECT_EQ(g1.points[1].get(), &at(s, "Spawner/Car 1/Body"));
    EXPECT_EQ(g1.points[2].get(), &hubTemplate); // another template's object: kept
    Wheel& front1 = *at(s, "Spawner/Car 1/Front").getComponent<Wheel>();
    Wheel& back1 = *at(s, "Spawner/Car 1/Back").getComponent<Wheel>();
    // Front and Back are separate copies with separate values: 0.5 against 0.8 here, and hub
    // scales of 0.5 against 2 below.
    EXPECT_EQ(front1.radius, 0.5f);
    EXPECT_EQ(back1.radius, 0.8f);
    EXPECT_EQ(front1.owner.get(), &g1);
    EXPECT_EQ(front1.hub.get(), &at(s, "Spawner/Car 1/Front/Hub"));
    EXPECT_EQ(back1.hub.get(), &at(s, "Spawner/Car 1/Back/Hub"));
    EXPECT_TRUE(approxEqual(back1.hub->transform().localScale(), Vec3(2, 2, 2)));
    EXPECT_TRUE(approxEqual(front1.hub->transform().localScale(), Vec3(0.5f, 0.5f, 0.5f)));
    g1.onFire.invoke();
    // The targets of an event follow the copy like other references: this car's own front wheel
    // has turned, from 0 to 2.
    EXPECT_EQ(front1.spun, 2.0f);

    // An instance of a variant of the car: each level's overrides, the outermost last.
    Object& car2 = at(s, "Spawner/Car 2");
    Gadget& g2 = *car2.getComponent<Gadget>();
    EXPECT_TRUE(approxEqual(car2.transform().localScale(), Vec3(2, 2, 2)));
    EXPECT_EQ(g2.count, 2);
    EXPECT_EQ(g2.main.price, 10); // a struct override changes only what it names
    EXPECT_EQ(g2.main.value, 5.0f);
    EXPECT_EQ(g2.label, "second");
    EXPECT_EQ(g2.target.get(), &at(s, "Spawner/Car 2/Body"));
    // The instance renames Back to Rear. The part is found under its new name here, while the
    // variant it came from still calls it Back.
    Wheel& rear2 = *at(s, "Spawner/Car 2/Rear").getComponent<Wheel>();
    EXPECT_EQ(rear2.radius, 1.5f);
    EXPECT_EQ(rear2.owner.get(), &g2);
    EXPECT_FALSE(at(s, "Spawner/Car 2/Front/Hub").activeSelf());
    // The added Trailer comes after the three children the car already has, so its index is 3.
    ASSERT_EQ(car2.transform().childCount(), 4);
    EXPECT_EQ(car2.transform().child(3).object().name(), "Trailer");
    EXPECT_EQ(at(s, "Big Car").getComponent<Gadget>()->count, 2);
    // The instance's radius of 1.5 must not find its way back into the variant, which keeps 1.2.
    EXPECT_EQ(at(s, "Big Car/Back").getComponent<Wheel>()->radius, 1.2f);

    // The built template clones like one made in code: its own references follow the copy.
    Object& clone = s.instantiate(*sg.target, Vec3(0, 0, 9), kIdentity);
    Gadget& gc = *clone.getComponent<Gadget>();
    // The parts are looked up below the clone itself, not by a scene path, so they cannot be
    // confused with those of the template.
    Transform* cloneBody = clone.transform().find("Body");
    ASSERT_NE(cloneBody, nullptr);
    EXPECT_EQ(gc.target.get(), &cloneBody->object());
    EXPECT_EQ(gc.peer.get(), &sg);
    EXPECT_EQ(clone.transform().find("Front")->object().getComponent<Wheel>()->owner.get(), &gc);
}

TEST_F(SceneFileTest, CopiesMadeInTheSceneMatchTheirTemplatesText) {
    // With no override renaming anything, a copy made straight in the scene takes the built
    // template's values instead of reading the template's text again; it must come out the
    // same: references into the copy, others kept, each level's overrides on top.
    std::ifstream in(fixturePath("templates.json"));
    // The extra parentheses around the first argument keep the compiler from reading this line as
    // the declaration of a function.
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The comma and the space belong to the text that is cut, so that what is left is still valid
    // JSON.
    const std::string rename = R"("name": "Rear", )";
    // Stops here if the fixture file no longer contains this exact text; erase would throw on
    // npos, and the test would be pointless without the cut.
    ASSERT_NE(text.find(rename), std::string::npos);
    text.erase(text.find(rename), rename.size());
    // Loads from the changed text, not the file; the name passed last is the one that error
    // messages begin with.
    auto err = loadScene(engine.scene(), text, settings, "templates.json");
    ASSERT_FALSE(err) << *err;
    Scene& s = engine.scene();
    Gadget& sg = *at(s, "Spawner").getComponent<Gadget>();
    Object& hubTemplate = at(s, "Wheel/Hub");

    // The checks in this loop hold for the plain instance and the variant's alike; what differs
    // between the two is checked after it. With the rename gone, both have a child called Back.
    for (const char* car : {"Spawner/Car 1", "Spawner/Car 2"}) {
        SCOPED_TRACE(car);
        // A std::string, because a char pointer and a literal cannot be joined with a plus.
        const std::string at1 = car;
        Gadget& g = *at(s, car).getComponent<Gadget>();
        // Exactly 1: a copy that is woken while being built and again at the end of the load would
        // show 2.
        EXPECT_EQ(g.awoken, 1);
        EXPECT_EQ(g.target.get(), &at(s, at1 + "/Body"));
        EXPECT_EQ(g.peer.get(), &sg);
        ASSERT_EQ(g.points.size(), 3u);
        EXPECT_EQ(g.points[0].get(), &at(s, at1 + "/Front/Hub"));
        EXPECT_EQ(g.points[1].get(), &at(s, at1 + "/Body"));
        EXPECT_EQ(g.points[2].get(), &hubTemplate);
        Wheel& front = *at(s, at1 + "/Front").getComponent<Wheel>();
        Wheel& back = *at(s, at1 + "/Back").getComponent<Wheel>();
        EXPECT_EQ(front.owner.get(), &g);
        EXPECT_EQ(back.owner.get(), &g);
        EXPECT_EQ(front.hub.get(), &at(s, at1 + "/Front/Hub"));
        EXPECT_EQ(back.hub.get(), &at(s, at1 + "/Back/Hub"));
        EXPECT_TRUE(approxEqual(back.hub->transform().localScale(), Vec3(2, 2, 2)));
        // Each car has to turn its own wheel. If Car 1's event reached another wheel, Car 1's
        // front would still be at 0.
        g.onFire.invoke();
        EXPECT_EQ(front.spun, 2.0f);
    }
    // From here the overrides of each level are checked, with the same numbers as in the test
    // above that reads the file unchanged.
    Gadget& g1 = *at(s, "Spawner/Car 1").getComponent<Gadget>();
    EXPECT_EQ(g1.count, 1);
    EXPECT_EQ(g1.main.value, 2.0f);
    EXPECT_EQ(at(s, "Spawner/Car 1/Back").getComponent<Wheel>()->radius, 0.8f);
    Gadget& g2 = *at(s, "Spawner/Car 2").getComponent<Gadget>();
    EXPECT_EQ(g2.count, 2);
    EXPECT_EQ(g2.main.price, 10);
    EXPECT_EQ(g2.main.value, 5.0f);
    EXPECT_EQ(g2.label, "second");
    // This is the wheel called Rear in the test above; without the rename it answers to Back and
    // keeps its radius of 1.5.
    EXPECT_EQ(at(s, "Spawner/Car 2/Back").getComponent<Wheel>()->radius, 1.5f);
    EXPECT_FALSE(at(s, "Spawner/Car 2/Front/Hub").activeSelf());
    EXPECT_EQ(at(s, "Spawner/Car 2").transform().child(3).object().name(), "Trailer");
    // The templates keep their own values.
    EXPECT_EQ(at(s, "Big Car").getComponent<Gadget>()->label, "");
    EXPECT_EQ(at(s, "Big Car/Back").getComponent<Wheel>()->radius, 1.2f);
    // The template's own reference still points at its own Body, so making the copies has not
    // redirected it.
    EXPECT_EQ(at(s, "Car").getComponent<Gadget>()->target.get(), &at(s, "Car/Body"));
}

// Calls loadScene directly on the scene of an engine that has not been asked to load anything.
TEST_F(SceneFileTest, LoadsIntoASceneThatIsNotLoading) {
    // Without the engine's scene load, the loader wraps the build in a load of its own.
    auto err = loadScene(engine.scene(),
                         R"({"objects": [{"name": "A", "components": [{"type": "Gadget"}]}]})", settings);
    ASSERT_FALSE(err) << *err;
    // The component must be awake, and only once, although no engine load was there to do it.
    EXPECT_EQ(at(engine.scene(), "A").getComponent<Gadget>()->awoken, 1);
}

namespace {

// A broken text and the complete message expected for it, file name and object path included.
struct BrokenCase {
    std::string json;
    std::string error;
};

// Puts the given children under one root, which is why the paths in the messages begin with
// "Town". The argument is the inside of a JSON list, so it may hold several objects separated by
// commas.
std::string town(const std::string& children) {
    return R"({"objects": [{"id": "town", "name": "Town", "children": [)" + children + "]}]}";
}
// Makes a Truck whose Gadget has the given fields. The surroundings serve particular cases: the
// Wheel is a reference target of the wrong type and makes "#truck" ambiguous for a field that
// takes any component, and Body has no Gadget to be found. A value for more follows the Truck in
// the list, so it must start with a comma.
std::string gadget(const std::string& fields, const std::string& more = "") {
    return town(R"({"id": "truck", "name": "Truck", "components": [{"type": "Gadget", "fields": {)" + fields +
                R"(}}, {"type": "Wheel", "id": "wheel1"}], "children": [{"name": "Body"}]})" + more);
}

// Templates instancing each other ten to a level: far more objects than any scene may hold.
std::string explosive() {
    std::string t = R"({"templates": [{"id": "t0", "name": "T0"})";
    // Each template holds ten copies of the one before it, so the sizes run 1, 11, 111 and so on
    // up to 11,111,111 objects for the last. That is far above the limit of 200000, from a text
    // with only 70 instances.
    for (int i = 1; i < 8; ++i) {
        std::string kids;
        for (int k = 0; k < 10; ++k)
            kids += std::string(k ? "," : "") + R"({"instance": "t)" + std::to_string(i - 1) + "\"}";
        t += R"(, {"id": "t)" + std::to_string(i) + R"(", "name": "T)" + std::to_string(i) +
             R"(", "children": [)" + kids + "]}";
    }
    return t + "]}";
}

// Nests objects by opening all the levels first and then closing as many; the innermost one ends
// up with an empty list of children.
std::string deep(int levels) {
    std::string s;
    for (int i = 0; i < levels; ++i)
        s += R"({"name": "n", "children": [)";
    for (int i = 0; i < levels; ++i)
        s += "]}";
    return R"({"objects": [)" + s + "]}";
}

} // namespace

// Each case has to fail with its exact message, leave the scene empty, and get the same answer
// from checkScene.
TEST_F(SceneFileTest, BrokenFilesGiveOneExactErrorAndLoadNothing) {
    // The number cases differ in where they overflow. 3000000000 is a whole number too big for a
    // 32-bit int, and 1e300 fits a double but not a float, so both are quoted as parsed values.
    // 1e400 does not even fit a double, so the message has to quote the text as written and say
    // that it is too big. Several other cases are one letter away from a valid name, which shows
    // that unknown names are errors and are not skipped.
    std::vector<BrokenCase> cases = {
        {R"({"objects": [)", "t.json: not valid JSON: parse error at line 1, column 14: syntax error while "
                             "parsing value - unexpected end "
                             "of input; expected '[', '{', or a literal"},
        {"[]", "t.json: expected an object with \"templates\" and \"objects\", got an empty list"},
        {R"({"object": []})", "t.json: unknown key 'object'"},
        {town(R"({"name": "Truck", "components": [{"type": "Truk"}]})"),
         "t.json: Town/Truck: unknown component type 'Truk'"},
        {town(R"({"name": "Truck", "positon": [0, 0, 0]})"), "t.json: Town/Truck: unknown key 'positon'"},
        {town(R"({"components": []})"), "t.json: Town: children[0]: an object needs a \"name\""},
        {town(R"({"name": "Truck", "position": [0, 0]})"),
         "t.json: Town/Truck: position: expected [x, y, z], got [0, 0]"},
        {gadget(R"("speeed": 1)"), "t.json: Town/Truck: Gadget.speeed: unknown field"},
        {gadget(R"("count": "three")"), "t.json: Town/Truck: Gadget.count: expected int, got \"three\""},
        {gadget(R"("count": 2.5)"), "t.json: Town/Truck: Gadget.count: expected int, got 2.5"},
        {gadget(R"("count": 3000000000)"), "t.json: Town/Truck: Gadget.count: expected int, got 3000000000"},
        {gadget(R"("speed": 1e300)"), "t.json: Town/Truck: Gadget.speed: expected float, got 1e+300"},
        {gadget(R"("speed": 1e400)"),
         "t.json: Town/Truck: Gadget.speed: expected float, got 1e400 (too big for any number)"},
        {gadget(R"("count": -2e999)"),
         "t.json: Town/Truck: Gadget.count: expected int, got -2e999 (too big for any number)"},
        {town(R"({"name": "Truck", "position": [0, 1e400, 0]})"),
         "t.json: Town/Truck: position: expected [x, y, z], got [0, 1e400 (too big for any number), 0]"},
        {town(R"({"name": "Truck", "tag": 1e400})"),
         "t.json: Town/Truck: tag: expected a tag name, got 1e400 (too big for any number)"},
        {gadget(R"("offset": [1, 2])"),
         "t.json: Town/Truck: Gadget.offset: expected Vec3 [x, y, z], got [1, 2]"},
        {gadget(R"("tint": "#ff00")"), "t.json: Town/Truck: Gadget.tint: expected colour \"#rrggbb\", "
                                       "\"#rrggbbaa\" or [r, g, b(, a)] in 0..1, got "
                                       "\"#ff00\""},
        {gadget(R"("mood": "Happy")"),
         "t.json: Town/Truck: Gadget.mood: expected Mood (one of Calm, Angry), got \"Happy\""},
        {gadget(R"("prices": [{"price": 1}, {"price": "x"}])"),
         "t.json: Town/Truck: Gadget.prices[1].price: expected int, got \"x\""},
        {gadget(R"("main": {"cost": 1})"), "t.json: Town/Truck: Gadget.main.cost: unknown field"},
        {gadget(R"("mask": ["Ground", "Sky"])"), "t.json: Town/Truck: Gadget.mask: unknown layer 'Sky'"},
        {gadget(R"("target": "#nobody")"),
         "t.json: Town/Truck: Gadget.target: reference '#nobody' names nothing"},
        {gadget(R"("target": "truck")"), "t.json: Town/Truck: Gadget.target: expected reference to an object "
                                         "(\"#id\", {\"ref\": \"id\"} or null), "
                                         "got \"truck\""},
        {gadget(R"("target": "#truck/Bdy")"),
         "t.json: Town/Truck: Gadget.target: reference '#truck/Bdy': Town/Truck has no object 'Bdy'"},
        {gadget(R"("target": "#wheel1")"), "t.json: Town/Truck: Gadget.target: reference '#wheel1' names a "
                                           "component; this field takes an object"},
        {gadget(R"("peer": "#wheel1")"),
         "t.json: Town/Truck: Gadget.peer: reference '#wheel1' is a Wheel, expected reference to Gadget"},
        {gadget(R"("peer": "#truck/Body")"),
         "t.json: Town/Truck: Gadget.peer: reference '#truck/Body': Town/Truck/Body has no Gadget"},
        {gadget(R"("anything": "#truck")"),
         "t.json: Town/Truck: Gadget.anything: reference '#truck': Town/Truck has 2 components; give the "
         "one meant an id and write \"#id\""},
        {gadget(R"("sticker": "no_such.png")"), "t.json: Town/Truck: Gadget.sticker: no file no_such.png"},
        {gadget(R"("sticker": "../scenes/every_kind.json")"),
         "t.json: Town/Truck: Gadget.sticker: '../scenes/every_kind.json' is not a path inside the content "
         "folder"},
        {gadget(R"("sticker": "/etc/passwd")"),
         "t.json: Town/Truck: Gadget.sticker: '/etc/passwd' is not a path inside the content folder"},
        {gadget(R"("sticker": 7)"),
         "t.json: Town/Truck: Gadget.sticker: expected sticker (a file path inside the "
         "content folder, or null), got 7"},
        {gadget(R"("onFire": [{"target": "#truck", "operation": "Explode"}])"),
         "t.json: Town/Truck: Gadget.onFire[0]: '#truck' (Town/Truck) has no component with the operation "
         "'Explode'"},
        {gadget(R"("onFire": [{"target": "#wheel1", "operation": "Fire"}])"),
         "t.json: Town/Truck: Gadget.onFire[0]: Wheel has no operation 'Fire'"},
        {gadget(R"("onFire": [{"target": "#truck", "operation": "SetCount", "argument": "four"}])"),
         "t.json: Town/Truck: Gadget.onFire[0]: operation 'SetCount' of Gadget takes int, got \"four\""},
        {gadget(R"("onFire": [{"target": "#truck/Body", "operation": "SetActive"}])"),
         "t.json: Town/Truck: Gadget.onFire[0]: SetActive needs a bool \"argument\", got none"},
        {town(R"({"id": "a", "name": "A"}, {"id": "a", "name": "B"})"),
         "t.json: Town/B: duplicate id 'a' (also used by Town/A)"},
        {town(R"({"name": "A", "tag": "Cars"})"), "t.json: Town/A: unknown tag 'Cars'"},
        {town(R"({"name": "A", "layer": "Grund"})"), "t.json: Town/A: unknown layer 'Grund'"},
        {town(R"({"instance": "town"})"), "t.json: Town/[town]: instance of 'town': Town is not a template"},
        {town(R"({"instance": "nope", "name": "X"})"),
         "t.json: Town/X: instance of 'nope': no template has this id"},
        {town(R"({"name": "A", "overrides": {}})"),
         "t.json: Town/A: 'overrides' belongs to instances of templates (\"instance\": \"id\")"},
        {R"({"templates": [{"name": "Car"}]})", "t.json: template Car: a template needs an id"},
        {R"({"templates": [{"id": "a", "name": "A", "children": [{"instance": "a", "name": "Again"}]}]})",
         "t.json: template A/Again: template 'a' includes itself (a -> a)"},
        {R"({"templates": [{"id": "a", "name": "A", "children": [{"instance": "b"}]},
                           {"id": "b", "name": "B", "children": [{"instance": "a"}]}]})",
         "t.json: template B/A: template 'a' includes itself (a -> b -> a)"},
        {R"({"templates": [{"id": "car", "name": "Car", "children": [{"name": "Body", "components": [{"type": "Gadget", "fields": {"count": true}}]}]}]})",
         "t.json: template Car/Body: Gadget.count: expected int, got true"},
        // A template used inside one declared before it: the first place in the file is named.
        {R"({"templates": [{"id": "car", "name": "Car", "children": [{"instance": "wheel", "name": "Front"}]},
                           {"id": "wheel", "name": "Wheel", "components": [{"type": "Gadget", "fields": {"count": true}}]}]})",
         "t.json: template Car/Front: Gadget.count: expected int, got true"},
        // A template that is sound on its own, broken in one copy by a renaming override.
        {R"({"templates": [{"id": "car", "name": "Car", "components": [{"type": "Gadget", "fields": {"target": "#carBody/Cargo"}}],
                            "children": [{"id": "carBody", "name": "Body", "children": [{"name": "Cargo"}]}]}],
             "objects": [{"name": "Town", "children": [{"instance": "car", "name": "Car 1"},
                                                       {"instance": "car", "name": "Car 2", "overrides": {"Body/Cargo": {"name": "Boot"}}}]}]})",
         "t.json: Town/Car 2: Gadget.target: reference '#carBody/Cargo': Town/Car 2/Body has no object "
         "'Cargo'"},
        {R"({"templates": [{"id": "car", "name": "Car", "children": [{"name": "Body", "components": [{"type": "Gadget"}]}]}],
             "objects": [{"name": "Town", "children": [{"instance": "car", "name": "Car 1", "overrides": {"Body": {"fields": {"Gadget": {"speed": "fast"}}}}}]}]})",
         "t.json: Town/Car 1/Body: Gadget.speed: expected float, got \"fast\""},
        {R"({"templates": [{"id": "car", "name": "Car", "children": [{"name": "Body"}]}],
             "objects": [{"name": "Town", "children": [{"instance": "car", "name": "Car 1", "overrides": {"Bdy": {"active": false}}}]}]})",
         "t.json: Town/Car 1: overrides 'Bdy': no such object in the instance"},
        {R"({"templates": [{"id": "car", "name": "Car"}],
             "objects": [{"instance": "car", "fields": {"Wheel": {"radius": 1}}}]})",
         "t.json: Car: fields 'Wheel': this object has no Wheel"},
        {explosive(), "t.json: the scene and its templates would hold more than 200000 objects"},
    };
    // Starts with one name and adds 255, giving a path of 256. The error names the object at the
    // last permitted level, whose child would be number 257.
    std::string deepPath = "n";
    for (int i = 1; i < 256; ++i)
        deepPath += "/n";
    // Added after the table because its expected message has to be built by the loop. With 300
    // levels the text is well past the limit.
    cases.push_back({deep(300), "t.json: " + deepPath + ": objects nested more than 256 levels deep"});
    for (const BrokenCase& c : cases) {
        // Cut to 200 characters because the generated cases are very long; substr simply takes
        // less when the text is shorter.
        SCOPED_TRACE(c.json.substr(0, 200));
        // A new engine for each case, so the object count below speaks for this case alone.
        Engine fresh;
        auto err = loadScene(fresh.scene(), c.json, settings, "t.json");
        // Has to be fatal, since the next line reads the message. A wrong message, by contrast,
        // lets the remaining cases run.
        ASSERT_TRUE(err);
        EXPECT_EQ(*err, c.error);
        // Holds also for cases where most of the file is sound and only one late reference is
        // wrong: no partly built scene may remain.
        EXPECT_EQ(fresh.scene().objectCount(), 0u);
        // checkScene is given no scene at all, yet must find the same fault and word it the same
        // way, so the two cannot drift apart unnoticed.
        EXPECT_EQ(checkScene(c.json, settings, "t.json"), err);
    }
}
