#pragma once
// Playing a session again: the recorder notes at the end of every frame what reached the input
// state and which screen the UI laid out for; a replay puts the same back before each frame, on
// the same seed, so the game comes out the same. The state hash sums up what the game came to,
// so two runs can be compared by one number.

#include <cstdint>
#include <cstdio>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/input/input_recording.h"
#include "engine/scene/service.h"
#include "engine/store/store.h"

namespace eng {
class Engine;
}

namespace app {

// A store in front of another that remembers every key written through it, for the hash.
class WrittenKeys : public eng::KeyValueStore {
public:
    explicit WrittenKeys(eng::KeyValueStore& inner) : inner_(inner) {}
    const std::set<std::string, std::less<>>& keys() const { return keys_; }
    bool flush() override { return inner_.flush(); }
    bool sync() override { return inner_.sync(); }

protected:
    std::optional<eng::StoreValue> read(std::string_view key) const override { return inner_.get(key); }
    bool write(std::string_view key, const eng::StoreValue& value) override;
    bool eraseAll() override;
    bool writeAll(const std::vector<eng::StoreEntry>& entries) override;

private:
    eng::KeyValueStore& inner_;
    std::set<std::string, std::less<>> keys_;
};

class InputRecorder : public eng::Service {
public:
    static constexpr int kOrder = eng::ServiceOrder::kApp;
    explicit InputRecorder(eng::Engine& engine) : engine_(engine) {}
    void onStage(eng::Stage stage) override;
    eng::InputRecording recording; // the caller sets its seed and scene

private:
    eng::Engine& engine_;
    std::optional<eng::Vec2> screen_;
};

// Feeds a recording back: call before(frame) ahead of stepping each frame, from frame 0 on.
class InputPlayer {
public:
    InputPlayer(eng::Engine& engine, const eng::InputRecording& recording)
        : engine_(engine), recording_(recording) {}
    void before(int frame);

private:
    eng::Engine& engine_;
    const eng::InputRecording& recording_;
    std::size_t next_ = 0;
};

// Plays a recording back on an engine that has loaded the recording's scene on its seed, on a
// save of its own: each frame gets the input its recording's frame had, then steps.
void playRecording(eng::Engine& engine, const eng::InputRecording& recording);

// Prints the state hash at the end of every frame, "frame N hash H" from frame 0 on, so that two
// runs of one session (its recording and a replay, or a replay in each build) can be compared
// line by line: the first line that differs is the frame where they part.
class HashTrace : public eng::Service {
public:
    static constexpr int kOrder = eng::ServiceOrder::kApp;
    explicit HashTrace(eng::Engine& engine) : engine_(engine) {}
    void start(const WrittenKeys& saves, std::FILE* out) {
        saves_ = &saves;
        out_ = out;
    }
    void onStage(eng::Stage stage) override;

private:
    eng::Engine& engine_;
    const WrittenKeys* saves_ = nullptr;
    std::FILE* out_ = nullptr;
    int frame_ = 0;
};

// Balance, levels, tutorial step, carried wrecks, every saved key and its value, the piles left
// in each garbage place, and where the truck, the character and every car stand on a 1 cm grid.
std::uint64_t stateHash(eng::Engine& engine, const WrittenKeys& saves);
std::string formatHash(std::uint64_t hash);

// The line a recorded or replayed run ends with: the summary (or the demo scene's line) and the
// state hash.
std::string hashedSummaryLine(eng::Engine& engine, const WrittenKeys& saves);

} // namespace app
