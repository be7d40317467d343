#pragma once
// The persistent key-value store: 32-bit integers, 32-bit floats and texts by key.
//
// Every key holds one value of one kind; writing a key replaces its value and its kind.
// Reading a key as the kind it holds returns the stored value. Reading it as another
// kind returns the caller's default and logs a warning: a text is never read as a number
// and a float is never truncated to an integer, so a mismatch can't put garbage into the
// game. Bools are the caller's business (stored as the integers 1 and 0).
//
// Keys are arbitrary texts, compared byte by byte: case, spaces, quotes and embedded
// zero bytes all count.
//
// Writes are durable when the call returns (the backend decides how): they survive the game
// being killed; sync() makes them survive a power cut as well. A write that
// fails is logged and returns false; the store is left as it was. setAll() writes a set of
// keys as one commit: all of them or, when it fails, none, so values that belong together
// (a balance and its ledger entry) can't be torn apart by a kill or a full disk.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace eng {

enum class StoreKind { Int, Float, String };

const char* toString(StoreKind kind);

using StoreValue = std::variant<std::int32_t, float, std::string>;

StoreKind kindOf(const StoreValue& value);

using StoreEntry = std::pair<std::string, StoreValue>;

class KeyValueStore {
public:
    virtual ~KeyValueStore() = default;

    std::int32_t getInt(std::string_view key, std::int32_t defaultValue = 0) const;
    float getFloat(std::string_view key, float defaultValue = 0.0f) const;
    std::string getString(std::string_view key, std::string_view defaultValue = {}) const;

    bool setInt(std::string_view key, std::int32_t value) { return write(key, StoreValue(value)); }
    bool setFloat(std::string_view key, float value) { return write(key, StoreValue(value)); }
    bool setString(std::string_view key, std::string_view value) {
        return write(key, StoreValue(std::string(value)));
    }

    // Every entry or none; a key named twice keeps its last value.
    bool setAll(const std::vector<StoreEntry>& entries) { return writeAll(entries); }

    bool hasKey(std::string_view key) const { return read(key).has_value(); }
    // The value with its kind, or nothing when the key was never written.
    std::optional<StoreValue> get(std::string_view key) const { return read(key); }
    // Removes every key, not only the game's.
    bool deleteAll() { return eraseAll(); }
    // Writes are durable already; this also settles what the backend still keeps aside (the
    // desktop's write-ahead log), as the game does when it pauses or quits.
    virtual bool flush() { return true; }
    // Makes every committed write survive a power cut too, not only a kill or a crash: the
    // backend waits for the disk itself. The game asks for it on a timer and after the
    // commits it must never lose (a purchase, a site's completion).
    virtual bool sync() { return true; }

protected:
    virtual std::optional<StoreValue> read(std::string_view key) const = 0;
    virtual bool write(std::string_view key, const StoreValue& value) = 0;
    virtual bool eraseAll() = 0;
    virtual bool writeAll(const std::vector<StoreEntry>& entries) = 0;
};

} // namespace eng
