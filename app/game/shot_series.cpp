#include "app/game/shot_series.h"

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

void ShotSeries::onStage(eng::Stage stage) {
    if (stage != eng::Stage::EndOfFrame || !view_ || every_ <= 0 || engine_.time().time < next_) return;
    const long whole = std::lround(next_);
    char name[48];
    std::snprintf(name, sizeof name, "shot-%02ldm%02lds.png", whole / 60, whole % 60);
    next_ += every_;
    takeNow(name);
}

void ShotSeries::takeNow(const std::string& name) {
    if (!view_) return;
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
