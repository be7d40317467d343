#include "engine/platform/web/local_storage_store.h"

#include <emscripten.h>

#include <cstdlib>
#include <optional>
#include <utility>
#include <vector>

#include "engine/core/log.h"
#include "engine/platform/web/store_codec.h"
#include "engine/store/memory_store.h"

namespace eng {

namespace {

// Storage can be missing or refused (a private window, a blocked site): every call is guarded.
// clang-format off
EM_JS(int, scrap_storage_available, (), {
    try {
        var probe = "scraptown/.probe";
        window.localStorage.setItem(probe, "1");
        window.localStorage.removeItem(probe);
        return 1;
    } catch (e) {
        return 0;
    }
});
// clang-format on

// Every entry of ours as "name\tvalue\n" lines; both parts are printable ASCII by the codec.
// clang-format off
EM_JS(char*, scrap_storage_entries, (const char* prefix), {
    var p = UTF8ToString(prefix);
    var out = "";
    try {
        var ls = window.localStorage;
        for (var i = 0; i < ls.length; i++) {
            var k = ls.key(i);
            if (k !== null && k.startsWith(p)) out += k + "\t" + ls.getItem(k) + "\n";
        }
    } catch (e) {
    }
    var size = lengthBytesUTF8(out) + 1;
    var buf = _malloc(size);
    stringToUTF8(out, buf, size);
    return buf;
});
// clang-format on

// clang-format off
EM_JS(int, scrap_storage_set, (const char* key, const char* value), {
    try {
        window.localStorage.setItem(UTF8ToString(key), UTF8ToString(value));
        return 1;
    } catch (e) {
        console.error("scraptown: cannot save " + UTF8ToString(key) + ": " + e);
        return 0;
    }
});
// clang-format on

// clang-format off
EM_JS(int, scrap_storage_remove, (const char* key), {
    try {
        window.localStorage.removeItem(UTF8ToString(key));
        return 1;
    } catch (e) {
        return 0;
    }
});
// clang-format on

} // namespace

std::unique_ptr<KeyValueStore> LocalStorageStore::open() {
    if (!scrap_storage_available()) {
        log::error("the browser keeps no local storage for this page: progress will not be kept");
        return std::make_unique<MemoryStore>();
    }
    std::unique_ptr<LocalStorageStore> store(new LocalStorageStore());
    char* entries = scrap_storage_entries(std::string(kStorageKeyPrefix).c_str());
    std::string_view text(entries);
    while (!text.empty()) {
        std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        std::size_t tab = line.find('\t');
        if (tab == std::string_view::npos) continue;
        std::string_view name = line.substr(0, tab);
        auto key = keyFromStorageKey(name);
        auto value = decodeStoreValue(line.substr(tab + 1));
        // A damaged entry is left where it is, for whoever looks, and read as missing.
        if (!key || !value) {
            log::error("save entry \"" + std::string(name) + "\" is damaged; the game reads it as missing");
            continue;
        }
        store->values_.emplace(std::move(*key), std::move(*value));
    }
    std::free(entries);
    return store;
}

std::optional<StoreValue> LocalStorageStore::read(std::string_view key) const {
    auto it = values_.find(key);
    if (it == values_.end()) return std::nullopt;
    return it->second;
}

bool LocalStorageStore::write(std::string_view key, const StoreValue& value) {
    auto it = values_.find(key);
    if (it != values_.end() && it->second == value) return true;
    if (!scrap_storage_set(storageKeyFor(key).c_str(), encodeStoreValue(value).c_str())) return false;
    if (it != values_.end())
        it->second = value;
    else
        values_.emplace(std::string(key), value);
    return true;
}

// localStorage has no transactions: the entries go one by one, and when the browser refuses
// one (storage full) those already written are put back, so the commit is whole or absent.
bool LocalStorageStore::writeAll(const std::vector<StoreEntry>& entries) {
    std::vector<std::pair<std::string, std::optional<StoreValue>>> before;
    for (const auto& [key, value] : entries) {
        auto it = values_.find(key);
        before.emplace_back(key, it == values_.end() ? std::nullopt : std::optional<StoreValue>(it->second));
        if (write(key, value)) continue;
        before.pop_back();
        for (auto undo = before.rbegin(); undo != before.rend(); ++undo) {
            if (undo->second) {
                write(undo->first, *undo->second);
            } else if (scrap_storage_remove(storageKeyFor(undo->first).c_str())) {
                values_.erase(undo->first);
            }
        }
        return false;
    }
    return true;
}

bool LocalStorageStore::eraseAll() {
    bool ok = true;
    for (auto it = values_.begin(); it != values_.end();) {
        if (scrap_storage_remove(storageKeyFor(it->first).c_str())) {
            it = values_.erase(it);
        } else {
            ok = false;
            ++it;
        }
    }
    if (!ok) log::error("the browser refused to clear part of the save");
    return ok;
}

} // namespace eng
