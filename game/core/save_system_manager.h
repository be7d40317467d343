#pragma once
// The game's only road to the persistent store: typed save and load by key, and erase-all.
//
// Values are kept as the store's integers, floats and texts; a bool is kept as the integer
// 1 or 0. The kind is picked from the value's C++ type at compile time (int, float, text,
// bool); any other type reaches the catch-all templates, which log the fixed error and
// leave the store alone, so a stray double or enum never lands in a save under a wrong kind.
//
// The store is bound once for the whole class by the app or a test. Unbound, it acts as an
// empty store that keeps nothing (and says so once in the log).
//
// Saves that belong together (a payment: the balance, its ledger entry and the site's
// progress) are made inside a SaveBatch: they reach the store as one commit when the
// outermost batch ends, all of them or none, so a kill or a full disk never keeps half.
// Loads inside a batch see its saves. A commit the store refuses (a full disk) is kept and
// goes again with the next one, so once the store takes writes again nothing is missing.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/log.h"
#include "engine/scene/component.h"

namespace eng {
class KeyValueStore;
}

namespace game {

class SaveSystemManager final : public eng::Cloneable<SaveSystemManager, eng::Behaviour> {
public:
    // When false, saving does nothing and loading returns the default. No game code clears it.
    static bool saveSystemEnabled;

    static void Bind(eng::KeyValueStore* store);
    static eng::KeyValueStore* boundStore();

    static void SaveField(std::string_view key, int value);
    static void SaveField(std::string_view key, float value);
    static void SaveField(std::string_view key, const std::string& value);
    static void SaveField(std::string_view key, const char* value);
    static void SaveField(std::string_view key, bool value);
    template <class T> static void SaveField(std::string_view /*key*/, const T& /*value*/) {
        if (!saveSystemEnabled) return;
        eng::log::error(kSaveTypeError);
    }

    static int LoadField(std::string_view key, int defaultValue);
    static float LoadField(std::string_view key, float defaultValue);
    static std::string LoadField(std::string_view key, const std::string& defaultValue);
    static std::string LoadField(std::string_view key, const char* defaultValue);
    static bool LoadField(std::string_view key, bool defaultValue);
    // Any other kind yields its zero value, not the default.
    template <class T> static T LoadField(std::string_view /*key*/, const T& defaultValue) {
        if (!saveSystemEnabled) return defaultValue;
        eng::log::error(kLoadTypeError);
        return T{};
    }

    // Erases every key in the store, the game's and any other.
    static void ClearAllData();
    // Settles the bound store's writes on disk (when the game pauses).
    static void Flush();
    // Tries once more to commit what the store refused (a full disk); how many saves are
    // still not in the store afterwards.
    static int CommitHeldBack();
    // Runs `report` once the saves made so far are in the store: at once when none waits,
    // else after the commit that takes them (a batch's end, or a later commit when the store
    // refused this one). A report of a milestone thus never goes out for a milestone that a
    // kill could still take back. Reports keep their order.
    static void AfterCommit(std::function<void()> report);

    // A power cut may take back commits the disk has not been made to keep (the system holds
    // them in its cache). Called once a frame with the time of play: syncs the store when its
    // oldest commit not yet synced is kSyncAfterSeconds old, so a cut costs a few seconds of
    // play at most.
    static constexpr double kSyncAfterSeconds = 5.0;
    static void SyncIfDue(double now);

    // A saved number out of its sound range, read back as the nearest sound value (a
    // non-finite float as `fallback`), with one error naming the key.
    static int LoadField(std::string_view key, int defaultValue, int lowest, int highest);
    static float LoadField(std::string_view key, float defaultValue, float lowest, float highest,
                           float fallback);

    static constexpr const char* kSaveTypeError = "[SAVE] - Incorrect Data Type!";
    static constexpr const char* kLoadTypeError = "{LOAD] - Incorrect Data Type!";
};

// Holds back the saves made while it lives; the outermost one commits them together. A batch
// made with Sync::Now (a purchase, a site's completion) also has the commit synced to the disk
// itself, so not even a power cut takes it back.
class SaveBatch {
public:
    enum class Sync { Later, Now };
    explicit SaveBatch(Sync sync = Sync::Later);
    ~SaveBatch();
    SaveBatch(const SaveBatch&) = delete;
    SaveBatch& operator=(const SaveBatch&) = delete;
};

} // namespace game
