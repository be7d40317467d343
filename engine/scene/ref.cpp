#include "engine/scene/ref.h"

namespace eng::detail {

thread_local const RemapTable* activeRemap = nullptr;

HandleTable& HandleTable::instance() {
    static HandleTable table;
    return table;
}

HandleId HandleTable::allocate(Handled* target) {
    std::uint32_t index;
    if (!free_.empty()) {
        index = free_.back();
        free_.pop_back();
    } else {
        index = static_cast<std::uint32_t>(slots_.size());
        slots_.push_back(Slot{});
    }
    slots_[index].target = target;
    return {index, slots_[index].generation};
}

void HandleTable::bind(HandleId id, Handled* target) {
    if (id.index < slots_.size() && slots_[id.index].generation == id.generation) slots_[id.index].target = target;
}

void HandleTable::release(HandleId id) {
    if (id.index == 0 || id.index >= slots_.size()) return;
    Slot& s = slots_[id.index];
    if (s.generation != id.generation) return;
    s.target = nullptr;
    if (++s.generation == 0) s.generation = 1;
    free_.push_back(id.index);
}

} // namespace eng::detail
