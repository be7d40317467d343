// Loading a town-sized scene: 5,000 objects, most of them copies of a templated car
// (body, two wheels, a cargo point) whose components reference their own parts and the
// scene's manager and spawners.

#include <string>

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/scene/engine.h"
#include "engine/scene/event.h"
#include "engine/scene/io/scene_file.h"

using namespace eng;

namespace {

// Writes one large scene as JSON text and times three amounts of work on it: parsing alone,
// checking, and a full load into a new engine. registerTypes ties the type, field and operation
// names used in the text to the C++ members, so it runs before a check or a load; parsing needs
// neither types nor settings. benchSettings supplies the layer and tag names that the car template
// uses. The text is built once per benchmark run, outside the timed loop, so its construction is
// not measured.
enum class Kind { Small, Big };

struct Price {
    int price = 0;
    float value = 0;
};

struct Manager : Cloneable<Manager, Behaviour> {
    int capacity = 0;
    std::vector<Price> prices;
    // Does nothing; it exists as the "Reset" operation that every car's onWreck event names.
    void reset() {}
};

struct CarLogic : Cloneable<CarLogic, Behaviour> {
    int health = 3;
    int carValue = 1;
    float speed = 1;
    Kind kind = Kind::Small;
    Color tint;
    LayerMask mask;
    Ref<Object> body;
    Ref<Object> cargoPoint;
    Ref<Manager> manager;
    // Absent from the car template: each car instance fills it with the spawner it is a child of.
    Ref<Object> spawner;
    SceneEvent onWreck;
    void explode() {}
};

struct WheelLogic : Cloneable<WheelLogic, Behaviour> {
    float radius = 0.4f;
    // Set where the car template places its wheel, pointing back to the logic of the car that owns
    // it.
    Ref<CarLogic> car;
};

void registerTypes() {
    // The registry is shared and two benchmarks call this, each possibly more than once, so only
    // the first call registers.
    static bool done = false;
    if (done) return;
    done = true;
    auto& r = registry();
    // The scene text uses the registered strings, which may differ from the C++ names: Kind is
    // registered as "CarKind".
    r.addEnum<Kind>("CarKind", {{"Small", Kind::Small}, {"Big", Kind::Big}});
    r.addStruct<Price>("BenchPrice").field("price", &Price::price).field("value", &Price::value);
    r.add<Manager>("Manager")
        .field("capacity", &Manager::capacity)
        .field("prices", &Manager::prices)
        .op("Reset", &Manager::reset);
    r.add<CarLogic>("CarLogic")
        .field("health", &CarLogic::health)
        .field("carValue", &CarLogic::carValue)
        .field("speed", &CarLogic::speed)
        .field("kind", &CarLogic::kind)
        .field("tint", &CarLogic::tint)
        .field("mask", &CarLogic::mask)
        .field("body", &CarLogic::body)
        .field("cargoPoint", &CarLogic::cargoPoint)
        .field("manager", &CarLogic::manager)
        .field("spawner", &CarLogic::spawner)
        .field("onWreck", &CarLogic::onWreck)
        .op("Explode", &CarLogic::explode);
    r.add<WheelLogic>("WheelLogic").field("radius", &WheelLogic::radius).field("car", &WheelLogic::car);
}

SceneSettings benchSettings() {
    SceneSettings s;
    s.layers.set(1, "Ground");
    s.layers.set(4, "Car");
    s.tags = {"Car"};
    return s;
}

// 1 manager + 20 spawners + 1,244 cars of 4 objects each = 4,997 objects in the scene,
// plus the 5 objects of the two templates.
std::string townJson() {
    // The literal stops inside the "objects" array, after the manager. Each spawner therefore
    // begins with a comma, and the return statement closes the array and the root object.
    std::string s = R"({"templates": [
      {"id": "wheel", "name": "Wheel", "components": [{"type": "WheelLogic", "fields": {"radius": 0.4}}]},
      {"id": "car", "name": "Car", "tag": "Car", "layer": "Car",
       "components": [{"type": "CarLogic", "id": "carLogic", "fields": {
          "health": 3, "carValue": 2, "speed": 4.5, "kind": "Small", "tint": "#c04020", "mask": ["Ground", "Car"],
          "body": "#carBody", "cargoPoint": "#carBody/Cargo", "manager": "#manager",
          "onWreck": [{"target": "#manager", "operation": "Reset"}, {"target": "#carBody", "operation": "SetActive", "argument": false}]}}],
       "children": [
         {"id": "carBody", "name": "Body", "children": [{"name": "Cargo", "position": [0, 1.5, 0]}]},
         {"instance": "wheel", "name": "Front", "position": [0, 0, 1], "fields": {"WheelLogic": {"car": "#carLogic"}}}
       ]}
    ],
    "objects": [
      {"id": "manager", "name": "Manager", "components": [{"type": "Manager", "fields": {"capacity": 10,
         "prices": [{"price": 100, "value": 1}, {"price": 200, "value": 2}, {"price": 400, "value": 3}]}}]})";
    const int spawners = 20, cars = 1244;
    for (int sp = 0; sp < spawners; ++sp) {
        s += R"(, {"id": "spawner)" + std::to_string(sp) + R"(", "name": "Spawner )" + std::to_string(sp) +
             R"(", "position": [)" + std::to_string(sp * 10) + R"(, 0, 0], "children": [)";
        // Deals the cars out in steps of 20: spawner 3 gets cars 3, 23, 43 and so on. As 1244 is
        // 62 * 20 + 4, spawners 0 to 3 hold 63 cars and the others 62.
        for (int c = sp; c < cars; c += spawners) {
            // The first car under a spawner has c equal to sp, below 20, and takes no comma.
            if (c >= spawners) s += ", ";
            // Each copy changes values of its template: carValue runs from 1 to 5 (car 7 gets 1 +
            // 7 % 5 = 3), and the front wheel's radius becomes 0.5 instead of 0.4.
            s += R"({"instance": "car", "name": "Car )" + std::to_string(c) + R"(", "position": [0, 0, )" +
                 std::to_string(c) + R"(], "fields": {"CarLogic": {"carValue": )" +
                 std::to_string(1 + c % 5) + R"(, "spawner": "#spawner)" + std::to_string(sp) +
                 R"("}}, "overrides": {"Front": {"fields": {"WheelLogic": {"radius": 0.5}}}}})";
        }
        s += "]}";
    }
    return s + "]}";
}

void BM_LoadTown(benchmark::State& state) {
    registerTypes();
    const std::string json = townJson();
    const SceneSettings settings = benchSettings();
    std::size_t objects = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto engine = std::make_unique<Engine>();
        // The callback holds json and settings by reference; both outlive the engine, which is
        // gone by the end of each pass.
        engine->registerScene(1, "town", [&](Scene& s) { return loadScene(s, json, settings, "town.json"); });
        state.ResumeTiming();
        if (auto err = engine->loadSceneNow(1)) {
            // SkipWithError only marks the run as failed; the break is what leaves the loop.
            state.SkipWithError(err->c_str());
            break;
        }
        // The count must be read before the reset destroys the engine, and the teardown is kept
        // out of the timing.
        state.PauseTiming();
        objects = engine->scene().objectCount();
        engine.reset();
        state.ResumeTiming();
    }
    state.counters["objects"] = static_cast<double>(objects);
    state.counters["json_kB"] = static_cast<double>(json.size()) / 1024.0;
}
BENCHMARK(BM_LoadTown)->Unit(benchmark::kMillisecond);

// The anchor: parsing the town's text with the JSON library alone, which any load has to do.
void BM_ParseTownJson(benchmark::State& state) {
    const std::string json = townJson();
    for (auto _ : state)
        benchmark::DoNotOptimize(nlohmann::json::parse(json));
}
BENCHMARK(BM_ParseTownJson)->Unit(benchmark::kMillisecond);

// The checking half alone: parse, unfold and check, without building.
void BM_CheckTown(benchmark::State& state) {
    registerTypes();
    const std::string json = townJson();
    const SceneSettings settings = benchSettings();
    for (auto _ : state) {
        // No engine is created here; the result is empty on success and otherwise holds the error
        // text.
        auto err = checkScene(json, settings, "town.json");
        if (err) {
            state.SkipWithError(err->c_str());
            break;
        }
    }
}
BENCHMARK(BM_CheckTown)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
