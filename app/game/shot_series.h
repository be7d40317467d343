#pragma once
// Pictures of a long headless run: one into a folder every so many seconds of game time, and a
// last one when the run ends, each named for the game time it shows (shot-05m00s.png), and
// one at the end of the frame in which the autopilot reaches a milestone. Each file written
// is announced on stdout, between the progress lines.

#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/scene/service.h"

namespace eng {
class Engine;
class OffscreenView;
} // namespace eng

namespace app {

class ShotSeries : public eng::Service {
public:
    static constexpr int kOrder = eng::ServiceOrder::kApp;
    explicit ShotSeries(eng::Engine& engine);
    ~ShotSeries() override;
    // False with the reason when no offscreen picture can be made.
    bool start(const std::filesystem::path& folder, double everySeconds, std::string* error);
    void onStage(eng::Stage stage) override;
    // The picture of the game as it stands now, under the given file name in the folder (with
    // a number added when this run already wrote one of that name).
    void takeNow(const std::string& name);
    // A picture at the end of this frame, named for the game time and what it shows.
    void takeAtFrameEnd(const std::string& what);
    int taken() const { return taken_; }

private:
    eng::Engine& engine_;
    std::unique_ptr<eng::OffscreenView> view_;
    std::filesystem::path folder_;
    double every_ = 0;
    double next_ = 0;
    int taken_ = 0;
    std::vector<std::string> pending_;
    std::set<std::string> used_; // names taken this run
};

} // namespace app
