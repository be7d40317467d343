#pragma once
// A session's input as its frames saw it, so that a game can be played again exactly: for each
// frame, the events that reached the input state before it and the screen the UI laid out for,
// with the seed and the scene the session started in. Kept as a small text file of one line per
// event; a file that does not read back whole is refused with the line at fault, never half-used.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/input/input_event.h"

namespace eng {

struct RecordedFrame {
    int frame = 0;              // 0 for the session's first frame
    std::optional<Vec2> screen; // the screen from this frame on, when it changed
    std::vector<InputEvent> events;
};

struct InputRecording {
    std::uint64_t seed = 1;
    int scene = 0;
    int frames = 0;                     // how many frames the session ran
    std::vector<RecordedFrame> changes; // frames with news only, in frame order
};

// What a recording may hold: six hours of frames at 60 a second, a few MiB a recorded hour, and
// far more events in a frame than fingers and keys make. A file past any of them is refused
// as soon as the parse gets there, so an endless or hostile file costs neither memory nor hours.
inline constexpr long long kMaxRecordingFrames = 6LL * 3600 * 60;
inline constexpr std::size_t kMaxRecordingBytes = std::size_t{64} << 20;
inline constexpr std::size_t kMaxRecordingLineBytes = 256;
inline constexpr std::size_t kMaxRecordingEventsPerFrame = 256;

std::string formatRecording(const InputRecording& recording);
// The recording, or what is wrong with the text and on which line.
std::variant<InputRecording, std::string> parseRecording(std::string_view text);

bool saveRecording(const InputRecording& recording, const std::filesystem::path& file, std::string* error);
std::variant<InputRecording, std::string> loadRecording(const std::filesystem::path& file);

} // namespace eng
