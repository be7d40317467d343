#pragma once
// The per-engine scheduler behind startRoutine and invokeLater.

#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/slot_pool.h"
#include "engine/routine/routine.h"
#include "engine/scene/engine.h"

namespace eng {

class Routines : public Service, public SceneListener {
public:
    static constexpr int kOrder = ServiceOrder::kRoutines;
    explicit Routines(Engine& engine);
    ~Routines() override;

    RoutineHandle start(Component& host, Routine routine);
    void stop(RoutineHandle handle);
    void stopAll(const Component& host);
    bool running(RoutineHandle handle) const;
    void invokeLater(Component& target, std::string operation, float seconds);
    std::size_t runningCount() const { return entries_.count(); }

    void onStage(Stage stage) override;
    void onObjectDeactivated(Object& object) override;
    void onComponentDestroyed(Component& component) override;

private:
    friend void detail::suspendOn(Routine::Handle, WaitKind, double, std::function<bool()>, RoutineHandle);
    friend bool detail::routineRunning(Routine::Handle, RoutineHandle);
    friend class Routine;

    struct Entry {
        Routine::Handle coroutine;
        Ref<Component> host;
        bool resuming = false;
        bool stopRequested = false;
        WaitKind wait = WaitKind::None;
        int waitFrame = 0;
        double until = 0;
        std::function<bool()> condition;
        RoutineHandle other;
        std::vector<std::uint32_t> children; // started by `co_await child()`; end with this one
    };

    std::uint32_t allocate(Component& host, Routine::Handle h);
    RoutineHandle handleOf(std::uint32_t index) const { return entries_.idOf(index); }
    void resume(std::uint32_t index);
    void finish(std::uint32_t index);
    bool due(const Entry& e) const;
    void runDelayedCalls();

    Engine& engine_;
    SlotPool<Entry, RoutineHandle> entries_;
    // Started routines in start order. A slot freed and taken again before the list is tidied
    // shows up twice; the generation tells the stale entry from the live one.
    std::vector<RoutineHandle> order_;
    std::unordered_map<std::uint32_t, std::vector<std::uint32_t>> byHost_; // host slot -> entries
    bool orderDirty_ = false;

    struct Delayed {
        Ref<Component> target;
        std::string operation;
        double due;
    };
    std::vector<Delayed> delayed_;
};

} // namespace eng
