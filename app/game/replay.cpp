/*
 * Records a session's input, plays it back and reduces the resulting game to one hash. At the end
 * of a frame the recorder stores events and screen changes under the frame's number, skipping
 * frames that had neither; the player applies them ahead of the frame with the same number.
 * WrittenKeys sits in front of the real store and collects the key names that stateHash then reads
 * back through it. Recording and replay must therefore count frames alike from 0, and stateHash
 * must feed its values in a fixed order.
 */
#include "app/game/replay.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "app/demo/demo_mover.h"
#include "app/game/summary.h"
#include "engine/input/input_service.h"
#include "engine/platform/headless/runner.h"
#include "engine/scene/engine.h"
#include "engine/ui/ui_system.h"
#include "game/character/player_controller.h"
#include "game/core/game_controller.h"
#include "game/core/game_manager.h"
#include "game/traffic/car.h"
#include "game/traffic/garbage.h"
#include "game/truck/truck_controller.h"
#include "game/ui/tutorial_controller.h"

namespace app {

// The key is noted before the inner store answers, so it enters the hash even if the write fails.
// The index follows the order of StoreValue's alternatives: 0 int, 1 float, 2 string.
bool WrittenKeys::write(std::string_view key, const eng::StoreValue& value) {
    keys_.emplace(key);
    return value.index() == 0   ? inner_.setInt(key, std::get<0>(value))
           : value.index() == 1 ? inner_.setFloat(key, std::get<1>(value))
                                : inner_.setString(key, std::get<2>(value));
}

bool WrittenKeys::writeAll(const std::vector<eng::StoreEntry>& entries) {
    for (const eng::StoreEntry& e : entries)
        keys_.insert(e.first);
    return inner_.setAll(entries);
}

// Forgets the names too, so keys from before the wipe no longer count in the hash.
bool WrittenKeys::eraseAll() {
    keys_.clear();
    return inner_.deleteAll();
}

void InputRecorder::onStage(eng::Stage stage) {
    if (stage != eng::Stage::EndOfFrame) return;
    eng::RecordedFrame f;
    // Counts quiet frames as well, so the replay runs to the full length. With input in frame 2
    // alone, three frames leave changes for 0 (its screen) and 2, and `frames` is 3.
    f.frame = recording.frames++;
    f.events = engine_.service<eng::InputService>().state().events();
    const eng::Vec2 screen = engine_.service<eng::UiSystem>().screenSize();
    // `screen_` starts empty, so the first frame always stores its size; later ones do so only
    // when it differs.
    if (!screen_ || *screen_ != screen) f.screen = screen_ = screen;
    if (f.screen || !f.events.empty()) recording.changes.push_back(std::move(f));
}

// Relies on changes sorted by frame and on calls with rising numbers, as `next_` only moves
// forward. With changes at 0 and 120, the calls for 1 to 119 return without touching anything.
void InputPlayer::before(int frame) {
    while (next_ < recording_.changes.size() && recording_.changes[next_].frame < frame)
        ++next_;
    if (next_ >= recording_.changes.size() || recording_.changes[next_].frame != frame) return;
    const eng::RecordedFrame& f = recording_.changes[next_++];
    if (f.screen) {
        eng::UiSystem& ui = engine_.service<eng::UiSystem>();
        // The recording holds the size alone, so the safe area already set is kept.
        ui.setScreen(*f.screen, ui.safeArea());
    }
    eng::InputService& input = engine_.service<eng::InputService>();
    for (const eng::InputEvent& e : f.events)
        input.apply(e);
}

void playRecording(eng::Engine& engine, const eng::InputRecording& recording) {
    eng::HeadlessRunner runner(engine);
    InputPlayer player(engine, recording);
    for (int frame = 0; frame < recording.frames && !engine.quitRequested(); ++frame) {
        // Input goes in before the step, so that the frame being stepped sees it.
        player.before(frame);
        runner.stepFrame();
    }
}

void HashTrace::onStage(eng::Stage stage) {
    // Until start() has been called nothing prints and `frame_` stays at 0.
    if (stage != eng::Stage::EndOfFrame || !saves_ || !out_) return;
    std::fprintf(out_, "frame %d hash %s\n", frame_++, formatHash(stateHash(engine_, *saves_)).c_str());
}

namespace {

// 64-bit FNV-1a: each byte is xored in first and then multiplied, so the order of the bytes
// changes the result.
struct Fnv {
    std::uint64_t h = 14695981039346656037ull;
    void bytes(const void* data, std::size_t n) {
        const auto* p = static_cast<const unsigned char*>(data);
        for (std::size_t i = 0; i < n; ++i)
            h = (h ^ p[i]) * 1099511628211ull;
    }
    void i64(std::int64_t v) { bytes(&v, sizeof v); }
    void text(std::string_view s) {
        // The length goes first to keep neighbouring texts apart: "ab", "c" and "a", "bc" would
        // otherwise give the same bytes.
        i64(static_cast<std::int64_t>(s.size()));
        bytes(s.data(), s.size());
    }
    void at(eng::Vec3 p) {
        // Rounds to hundredths, so 1.234 and 1.2341 both hash as 123.
        for (float c : {p.x, p.y, p.z})
            i64(std::llround(static_cast<double>(c) * 100.0));
    }
};

} // namespace

// Objects that do not exist, as in a scene without the game, are simply left out. Changing what is
// fed or its order changes every hash, so compare only hashes made by the same code.
std::uint64_t stateHash(eng::Engine& engine, const WrittenKeys& saves) {
    Fnv f;
    if (const auto* gm = game::GameManager::instance.get()) {
        f.i64(gm->playerMoneyAmount);
        f.i64(gm->playerCarAmount);
    }
    if (const auto* gc = game::GameController::instance.get()) f.i64(gc->levelIndex);
    if (const auto* tc = game::TutorialController::instance.get()) f.i64(tc->activeTutorialIndex);
    // The set is sorted, so the order in which keys were first written does not matter.
    for (const std::string& key : saves.keys()) {
        f.text(key);
        const std::optional<eng::StoreValue> v = saves.get(key);
        if (!v) continue;
        // The type is hashed as well, so an int and a float with the same bits stay different.
        f.i64(static_cast<std::int64_t>(v->index()));
        if (const auto* i = std::get_if<std::int32_t>(&*v)) f.i64(*i);
        if (const auto* x = std::get_if<float>(&*v)) {
            std::uint32_t bits;
            // Saved floats count bit for bit, unlike the rounded positions below.
            std::memcpy(&bits, x, sizeof bits);
            f.i64(bits);
        }
        if (const auto* s = std::get_if<std::string>(&*v)) f.text(*s);
    }
    eng::Scene& scene = engine.scene();
    for (const game::GarbagePlace* place : scene.findAll<game::GarbagePlace>())
        f.i64(place->transform().childCount());
    if (const auto* truck = game::TruckController::instance.get()) f.at(truck->transform().position());
    if (const auto* player = game::PlayerController::instance.get()) f.at(player->transform().position());
    for (const game::Car* car : scene.findAll<game::Car>())
        f.at(car->transform().position());
    return f.h;
}

std::string formatHash(std::uint64_t hash) {
    char buf[20];
    // Pads with zeros to 16 digits, so 255 ends in "ff" after 14 zeros; with the closing null that
    // is 17 of the 20 bytes.
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(hash));
    return buf;
}

std::string hashedSummaryLine(eng::Engine& engine, const WrittenKeys& saves) {
    const std::optional<std::string> demoLine = demoExitLine(engine.scene());
    return (demoLine ? *demoLine : formatSummary(summarize())) + ", state hash " +
           formatHash(stateHash(engine, saves));
}

} // namespace app
