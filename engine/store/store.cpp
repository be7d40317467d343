/*
 * Turns the backend's untyped read into typed getters. Each getter passes the result of read() to
 * readAs, which returns the value if the kind matches and the default otherwise.
 */
#include "engine/store/store.h"

#include <string>

#include "engine/core/log.h"

namespace eng {

const char* toString(StoreKind kind) {
    switch (kind) {
    case StoreKind::Int:
        return "integer";
    case StoreKind::Float:
        return "float";
    case StoreKind::String:
        return "text";
    }
    return "?";
}

// Relies on StoreKind listing the kinds in the order of StoreValue's types: a float has index 1,
// which is StoreKind::Float.
StoreKind kindOf(const StoreValue& value) {
    return static_cast<StoreKind>(value.index());
}

namespace {
// T decides the match, and Kind just names it in the warning. With 3 stored as an integer,
// getFloat(key, 1.5f) warns and returns 1.5.
template <class T, StoreKind Kind>
T readAs(const std::optional<StoreValue>& value, std::string_view key, T defaultValue) {
    if (!value) return defaultValue;
    if (const T* v = std::get_if<T>(&*value)) return *v;
    log::warning("store: key \"" + std::string(key) + "\" holds " + toString(kindOf(*value)) + ", read as " +
                 toString(Kind) + "; using the default");
    return defaultValue;
}
} // namespace

std::int32_t KeyValueStore::getInt(std::string_view key, std::int32_t defaultValue) const {
    return readAs<std::int32_t, StoreKind::Int>(read(key), key, defaultValue);
}

float KeyValueStore::getFloat(std::string_view key, float defaultValue) const {
    return readAs<float, StoreKind::Float>(read(key), key, defaultValue);
}

std::string KeyValueStore::getString(std::string_view key, std::string_view defaultValue) const {
    return readAs<std::string, StoreKind::String>(read(key), key, std::string(defaultValue));
}

} // namespace eng
