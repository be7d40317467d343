#include "engine/scene/engine.h"

#include <algorithm>
#include <atomic>

#include "engine/core/log.h"

namespace eng {

std::size_t detail::nextServiceSlot() {
    static std::atomic<std::size_t> next{0};
    return next++;
}

Engine::Engine(EngineOptions options) : random_(options.seed) {
    if (options.clock) {
        clock_ = std::move(options.clock);
    } else {
        auto vc = std::make_unique<VirtualClock>();
        virtualClock_ = vc.get();
        clock_ = std::move(vc);
    }
    startTime_ = lastNow_ = clock_->now();
    scene_ = std::make_unique<Scene>(*this);
    setRecordClock(&time_.preciseUnscaledTime);
}

Engine::~Engine() {
    if (recordClock() == &time_.preciseUnscaledTime) setRecordClock(nullptr);
    // Whoever listened may be gone already; what the teardown pauses or resumes is no news.
    pauseListeners_.clear();
    // Components may still talk to services while they are destroyed.
    // Services go before the (now empty) scene, which they may still be listening to.
    scene_->unloadAll(false);
    // A service going may still look up one that went before it; it finds it as before.
    forgetServices_ = true;
    bySlot_.clear();
    staged_.clear();
    while (!services_.empty())
        services_.pop_back();
    scene_.reset();
}

Service& Engine::adopt(std::unique_ptr<Service> created, std::type_index type, int order, std::size_t slot) {
    Service& service = *created;
    serviceIndex_.emplace(type, services_.size());
    services_.push_back(std::move(created));
    remember(slot, service);
    service.stageOrder_ = order;
    staged_.push_back(&service);
    std::size_t index = staged_.size() - 1;
    for (; index > 0 && staged_[index - 1]->stageOrder_ > order; --index)
        std::swap(staged_[index - 1], staged_[index]);
    // One asked for during a stage runs in it when its place comes after the running one.
    if (stageCursor_ && index <= *stageCursor_) ++*stageCursor_;
    return service;
}

void Engine::runStage(Stage stage) {
    std::size_t i = 0;
    std::size_t* outer = stageCursor_;
    stageCursor_ = &i;
    for (; i < staged_.size(); ++i)
        staged_[i]->onStage(stage);
    stageCursor_ = outer;
}

void Engine::physicsStep() {
    fixedTime_ += time_.fixedDeltaTime;
    time_.fixedTime = static_cast<float>(fixedTime_);
    time_.preciseFixedTime = fixedTime_;
    time_.inFixedStep = true;
    float frameDelta = time_.deltaTime;
    double preciseFrameDelta = time_.preciseDeltaTime;
    time_.deltaTime = time_.fixedDeltaTime;
    time_.preciseDeltaTime = time_.fixedDeltaTime;
    scene_->runPendingStarts();
    scene_->fixedUpdateAll();
    runStage(Stage::PhysicsTweens);
    runStage(Stage::PhysicsSimulate);
    runStage(Stage::PhysicsTriggers);
    runStage(Stage::PhysicsLate);
    time_.deltaTime = frameDelta;
    time_.preciseDeltaTime = preciseFrameDelta;
    time_.inFixedStep = false;
}

void Engine::setPaused(PauseReason reason, bool paused) {
    const bool was = this->paused();
    const auto bit = static_cast<unsigned>(reason);
    pauseReasons_ = paused ? (pauseReasons_ | bit) : (pauseReasons_ & ~bit);
    if (this->paused() == was) return;
    // A listener may remove itself while hearing the news; walk a copy.
    auto listeners = pauseListeners_;
    for (auto& [id, listener] : listeners)
        listener(this->paused());
}

int Engine::addPauseListener(PauseListener listener) {
    pauseListeners_.emplace_back(nextPauseListener_, std::move(listener));
    return nextPauseListener_++;
}

void Engine::removePauseListener(int id) {
    std::erase_if(pauseListeners_, [id](const auto& entry) { return entry.first == id; });
}

void Engine::frame() {
    double now = clock_->now();
    double real = std::max(0.0, now - lastNow_);
    lastNow_ = now;
    if (paused()) {
        // Only input, the UI and drawing: nothing that the game's clocks would see.
        pausedSeconds_ += real;
        time_.deltaTime = 0;
        time_.unscaledDeltaTime = 0;
        time_.preciseDeltaTime = 0;
        time_.preciseUnscaledDeltaTime = 0;
        runStage(Stage::Input);
        runStage(Stage::Render);
        return;
    }
    time_.preciseUnscaledDeltaTime = real;
    time_.preciseUnscaledTime = now - startTime_ - pausedSeconds_;
    time_.unscaledDeltaTime = static_cast<float>(real);
    time_.unscaledTime = static_cast<float>(time_.preciseUnscaledTime);
    double scaled =
        std::min(real, static_cast<double>(time_.maximumDeltaTime)) * std::max(0.0f, time_.timeScale);
    gameTime_ += scaled;
    time_.preciseDeltaTime = scaled;
    time_.preciseTime = gameTime_;
    time_.deltaTime = static_cast<float>(scaled);
    time_.time = static_cast<float>(gameTime_);
    ++time_.frameCount;

    runStage(Stage::Input);
    accumulator_ += scaled;
    const double step = time_.fixedDeltaTime;
    if (!(step > 0)) {
        // Without a positive step the loop below would never end; skip this frame's steps.
        log::error("the physics step must be longer than 0 seconds; it is set back to 0.02");
        time_.fixedDeltaTime = kFixedDeltaTime;
        accumulator_ = 0;
    }
    // A step is owed once its time is due, by the same rule as every other timer: frames
    // of 0.02 s or 1/60 s must not skip or delay steps through rounding.
    while (step > 0 && isDue(accumulator_, step)) {
        accumulator_ -= step;
        physicsStep();
    }
    scene_->runPendingStarts();
    scene_->updateAll();
    runStage(Stage::Routines);
    runStage(Stage::FrameTweens);
    scene_->lateUpdateAll();
    runStage(Stage::Render);
    runStage(Stage::EndOfFrame);
    scene_->processDestroys(time_.preciseTime);

    if (pendingLoad_) {
        int index = *pendingLoad_;
        pendingLoad_.reset();
        if (auto err = loadSceneNow(index)) {
            fatalError_ = *err;
            log::error(*err);
        }
    }
}

void Engine::registerScene(int buildIndex, std::string name, SceneBuilder builder) {
    scenes_[buildIndex] = SceneEntry{std::move(name), std::move(builder)};
}

void Engine::loadScene(int buildIndex) {
    pendingLoad_ = buildIndex;
}

const std::string& Engine::activeSceneName() const {
    static const std::string none;
    auto it = scenes_.find(activeScene_);
    return it == scenes_.end() ? none : it->second.name;
}

std::optional<std::string> Engine::loadSceneNow(int buildIndex) {
    auto it = scenes_.find(buildIndex);
    // An unknown index fails before anything is unloaded, so the current scene stays in place.
    if (it == scenes_.end()) return "no scene is registered with build index " + std::to_string(buildIndex);
    scene_->unloadAll(true);
    activeScene_ = buildIndex;
    // Roots that outlived the unload, noted so that a failed build can be told apart from them
    // when it is discarded.
    std::vector<Transform*> survivors = scene_->roots();
    scene_->beginLoading();
    std::optional<std::string> error;
    try {
        error = it->second.builder(*scene_);
    } catch (const std::exception& e) {
        error = std::string("building scene '") + it->second.name + "' failed: " + e.what();
    }
    if (error) {
        // Leave nothing half-built behind: drop whatever the builder made.
        scene_->finishLoadingDiscarded(survivors);
        activeScene_ = -1;
        return error;
    }
    scene_->finishLoading();
    return std::nullopt;
}

} // namespace eng
