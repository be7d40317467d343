#include "game/core/save_system_manager.h"

#include "engine/store/store.h"

namespace game {

bool SaveSystemManager::saveSystemEnabled = true;

namespace {

eng::KeyValueStore* gStore = nullptr;
bool gWarnedUnbound = false;

// The bound store, or null after telling the log once that nothing is kept.
eng::KeyValueStore* store() {
    if (!gStore && !gWarnedUnbound) {
        gWarnedUnbound = true;
        eng::log::warning("[SAVE] - No store is bound; progress is not kept.");
    }
    return gStore;
}

} // namespace

void SaveSystemManager::Bind(eng::KeyValueStore* store) {
    gStore = store;
    gWarnedUnbound = false;
}

eng::KeyValueStore* SaveSystemManager::boundStore() {
    return gStore;
}

void SaveSystemManager::SaveField(std::string_view key, int value) {
    if (!saveSystemEnabled) return;
    if (auto* s = store()) s->setInt(key, value);
}

void SaveSystemManager::SaveField(std::string_view key, float value) {
    if (!saveSystemEnabled) return;
    if (auto* s = store()) s->setFloat(key, value);
}

void SaveSystemManager::SaveField(std::string_view key, const std::string& value) {
    if (!saveSystemEnabled) return;
    if (auto* s = store()) s->setString(key, value);
}

void SaveSystemManager::SaveField(std::string_view key, const char* value) {
    SaveField(key, std::string(value ? value : ""));
}

void SaveSystemManager::SaveField(std::string_view key, bool value) {
    if (!saveSystemEnabled) return;
    if (auto* s = store()) s->setInt(key, value ? 1 : 0);
}

int SaveSystemManager::LoadField(std::string_view key, int defaultValue) {
    if (!saveSystemEnabled) return defaultValue;
    auto* s = store();
    return s ? s->getInt(key, defaultValue) : defaultValue;
}

float SaveSystemManager::LoadField(std::string_view key, float defaultValue) {
    if (!saveSystemEnabled) return defaultValue;
    auto* s = store();
    return s ? s->getFloat(key, defaultValue) : defaultValue;
}

std::string SaveSystemManager::LoadField(std::string_view key, const std::string& defaultValue) {
    if (!saveSystemEnabled) return defaultValue;
    auto* s = store();
    return s ? s->getString(key, defaultValue) : defaultValue;
}

std::string SaveSystemManager::LoadField(std::string_view key, const char* defaultValue) {
    return LoadField(key, std::string(defaultValue ? defaultValue : ""));
}

bool SaveSystemManager::LoadField(std::string_view key, bool defaultValue) {
    if (!saveSystemEnabled) return defaultValue;
    auto* s = store();
    return s ? s->getInt(key, defaultValue ? 1 : 0) != 0 : defaultValue;
}

void SaveSystemManager::ClearAllData() {
    if (auto* s = store()) s->deleteAll();
    eng::log::info("All Data Cleared!");
}

void SaveSystemManager::Flush() {
    if (gStore) gStore->flush();
}

} // namespace game
