#include "game/core/save_system_manager.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "engine/store/store.h"

namespace game {

bool SaveSystemManager::saveSystemEnabled = true;

namespace {

eng::KeyValueStore* gStore = nullptr;
bool gWarnedUnbound = false;
int gBatchDepth = 0;
bool gSyncNow = false;      // a batch in progress asked for its commit to be synced
bool gUnsynced = false;     // a commit since the last sync
double gUnsyncedSince = -1; // the first frame's time that saw it; -1 before

// Saves not in the store yet: those of the batch in progress, and those of commits that
// failed (a full disk), which go again with the next commit so nothing is lost once the
// store takes writes again.
std::vector<eng::StoreEntry> gPending;
// Reports waiting for the commit of the saves before them.
std::vector<std::function<void()>> gReports;
// A store that refuses every commit for hours keeps the newest reports only.
constexpr std::size_t kMaxReports = 256;

void sendReports() {
    // A report may save and so commit again: take each off the queue before it runs.
    while (!gReports.empty() && gPending.empty() && gBatchDepth == 0) {
        std::function<void()> report = std::move(gReports.front());
        gReports.erase(gReports.begin());
        report();
    }
}

// The bound store, or null after telling the log once that nothing is kept.
eng::KeyValueStore* store() {
    if (!gStore && !gWarnedUnbound) {
        gWarnedUnbound = true;
        eng::log::warning("[SAVE] - No store is bound; progress is not kept.");
    }
    return gStore;
}

void commit() {
    if (gPending.empty()) return;
    auto* s = store();
    if (!s) {
        gPending.clear();
        return;
    }
    if (!s->setAll(gPending)) return;
    gPending.clear();
    gUnsynced = true;
    if (gSyncNow && s->sync()) {
        gUnsynced = false;
        gUnsyncedSince = -1;
    }
    gSyncNow = false;
}

void commitAndReport() {
    commit();
    sendReports();
}

void put(std::string_view key, eng::StoreValue value) {
    bool replaced = false;
    for (eng::StoreEntry& e : gPending)
        if (e.first == key) {
            e.second = std::move(value);
            replaced = true;
            break;
        }
    if (!replaced) gPending.emplace_back(std::string(key), std::move(value));
    if (gBatchDepth == 0) commitAndReport();
}

// What a batch in progress holds for the key, if anything.
const eng::StoreValue* pending(std::string_view key) {
    for (const eng::StoreEntry& e : gPending)
        if (e.first == key) return &e.second;
    return nullptr;
}

template <class T> T get(std::string_view key, const T& defaultValue) {
    if (const eng::StoreValue* v = pending(key))
        if (const T* same = std::get_if<T>(v)) return *same;
    auto* s = store();
    if (!s) return defaultValue;
    if constexpr (std::is_same_v<T, std::int32_t>)
        return s->getInt(key, defaultValue);
    else if constexpr (std::is_same_v<T, float>)
        return s->getFloat(key, defaultValue);
    else
        return s->getString(key, defaultValue);
}

void outOfRange(std::string_view key, const std::string& saved, const std::string& range,
                const std::string& used) {
    eng::log::error("[SAVE] - Saved \"" + std::string(key) + "\" = " + saved + " is out of range " + range +
                    "; using " + used);
}

std::string number(float v) {
    if (std::isnan(v)) return "nan";
    if (std::isinf(v)) return v > 0 ? "inf" : "-inf";
    std::string s = std::to_string(v);
    while (s.size() > 1 && s.back() == '0')
        s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s;
}

} // namespace

SaveBatch::SaveBatch(Sync sync) {
    ++gBatchDepth;
    if (sync == Sync::Now) gSyncNow = true;
}

SaveBatch::~SaveBatch() {
    if (--gBatchDepth == 0) commitAndReport();
}

void SaveSystemManager::Bind(eng::KeyValueStore* store) {
    gStore = store;
    gPending.clear();
    gReports.clear();
    gSyncNow = gUnsynced = false;
    gUnsyncedSince = -1;
    gWarnedUnbound = false;
}

// Reads the pointer directly, so asking whether a store is bound does not use up the warning.
eng::KeyValueStore* SaveSystemManager::boundStore() {
    return gStore;
}

void SaveSystemManager::SaveField(std::string_view key, int value) {
    if (!saveSystemEnabled) return;
    put(key, eng::StoreValue(std::int32_t{value}));
}

void SaveSystemManager::SaveField(std::string_view key, float value) {
    if (!saveSystemEnabled) return;
    put(key, eng::StoreValue(value));
}

void SaveSystemManager::SaveField(std::string_view key, const std::string& value) {
    if (!saveSystemEnabled) return;
    put(key, eng::StoreValue(value));
}

// Without this overload a literal would match the catch-all template and be logged instead of
// saved. Null is saved as an empty text, because building a std::string from null is undefined.
void SaveSystemManager::SaveField(std::string_view key, const char* value) {
    SaveField(key, std::string(value ? value : ""));
}

void SaveSystemManager::SaveField(std::string_view key, bool value) {
    if (!saveSystemEnabled) return;
    put(key, eng::StoreValue(std::int32_t{value ? 1 : 0}));
}

int SaveSystemManager::LoadField(std::string_view key, int defaultValue) {
    if (!saveSystemEnabled) return defaultValue;
    return get<std::int32_t>(key, defaultValue);
}

float SaveSystemManager::LoadField(std::string_view key, float defaultValue) {
    if (!saveSystemEnabled) return defaultValue;
    return get<float>(key, defaultValue);
}

std::string SaveSystemManager::LoadField(std::string_view key, const std::string& defaultValue) {
    if (!saveSystemEnabled) return defaultValue;
    return get<std::string>(key, defaultValue);
}

namespace {
// "[lo, hi]", built by appending: GCC 12's release build warns of overlapping copies in the
// operator+ chain that read the same.
std::string rangeText(const std::string& lowest, const std::string& highest) {
    std::string text = "[";
    text += lowest;
    text += ", ";
    text += highest;
    text += ']';
    return text;
}
} // namespace

int SaveSystemManager::LoadField(std::string_view key, int defaultValue, int lowest, int highest) {
    const int v = LoadField(key, defaultValue);
    if (v >= lowest && v <= highest) return v;
    const int used = std::clamp(v, lowest, highest);
    outOfRange(key, std::to_string(v), rangeText(std::to_string(lowest), std::to_string(highest)),
               std::to_string(used));
    return used;
}

float SaveSystemManager::LoadField(std::string_view key, float defaultValue, float lowest, float highest,
                                   float fallback) {
    const float v = LoadField(key, defaultValue);
    if (v >= lowest && v <= highest) return v;
    const float used =
        std::isfinite(v) ? std::clamp(v, lowest, highest) : std::clamp(fallback, lowest, highest);
    outOfRange(key, number(v), rangeText(number(lowest), number(highest)), number(used));
    return used;
}

std::string SaveSystemManager::LoadField(std::string_view key, const char* defaultValue) {
    return LoadField(key, std::string(defaultValue ? defaultValue : ""));
}

bool SaveSystemManager::LoadField(std::string_view key, bool defaultValue) {
    if (!saveSystemEnabled) return defaultValue;
    return get<std::int32_t>(key, defaultValue ? 1 : 0) != 0;
}

void SaveSystemManager::ClearAllData() {
    gPending.clear();
    if (auto* s = store()) s->deleteAll();
    eng::log::info("All Data Cleared!");
    sendReports();
}

void SaveSystemManager::AfterCommit(std::function<void()> report) {
    if (!report) return;
    if (gReports.size() >= kMaxReports) {
        gReports.erase(gReports.begin());
        static bool told = false;
        if (!told)
            eng::log::warning(
                "[SAVE] - Saves keep failing; the oldest reports waiting for them are dropped.");
        told = true;
    }
    gReports.push_back(std::move(report));
    sendReports();
}

void SaveSystemManager::SyncIfDue(double now) {
    if (!gUnsynced || !gStore) return;
    if (gUnsyncedSince < 0 || now < gUnsyncedSince) gUnsyncedSince = now;
    if (now - gUnsyncedSince < kSyncAfterSeconds) return;
    if (gStore->sync()) {
        gUnsynced = false;
        gUnsyncedSince = -1;
    }
}

int SaveSystemManager::CommitHeldBack() {
    if (gBatchDepth == 0) commitAndReport();
    return static_cast<int>(gPending.size());
}

void SaveSystemManager::Flush() {
    if (gStore) gStore->flush();
}

} // namespace game
