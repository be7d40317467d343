#pragma once
// The engine context: time, the random source, the scene, services and the frame.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <typeindex>
#include <vector>

#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/scene/scene.h"
#include "engine/scene/service.h"

namespace eng {

// Fills an empty scene. Returns an error text when the scene cannot be built; the
// builder must then leave nothing behind (the engine removes anything it made anyway).
using SceneBuilder = std::function<std::optional<std::string>(Scene&)>;

struct EngineOptions {
    std::uint64_t seed = 1;
    // Null means a virtual clock that only moves when the headless runner says so.
    std::unique_ptr<Clock> clock;
};

namespace detail {
// A small number per service type, handed out on first use, so that finding a service is
// an index into a list instead of a search by type name: the frame asks many times over.
std::size_t nextServiceSlot();
template <class T> std::size_t serviceSlot() {
    static const std::size_t slot = nextServiceSlot();
    return slot;
}
} // namespace detail

class Engine {
public:
    explicit Engine(EngineOptions options = {});
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    Scene& scene() { return *scene_; }
    Time& time() { return time_; }
    const Time& time() const { return time_; }
    Random& random() { return random_; }
    Clock& clock() { return *clock_; }
    // The virtual clock when the engine runs on one, else null.
    VirtualClock* virtualClock() { return virtualClock_; }

    template <class T> T& service() {
        const std::size_t slot = detail::serviceSlot<T>();
        if (slot < bySlot_.size() && bySlot_[slot]) return static_cast<T&>(*bySlot_[slot]);
        auto it = serviceIndex_.find(std::type_index(typeid(T)));
        if (it != serviceIndex_.end()) return static_cast<T&>(remember(slot, *services_[it->second]));
        return static_cast<T&>(
            adopt(std::make_unique<T>(*this), std::type_index(typeid(T)), T::kOrder, slot));
    }
    template <class T> T* findService() {
        const std::size_t slot = detail::serviceSlot<T>();
        if (slot < bySlot_.size() && bySlot_[slot]) return static_cast<T*>(bySlot_[slot]);
        auto it = serviceIndex_.find(std::type_index(typeid(T)));
        return it == serviceIndex_.end() ? nullptr : static_cast<T*>(&remember(slot, *services_[it->second]));
    }

    // One frame: reads the clock, runs the physics steps owed, then the frame.
    void frame();

    void registerScene(int buildIndex, std::string name, SceneBuilder builder);
    bool hasScene(int buildIndex) const { return scenes_.count(buildIndex) > 0; }
    // Replaces the current scene at the end of this frame.
    void loadScene(int buildIndex);
    // Replaces the current scene now; the error text when it cannot be built.
    std::optional<std::string> loadSceneNow(int buildIndex);
    int activeSceneIndex() const { return activeScene_; }
    const std::string& activeSceneName() const;

    // Set when a deferred scene load failed; the game exits with this message.
    const std::string& fatalError() const { return fatalError_; }
    void requestQuit() { quitRequested_ = true; }
    bool quitRequested() const { return quitRequested_ || !fatalError_.empty(); }

    // Pausing. A paused frame still reads input, lets the UI handle it and draws, so a menu
    // over a frozen game works; but game and real time stand still and no behaviour, physics
    // step, routine or tween runs. Each reason pauses on its own; the game runs again once
    // every reason has let go. Listeners hear each change between running and paused.
    enum class PauseReason : unsigned { Window = 1, Menu = 2 };
    void setPaused(PauseReason reason, bool paused);
    bool paused() const { return pauseReasons_ != 0; }
    bool pausedFor(PauseReason reason) const { return (pauseReasons_ & static_cast<unsigned>(reason)) != 0; }
    using PauseListener = std::function<void(bool paused)>;
    int addPauseListener(PauseListener listener);
    void removePauseListener(int id);

    void runStage(Stage stage);

private:
    void physicsStep();

    std::unique_ptr<Clock> clock_;
    VirtualClock* virtualClock_ = nullptr;
    Time time_;
    Random random_;
    double startTime_ = 0;
    double lastNow_ = 0;
    double gameTime_ = 0;
    double fixedTime_ = 0;
    double accumulator_ = 0;
    std::vector<std::unique_ptr<Service>> services_;
    std::map<std::type_index, std::size_t> serviceIndex_;
    std::vector<Service*> bySlot_; // by detail::serviceSlot, filled as services are asked for
    // The services as the stages run them: by ServiceOrder, then as first asked for.
    std::vector<Service*> staged_;
    std::size_t* stageCursor_ = nullptr; // the running stage's place in staged_
    // Keeps a new service: found by its type and slot from now on, and in the stages by its order.
    Service& adopt(std::unique_ptr<Service> service, std::type_index type, int order, std::size_t slot);
    bool forgetServices_ = false; // set while the services go
    Service& remember(std::size_t slot, Service& service) {
        if (forgetServices_) return service;
        if (slot >= bySlot_.size()) bySlot_.resize(slot + 1, nullptr);
        bySlot_[slot] = &service;
        return service;
    }
    std::unique_ptr<Scene> scene_;
    struct SceneEntry {
        std::string name;
        SceneBuilder builder;
    };
    std::map<int, SceneEntry> scenes_;
    int activeScene_ = -1;
    std::optional<int> pendingLoad_;
    std::string fatalError_;
    bool quitRequested_ = false;
    unsigned pauseReasons_ = 0;
    double pausedSeconds_ = 0; // real time spent paused, kept out of unscaledTime
    std::vector<std::pair<int, PauseListener>> pauseListeners_;
    int nextPauseListener_ = 1;
};

} // namespace eng
