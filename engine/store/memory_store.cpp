/*
 * Entries live in an ordered map where a later write replaces the value under its key, and each
 * changing call counts as one write.
 */
#include "engine/store/memory_store.h"

namespace eng {

std::optional<StoreValue> MemoryStore::read(std::string_view key) const {
    auto it = values_.find(key);
    if (it == values_.end()) return std::nullopt;
    return it->second;
}

bool MemoryStore::write(std::string_view key, const StoreValue& value) {
    values_.insert_or_assign(std::string(key), value);
    ++writes_;
    return true;
}

bool MemoryStore::eraseAll() {
    values_.clear();
    ++writes_;
    return true;
}

bool MemoryStore::writeAll(const std::vector<StoreEntry>& entries) {
    for (const auto& [key, value] : entries)
        values_.insert_or_assign(key, value);
    // Counts the batch, not its entries: three entries, or none, add 1.
    ++writes_;
    return true;
}

} // namespace eng
