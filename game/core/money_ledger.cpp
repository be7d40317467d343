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
    auto add = [&](int value, const std::string& reason) {
        SaveSystemManager::SaveField(amountKey(count), value);
        SaveSystemManager::SaveField(reasonKey(count), reason);
        ++count;
    };
    if (count == 0 && before != 0) add(before, "opening balance");
    add(amount, why.text);
    SaveSystemManager::SaveField(kCountKey, count);
}

std::vector<LedgerEntry> Read(const eng::KeyValueStore& store) {
    std::vector<LedgerEntry> out;
    const int count = store.getInt(kCountKey, 0);
    for (int i = 0; i < count; ++i) out.push_back({store.getInt(amountKey(i)), store.getString(reasonKey(i))});
    return out;
}

std::int64_t Sum(const std::vector<LedgerEntry>& entries) {
    std::int64_t sum = 0;
    for (const LedgerEntry& e : entries) sum += e.amount;
    return sum;
}

} // namespace game::ledger
