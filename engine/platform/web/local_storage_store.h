#pragma once
// The browser's save: the store on localStorage, one entry a key (see store_codec.h), each
// written when its value changes, so a tab closed at any moment has lost nothing. The
// entries are read once at open; reads come from memory after that.

#include <map>
#include <memory>
#include <string>

#include "engine/store/store.h"

namespace eng {

class LocalStorageStore : public KeyValueStore {
public:
    // The store on this page's localStorage. When the browser has none (blocked storage), the
    // game runs on a store in memory, with an error in the log that progress won't be kept.
    static std::unique_ptr<KeyValueStore> open();

protected:
    std::optional<StoreValue> read(std::string_view key) const override;
    bool write(std::string_view key, const StoreValue& value) override;
    bool eraseAll() override;
    bool writeAll(const std::vector<StoreEntry>& entries) override;

private:
    LocalStorageStore() = default;
    std::map<std::string, StoreValue, std::less<>> values_;
};

} // namespace eng
