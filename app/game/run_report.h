#pragma once
// A run's story for the tuning report (scripts/tune): the balance every few seconds of game
// time and the moment of every milestone and reward, one JSON object a line, so a hundred
// seeded runs can be laid side by side. It only reads the game.
//
// Lines: {"t":S,"money":N} samples; {"t":S,"event":KIND,"what":TEXT,"town":N} for "tutorial"
// steps, "upgrade"s, "site"s paid in full, districts "opened" and "cleaned", and each town
// "finished" (its name as the text); one last {"end":...} line from finish(), with the towns
// the save has finished.

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "engine/scene/engine.h"
#include "engine/scene/ref.h"
#include "engine/scene/service.h"

namespace game {
class Construction;
class UbaniCleaner;
} // namespace game

namespace app {

class RunReport : public eng::Service {
public:
    static constexpr int kOrder = eng::ServiceOrder::kApp;
    explicit RunReport(eng::Engine& engine) : engine_(engine) {}
    ~RunReport() override;

    // Starts writing to `file`; false (with the reason) when it cannot be opened.
    bool start(const std::string& file, std::string* error);
    void onStage(eng::Stage stage) override;
    // The town being played is finished (the autopilot says so).
    void finished();
    // The last line: the end's balance beside the money ledger's sum, and the seed;
    // `townFinished`: the last town is.
    void finish(std::uint64_t seed, long long ledger, bool townFinished);

    static constexpr double kSampleEvery = 5.0;
    static constexpr double kLookEvery = 0.25;
    static constexpr double kCensusEvery = 1.0;

private:
    void look(double now);
    void event(double now, const char* kind, const std::string& what);

    eng::Engine& engine_;
    std::FILE* out_ = nullptr;
    double nextSample_ = 0, nextLook_ = 0, nextCensus_ = 0;
    int step_ = -1, level_ = -1;
    bool firstCensus_ = true;
    int upgrades_[3] = {-2, -2, -2};
    std::vector<eng::Ref<game::Construction>> sites_;
    std::vector<eng::Ref<game::UbaniCleaner>> cleaners_;
    std::map<const void*, bool> paid_, cleaned_;
};

} // namespace app
