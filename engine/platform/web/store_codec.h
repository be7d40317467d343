#pragma once
// How the browser's save keeps each key: one localStorage entry a key, named "scraptown/"
// and the key, holding the kind and the value as text ("i:12", "f:0.5", "s:Garage"). Bytes
// outside printable ASCII, and '%', are written as %XX, so keys and texts with any bytes
// (zeros, broken UTF-8) come back from the browser's UTF-16 strings exactly as written.
// Plain C++, so it is tested natively.

#include <optional>
#include <string>
#include <string_view>

#include "engine/store/store.h"

namespace eng {

inline constexpr std::string_view kStorageKeyPrefix = "scraptown/";

std::string escapeStoreText(std::string_view bytes);
// Nothing for a broken escape ("%4", "%zz").
std::optional<std::string> unescapeStoreText(std::string_view text);

std::string storageKeyFor(std::string_view key);
// The store's key of a localStorage entry; nothing when the entry is not the store's.
std::optional<std::string> keyFromStorageKey(std::string_view storageKey);

std::string encodeStoreValue(const StoreValue& value);
// Nothing when the text is damaged: an unknown kind, a number with anything after it, a
// hexadecimal or out-of-range number, a broken escape.
std::optional<StoreValue> decodeStoreValue(std::string_view text);

} // namespace eng
