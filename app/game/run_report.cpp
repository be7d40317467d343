/*
 * Writes a run's progress as JSON lines by comparing the game with what it saw last time. At the
 * end of a frame onStage decides whether a look or a balance sample is due; look() reports the
 * differences through event() and then stores the new state. The first sight of a value only sets
 * the starting point, so progress loaded from a save is not reported as new. start() must succeed
 * before anything is written, and finish() writes the last line and closes the file.
 */
#include "app/game/run_report.h"

#include <algorithm>

#include "game/core/game_controller.h"
#include "game/core/game_manager.h"
#include "game/core/towns.h"
#include "game/economy/construction.h"
#include "game/traffic/ubani_cleaner.h"
#include "game/ui/tutorial_controller.h"

namespace app {

namespace {

// Escapes quotes and backslashes and drops control characters, so the text stays on one line. The
// cast keeps UTF-8 bytes from 0x80 up, which a signed char would make negative and so drop.
std::string quoted(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        if (static_cast<unsigned char>(c) < 0x20) continue;
        out += c;
    }
    return out + "\"";
}

// Adds only objects not yet in the list, compared by address, and never removes any; callers skip
// refs that have become null.
template <class T> void remember(std::vector<eng::Ref<T>>& known, const std::vector<T*>& found) {
    for (T* t : found)
        if (std::none_of(known.begin(), known.end(), [t](const eng::Ref<T>& r) { return r.get() == t; }))
            known.emplace_back(t);
}

} // namespace

// Closes the file of a run that ended without finish(), which sets `out_` to null itself.
RunReport::~RunReport() {
    if (out_) std::fclose(out_);
}

bool RunReport::start(const std::string& file, std::string* error) {
    out_ = std::fopen(file.c_str(), "w");
    if (!out_ && error) *error = "cannot write the run report " + file;
    return out_ != nullptr;
}

void RunReport::onStage(eng::Stage stage) {
    if (stage != eng::Stage::EndOfFrame || !out_) return;
    const double now = engine_.time().preciseTime;
    if (eng::isDue(now, nextLook_)) {
        // Counted from now and not from the missed time, so one long frame leads to one look, not
        // a burst of them.
        nextLook_ = now + kLookEvery;
        look(now);
    }
    // Without a GameManager the due time is left as it is, so the first sample comes as soon as
    // there is one.
    if (eng::isDue(now, nextSample_) && game::GameManager::instance) {
        nextSample_ = now + kSampleEvery;
        std::fprintf(out_, "{\"t\":%.2f,\"money\":%d}\n", now,
                     game::GameManager::instance->playerMoneyAmount);
    }
}

// `kind` goes in unescaped and must be a plain word; `what` is quoted here, so pass it raw.
void RunReport::event(double now, const char* kind, const std::string& what) {
    std::fprintf(out_, "{\"t\":%.2f,\"event\":\"%s\",\"what\":%s,\"town\":%d}\n", now, kind,
                 quoted(what).c_str(), game::currentTown().number);
}

void RunReport::look(double now) {
    const game::GameManager* gm = game::GameManager::instance.get();
    if (!gm) return;
    if (const game::TutorialController* tc = game::TutorialController::instance.get()) {
        // Steps passed between two looks count each.
        for (int s = step_; s >= 0 && s < tc->activeTutorialIndex; ++s)
            event(now, "tutorial", "step " + std::to_string(s) + " done");
        step_ = tc->activeTutorialIndex;
    }
    const int bought[3] = {gm->speedUpgradeIndex, gm->capacityUpgradeIndex, gm->levelUpgradeIndex};
    const char* lines[3] = {"speed", "capacity", "level"};
    for (int k = 0; k < 3; ++k) {
        // -2 marks a line not looked at yet. A jump over several upgrades gives one event with the
        // newest: from index 0 to 2 it writes "speed 3".
        if (upgrades_[k] > -2 && bought[k] > upgrades_[k])
            event(now, "upgrade", std::string(lines[k]) + " " + std::to_string(bought[k] + 1));
        upgrades_[k] = bought[k];
    }
    if (const game::GameController* gc = game::GameController::instance.get()) {
        if (level_ >= 0 && gc->levelIndex > level_)
            event(now, "opened", "district " + std::to_string(gc->levelIndex));
        level_ = gc->levelIndex;
    }
    // Searching the scene is done less often than looking; between searches the known objects are
    // still checked at every look.
    if (eng::isDue(now, nextCensus_)) {
        nextCensus_ = now + kCensusEvery;
        remember(sites_, engine_.scene().findAll<game::Construction>());
        remember(cleaners_, engine_.scene().findAll<game::UbaniCleaner>());
    }
    // What a resumed save had already done is not news; what is first seen later is.
    for (const auto& ref : sites_) {
        const game::Construction* site = ref.get();
        if (!site) continue;
        // Paid means nothing is left to pay: a price of 100 with 100 delivered leaves 0.
        const bool paid = site->constructionPrice - site->constructionHaveItems <= 0;
        // try_emplace stores a value only at first sight. In the first round that is the real
        // state, so a paid site stays silent; later it is false, so a site that first appears
        // already paid is reported once.
        auto it = paid_.try_emplace(site, paid && !firstCensus_ ? false : paid).first;
        if (paid && !it->second) event(now, "site", site->object().name());
        it->second = paid;
    }
    for (const auto& ref : cleaners_) {
        const game::UbaniCleaner* cleaner = ref.get();
        if (!cleaner) continue;
        // The same rule as for the sites: cleaned at the first round is old news, cleaned when
        // found later is an event.
        auto it =
            cleaned_.try_emplace(cleaner, cleaner->cleaned && !firstCensus_ ? false : cleaner->cleaned).first;
        if (cleaner->cleaned && !it->second) event(now, "cleaned", cleaner->object().name());
        it->second = cleaner->cleaned;
    }
    // Reached only when a GameManager exists, so looks made before the game is up do not use up
    // the first round.
    firstCensus_ = false;
}

void RunReport::finished() {
    if (out_) event(engine_.time().preciseTime, "finished", game::currentTown().name);
}

void RunReport::finish(std::uint64_t seed, long long ledger, bool townFinished) {
    if (!out_) return;
    const game::GameManager* gm = game::GameManager::instance.get();
    std::fprintf(
        out_,
        "{\"end\":true,\"t\":%.2f,\"seed\":%llu,\"money\":%d,\"ledger\":%lld,\"finished\":%s,\"towns\":%d}\n",
        engine_.time().preciseTime, static_cast<unsigned long long>(seed), gm ? gm->playerMoneyAmount : 0,
        ledger, townFinished ? "true" : "false", game::townsFinished());
    // Closing and clearing `out_` makes later frames, and a second call, do nothing.
    std::fclose(out_);
    out_ = nullptr;
}

} // namespace app
