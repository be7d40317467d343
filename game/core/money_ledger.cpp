/*
 * Keeps a ring of money changes in the save and reads it back. Append writes through
 * SaveSystemManager, folding an entry into the carried sums before its slot is reused, while Read,
 * Inspect and Sum work on a store directly. Inspect judges strictly whether the total can be
 * relied on; Read is lenient and lists what it finds. Both depend on the count and the slot rule
 * that Append uses.
 */
#include "game/core/money_ledger.h"

#include <algorithm>
#include <climits>
#include <optional>

#include "engine/store/store.h"
#include "game/core/save_system_manager.h"

namespace game::ledger {

std::string amountKey(int index) {
    return "moneyLedger" + std::to_string(index);
}

std::string reasonKey(int index) {
    return amountKey(index) + "reason";
}

std::string carriedSumKey(std::string_view reason) {
    return std::string(kCarriedKey) + " " + std::string(reason);
}

std::string carriedCountKey(std::string_view reason) {
    return std::string(kCarriedKey) + "Count " + std::string(reason);
}

void Append(int before, std::int64_t amount, const MoneyReason& why) {
    // Held in 64 bits, like the carried sum, so the arithmetic below can't overflow before the
    // values are brought back to int.
    std::int64_t count = SaveSystemManager::LoadField(kCountKey, 0);
    if (count < 0) count = 0;
    std::int64_t carried = SaveSystemManager::LoadField(kCarriedKey, 0);
    bool carriedMore = false;
    auto add = [&](int value, const std::string& reason) {
        // Near the end of an int the count steps back by whole rounds of slots: every kept
        // entry stays in its slot and the carried sum stays right.
        if (count >= INT32_MAX - 1) count = kKept + count % kKept;
        // Count 2345 gives slot 345. After the step back above, 2147483646 becomes 1646, which
        // still gives slot 646.
        const int slot = static_cast<int>(count % kKept);
        // From entry 1000 on, the slot holds an older entry, which must be read before the saves
        // below overwrite it.
        if (count >= kKept) {
            const int old = SaveSystemManager::LoadField(amountKey(slot), 0);
            carried += old;
            carriedMore = true;
            // Payments and purchases keep their story past their slot: a sum and a count per
            // reason, so a site's paid amount and an upgrade's level can still be checked.
            const std::string oldReason = SaveSystemManager::LoadField(reasonKey(slot), std::string());
            // Pickups and entries without a reason go into the overall carried sum alone.
            if (oldReason != "pickup" && !oldReason.empty()) {
                const std::int64_t sum =
                    std::int64_t{SaveSystemManager::LoadField(carriedSumKey(oldReason), 0)} + old;
                SaveSystemManager::SaveField(
                    carriedSumKey(oldReason),
                    static_cast<int>(std::clamp<std::int64_t>(sum, INT32_MIN, INT32_MAX)));
                const int n = SaveSystemManager::LoadField(carriedCountKey(oldReason), 0);
                SaveSystemManager::SaveField(carriedCountKey(oldReason), n < INT32_MAX ? n + 1 : n);
            }
        }
        SaveSystemManager::SaveField(amountKey(slot), value);
        SaveSystemManager::SaveField(reasonKey(slot), reason);
        ++count;
    };
    // `before` matters only for an empty ledger; later entries already account for that money.
    if (count == 0 && before != 0) add(before, "opening balance");
    // The body runs at least once, so an amount of 0 still leaves an entry. An amount of
    // 3000000000 becomes two, 2147483647 and 852516353.
    do {
        const std::int64_t part = std::clamp<std::int64_t>(amount, -INT32_MAX, INT32_MAX);
        add(static_cast<int>(part), why.text);
        amount -= part;
    } while (amount != 0);
    // Only a hostile save carries more than an int holds; the ledger then stops adding up, and
    // the next start says so.
    if (carriedMore)
        SaveSystemManager::SaveField(
            kCarriedKey, static_cast<int>(std::clamp<std::int64_t>(carried, INT32_MIN, INT32_MAX)));
    SaveSystemManager::SaveField(kCountKey, static_cast<int>(count));
}

std::vector<LedgerEntry> Read(const eng::KeyValueStore& store) {
    std::vector<LedgerEntry> out;
    const int count = store.getInt(kCountKey, 0);
    // With a count of 1003 the walk starts at entry 3 and visits slots 3 to 999, then 0 to 2,
    // which keeps the oldest first. A negative count gives an empty list.
    const int first = count > kKept ? count - kKept : 0;
    if (first > 0) out.push_back({store.getInt(kCarriedKey), "earlier entries"});
    for (int i = first; i < count; ++i) {
        const int slot = i % kKept;
        out.push_back({store.getInt(amountKey(slot)), store.getString(reasonKey(slot))});
    }
    return out;
}

// On failure `sum` holds only what was added so far, so use it only when `whole` is set. Reasons
// and the sums per reason are not checked.
Check Inspect(const eng::KeyValueStore& store) {
    Check c;
    const std::optional<eng::StoreValue> countValue = store.get(kCountKey);
    if (!countValue) return c;
    c.present = true;
    const std::int32_t* count = std::get_if<std::int32_t>(&*countValue);
    if (!count || *count < 0) {
        c.problem = "its entry count is damaged";
        return c;
    }
    // Tells a missing value or one of another kind from a stored 0, which getInt with its default
    // would not.
    auto amountAt = [&](const std::string& key) -> std::optional<std::int32_t> {
        const std::optional<eng::StoreValue> v = store.get(key);
        if (const std::int32_t* i = v ? std::get_if<std::int32_t>(&*v) : nullptr) return *i;
        return std::nullopt;
    };
    const int first = *count > kKept ? *count - kKept : 0;
    if (first > 0) {
        const std::optional<std::int32_t> carried = amountAt(kCarriedKey);
        if (!carried) {
            c.problem = "the sum of its earlier entries is missing or damaged";
            return c;
        }
        c.sum += *carried;
    }
    for (int i = first; i < *count; ++i) {
        const std::optional<std::int32_t> amount = amountAt(amountKey(i % kKept));
        if (!amount) {
            c.problem = "an entry is missing or damaged";
            return c;
        }
        c.sum += *amount;
    }
    // Single entries may be negative, but the total must fit a non-negative int because
    // startingBalance casts it to one. A count of 0 passes with a sum of 0.
    if (c.sum < 0 || c.sum > INT32_MAX) {
        c.problem = "its sum is no balance";
        return c;
    }
    c.whole = true;
    return c;
}

// The total may lie outside an int; startingBalance uses it to size a correction when the ledger
// is not whole.
std::int64_t Sum(const std::vector<LedgerEntry>& entries) {
    std::int64_t sum = 0;
    for (const LedgerEntry& e : entries)
        sum += e.amount;
    return sum;
}

} // namespace game::ledger
