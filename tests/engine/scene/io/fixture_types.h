/*
 * Declares component types that between them hold the field kinds the loader reads, and registers
 * them by name so that a scene file can use them. registerTypes ties each name to a member or
 * method, and has to run before a scene naming these types is loaded. Counters such as fired,
 * awoken and spun stay unregistered, so a test can tell the effect of a call from a value read out
 * of a file. settings supplies the layer and tag names that the files refer to.
 */
#pragma once
// Small component types with a field of every kind, for the scene file tests and the loader's fuzzer.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/scene/event.h"
#include "engine/scene/io/scene_file.h"
#include "engine/scene/registry.h"

namespace fixture {

// A file of the content folder, for the asset field kind: it only has to exist.
struct Sticker {
    std::filesystem::path file;
};

} // namespace fixture

namespace eng::detail {
// Describes the asset kind through type-erased callbacks: the field arrives as a void pointer,
// which must point to a Sticker because the lambdas cast it without a check.
template <> struct FieldTraits<fixture::Sticker> {
    static std::unique_ptr<FieldType> make() {
        auto t = std::make_unique<FieldType>();
        t->kind = FieldKind::Asset;
        t->cppType = typeid(fixture::Sticker);
        t->assetKind = "sticker";
        t->checkAsset = [](const std::filesystem::path& file) -> std::optional<std::string> {
            // Only the file name goes into the message, so the error reads the same whatever
            // folder the content lies in.
            if (std::filesystem::is_regular_file(file)) return std::nullopt;
            return "no file " + file.filename().string();
        };
        // Stores the path without opening the file, so it cannot fail; whether the file exists is
        // checkAsset's question.
        t->loadAsset = [](Engine&, const std::filesystem::path& file,
                          void* field) -> std::optional<std::string> {
            static_cast<fixture::Sticker*>(field)->file = file;
            return std::nullopt;
        };
        t->clearAsset = [](void* field) { *static_cast<fixture::Sticker*>(field) = {}; };
        t->copy = &copyField<fixture::Sticker>;
        return t;
    }
};
} // namespace eng::detail

namespace fixture {

// The gap makes value and position differ: Angry is second in the list but has the value 3, so a
// mix-up of the two would show.
enum class Mood { Calm = 0, Angry = 3 };

struct Price {
    int price = 0;
    float value = 0;
    std::vector<int> steps;
};

struct Gadget : eng::Cloneable<Gadget, eng::Behaviour> {
    bool flag = false;
    int count = 0;
    float speed = 0;
    std::string label;
    eng::Vec2 size{0};
    eng::Vec3 offset{0};
    eng::Color tint;
    eng::Quat turn{1, 0, 0, 0};
    Mood mood = Mood::Calm;
    eng::LayerMask mask;
    eng::Ref<eng::Object> target;
    eng::Ref<Gadget> peer;
    std::vector<int> numbers;
    std::vector<Price> prices;
    Price main;
    std::vector<eng::Ref<eng::Object>> points;
    eng::Ref<eng::Component> anything;
    eng::Ref<eng::Behaviour> behaviour; // a reference to an unregistered base type
    eng::SceneEvent onFire;
    Sticker sticker;

    // Not registered, so a file cannot set them: awoken counts awake calls and fired counts runs
    // of the Fire operation.
    int fired = 0;
    int awoken = 0;
    void awake() override { ++awoken; }
    void fire() { ++fired; }
    void setCount(int n) { count = n; }
};

struct Wheel : eng::Cloneable<Wheel, eng::Behaviour> {
    float radius = 0;
    eng::Ref<Gadget> owner;
    eng::Ref<eng::Object> hub;
    float spun = 0;
    std::string said;
    void spin(float turns) { spun += turns; }
    void say(const std::string& text) { said = text; }
};

// A registered type deriving from another: it inherits the base's fields and operations.
struct BigWheel : eng::Cloneable<BigWheel, Wheel> {
    bool chrome = false;
    void polish(bool on) { chrome = on; }
};

// The registry outlives a single test while this runs before each one, so the static flag lets
// only the first call register anything.
inline void registerTypes() {
    static bool done = false;
    if (done) return;
    done = true;
    auto& r = eng::registry();
    r.addEnum<Mood>("Mood", {{"Calm", Mood::Calm}, {"Angry", Mood::Angry}});
    r.addStruct<Price>("Price")
        .field("price", &Price::price)
        .field("value", &Price::value)
        .field("steps", &Price::steps);
    r.add<Gadget>("Gadget")
        .field("flag", &Gadget::flag)
        .field("count", &Gadget::count)
        .field("speed", &Gadget::speed)
        .field("label", &Gadget::label)
        .field("size", &Gadget::size)
        .field("offset", &Gadget::offset)
        .field("tint", &Gadget::tint)
        .field("turn", &Gadget::turn)
        .field("mood", &Gadget::mood)
        .field("mask", &Gadget::mask)
        .field("target", &Gadget::target)
        .field("peer", &Gadget::peer)
        .field("numbers", &Gadget::numbers)
        .field("prices", &Gadget::prices)
        .field("main", &Gadget::main)
        .field("points", &Gadget::points)
        .field("anything", &Gadget::anything)
        .field("behaviour", &Gadget::behaviour)
        .field("onFire", &Gadget::onFire)
        .field("sticker", &Gadget::sticker)
        .op("Fire", &Gadget::fire)
        .op("SetCount", &Gadget::setCount);
    r.add<Wheel>("Wheel")
        .field("radius", &Wheel::radius)
        .field("owner", &Wheel::owner)
        .field("hub", &Wheel::hub)
        .op("Spin", &Wheel::spin)
        .op("Say", &Wheel::say);
    // Naming Wheel as the base is what brings in radius, owner, hub, Spin and Say; only the
    // additions are listed here.
    r.add<BigWheel, Wheel>("BigWheel").field("chrome", &BigWheel::chrome).op("Polish", &BigWheel::polish);
}

// Layers and tags the fixture files use.
inline eng::SceneSettings settings() {
    // Indices 0 and 2 are given no name here, so a loader that numbered the names in order would
    // get Truck wrong: it is 3, not 2.
    eng::SceneSettings s;
    s.layers.set(1, "Ground");
    s.layers.set(3, "Truck");
    s.layers.set(4, "Car");
    s.tags = {"Base", "Car"};
    return s;
}

} // namespace fixture
