#pragma once
// A store that lives in memory only: the backend of tests, and the fallback when the save
// file can't be opened. Counts writes so tests can tell "nothing was written".

#include <map>

#include "engine/store/store.h"

namespace eng {

class MemoryStore : public KeyValueStore {
public:
    std::size_t size() const { return values_.size(); }
    // Successful set, set-all and delete-all calls since construction.
    int writeCount() const { return writes_; }

protected:
    std::optional<StoreValue> read(std::string_view key) const override;
    bool write(std::string_view key, const StoreValue& value) override;
    bool eraseAll() override;
    bool writeAll(const std::vector<StoreEntry>& entries) override;

private:
    std::map<std::string, StoreValue, std::less<>> values_;
    int writes_ = 0;
};

} // namespace eng
