/*
 * Keeps the slot table behind handles; the constructor takes slot 0 so that index 0 names no
 * target, and bind skips ids without a slot.
 */
#include "engine/scene/ref.h"

namespace eng::detail {

thread_local const RemapTable* activeRemap = nullptr;

HandleTable::HandleTable() {
    slots_.acquire();
}

HandleId HandleTable::allocate(Handled* target) {
    HandleId id = slots_.acquire();
    slots_[id.index] = target;
    return id;
}

void HandleTable::bind(HandleId id, Handled* target) {
    if (Handled** slot = slots_.get(id)) *slot = target;
}

void HandleTable::release(HandleId id) {
    slots_.release(id);
}

} // namespace eng::detail
