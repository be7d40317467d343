// Feeds arbitrary bytes to the scene loader: it must answer with a scene or an error
// text, never crash, leak or trip a sanitizer. The registered types cover every field
// kind, so the fuzzer can reach every value reader and every reference rule.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/core/log.h"
#include "engine/scene/engine.h"
#include "engine/scene/event.h"
#include "engine/scene/io/scene_file.h"

using namespace eng;

namespace {

enum class Mood { Calm = 0, Angry = 3 };

struct Price {
    int price = 0;
    float value = 0;
    std::vector<int> steps;
};

struct Gadget : Cloneable<Gadget, Behaviour> {
    bool flag = false;
    int count = 0;
    float speed = 0;
    std::string label;
    Vec2 size{0};
    Vec3 offset{0};
    Color tint;
    Quat turn{1, 0, 0, 0};
    Mood mood = Mood::Calm;
    LayerMask mask;
    Ref<Object> target;
    Ref<Gadget> peer;
    std::vector<int> numbers;
    std::vector<Price> prices;
    Price main;
    std::vector<Ref<Object>> points;
    Ref<Component> anything;
    Ref<Behaviour> behaviour;
    SceneEvent onFire;
    void fire() {}
    void setCount(int n) { count = n; }
};

struct Wheel : Cloneable<Wheel, Behaviour> {
    float radius = 0;
    Ref<Gadget> owner;
    Ref<Object> hub;
    void spin(float) {}
    void say(const std::string&) {}
};

struct BigWheel : Cloneable<BigWheel, Wheel> {
    bool chrome = false;
    void polish(bool) {}
};

void registerTypes() {
    auto& r = registry();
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
        .op("Fire", &Gadget::fire)
        .op("SetCount", &Gadget::setCount);
    r.add<Wheel>("Wheel")
        .field("radius", &Wheel::radius)
        .field("owner", &Wheel::owner)
        .field("hub", &Wheel::hub)
        .op("Spin", &Wheel::spin)
        .op("Say", &Wheel::say);
    r.add<BigWheel, Wheel>("BigWheel").field("chrome", &BigWheel::chrome).op("Polish", &BigWheel::polish);
}

SceneSettings fuzzSettings() {
    SceneSettings s;
    s.layers.set(1, "Ground");
    s.layers.set(3, "Truck");
    s.layers.set(4, "Car");
    s.tags = {"Base", "Car"};
    return s;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    registerTypes();
    log::setStderrEnabled(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const SceneSettings settings = fuzzSettings();
    std::string_view text(reinterpret_cast<const char*>(data), size);
    Engine engine;
    engine.registerScene(1, "fuzz", [&](Scene& s) { return loadScene(s, text, settings, "fuzz.json"); });
    if (!engine.loadSceneNow(1)) {
        // A scene that loaded must also run and clone.
        engine.frame();
        for (Transform* t : std::vector<Transform*>(engine.scene().roots()))
            if (t->object().isTemplate()) engine.scene().instantiate(t->object());
        for (Gadget* g : engine.scene().findAll<Gadget>())
            g->onFire.invoke();
        engine.frame();
    }
    return 0;
}
