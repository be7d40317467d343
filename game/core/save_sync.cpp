#include "game/core/save_sync.h"

#include "game/core/save_system_manager.h"

namespace game {

void SaveSync::onStage(eng::Stage stage) {
    // Unscaled: a paused game still holds its last commits in the system's cache.
    if (stage == eng::Stage::EndOfFrame) SaveSystemManager::SyncIfDue(engine_.time().unscaledTime);
}

} // namespace game
