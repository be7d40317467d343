#include "game/core/money_ledger.h"

#include "engine/store/store.h"
#include "game/core/save_system_manager.h"

namespace game::ledger {

std::string amountKey(int index) {
    return "moneyLedger" + std::to_string(index);
}

std::string reasonKey(int index) {
    return amountKey(index) + "reason";
}

void Append(int before, int amount, const MoneyReason& why) {
    int count = SaveSystemManager::LoadField(kCountKey, 0);
    if (count < 0) count = 0;
    int carried = SaveSystemManager::LoadField(kCarriedKey, 0);
    bool carriedMore = false;
    auto add = [&](int value, const std::string& reason) {
        const int slot = count % kKept;
        if (count >= kKept) {
            carried += SaveSystemManager::LoadField(amountKey(slot), 0);
            carriedMore = true;
        }
        SaveSystemManager::SaveField(amountKey(slot), value);
        SaveSystemManager::SaveField(reasonKey(slot), reason);
        ++count;
    };
    if (count == 0 && before != 0) add(before, "opening balance");
    add(amount, why.text);
    if (carriedMore) SaveSystemManager::SaveField(kCarriedKey, carried);
    SaveSystemManager::SaveField(kCountKey, count);
}

std::vector<LedgerEntry> Read(const eng::KeyValueStore& store) {
    std::vector<LedgerEntry> out;
    const int count = store.getInt(kCountKey, 0);
    const int first = count > kKept ? count - kKept : 0;
    if (first > 0) out.push_back({store.getInt(kCarriedKey), "earlier entries"});
    for (int i = first; i < count; ++i) {
        const int slot = i % kKept;
        out.push_back({store.getInt(amountKey(slot)), store.getString(reasonKey(slot))});
    }
    return out;
}

std::int64_t Sum(const std::vector<LedgerEntry>& entries) {
    std::int64_t sum = 0;
    for (const LedgerEntry& e : entries) sum += e.amount;
    return sum;
}

} // namespace game::ledger
