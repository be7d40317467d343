/*
 * Writes screenshots through one offscreen view, which start() must create first; until then
 * requests and frame ends do nothing. A request made during a frame only queues a file name, and
 * the end-of-frame stage saves the queue before it checks whether a timed picture is due. Both
 * routes end in takeNow(), which settles on an unused name and counts only the saves that succeed.
 */
#include "app/game/shot_series.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

#include "engine/core/log.h"
#include "engine/platform/egl/offscreen_view.h"
#include "engine/scene/engine.h"

namespace app {

ShotSeries::ShotSeries(eng::Engine& engine) : engine_(engine) {}
ShotSeries::~ShotSeries() = default;

bool ShotSeries::start(const std::filesystem::path& folder, double everySeconds, std::string* error) {
    view_ = eng::OffscreenView::create(engine_, 540, 960, error);
    if (!view_) return false;
    folder_ = folder;
    every_ = everySeconds;
    next_ = everySeconds;
    return true;
}

namespace {
// Minutes are not carried into hours: 3725 s gives 62m05s.
std::string timeName(double seconds) {
    const long whole = std::lround(seconds);
    char name[32];
    std::snprintf(name, sizeof name, "%02ldm%02lds", whole / 60, whole % 60);
    return name;
}
} // namespace

void ShotSeries::onStage(eng::Stage stage) {
    if (stage != eng::Stage::EndOfFrame || !view_) return;
    for (const std::string& name : pending_)
        takeNow(name);
    pending_.clear();
    if (every_ <= 0 || !eng::isDue(engine_.time().preciseTime, next_)) return;
    const double at = next_;
    // Steps from the due time, not the clock, so a late frame adds no drift. One frame takes at
    // most one timed picture.
    next_ += every_;
    takeNow("shot-" + timeName(at) + ".png");
}

void ShotSeries::takeAtFrameEnd(const std::string& what) {
    if (!view_) return;
    std::string slug;
    for (char c : what) {
        const bool word = std::isalnum(static_cast<unsigned char>(c));
        if (word)
            slug += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        else if (!slug.empty() && slug.back() != '-')
            slug += '-';
    }
    // "Level 2!" has become "level-2-" by now and ends as "level-2".
    while (!slug.empty() && slug.back() == '-')
        slug.pop_back();
    pending_.push_back("shot-" + timeName(engine_.time().preciseTime) + "-" + slug + ".png");
}

void ShotSeries::takeNow(const std::string& wanted) {
    if (!view_) return;
    // Names come from the game time in whole seconds, so short intervals or two milestones in
    // one second would share one: the later pictures get -2, -3... rather than overwrite.
    std::string name = wanted;
    // Without a dot rfind gives npos, which min turns into the length, so the number goes at the
    // end.
    const std::size_t dot = std::min(wanted.rfind('.'), wanted.size());
    for (int n = 2; !used_.insert(name).second; ++n)
        name = wanted.substr(0, dot) + "-" + std::to_string(n) + wanted.substr(dot);
    const std::string path = (folder_ / name).string();
    std::string error;
    if (!view_->saveScreenshot(path, &error)) {
        eng::log::error(error);
        return;
    }
    ++taken_;
    std::printf("screenshot: %s\n", path.c_str());
    std::fflush(stdout);
}

} // namespace app
