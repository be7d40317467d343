#pragma once
// The story of the balance. Every change of the money goes into the save as an entry with
// its amount and reason, in the same commit as the new balance, so at any moment the saved
// balance is the sum of the saved entries: a save whose two disagree has been tampered
// with or lost a write, and anyone can tell which change brought the money where it is.
//
// Keys: "moneyLedgerCount" (entries so far), "moneyLedgerCarried" (the sum of those no longer kept), and for
// entry i from 0: "moneyLedger<i>" (the amount) and "moneyLedger<i>reason" (a text: "pickup", "site
// Exchange", "upgrade Speed 0", "opening balance" for money there before the first entry, "other").
//
// Only the latest kKept entries are kept in full: entry i lives at slot i % kKept, and an
// entry pushed out of its slot adds its amount to "moneyLedgerCarried" (and, unless it is a
// pickup, to the sum and count kept for its reason). The save thus stays
// the same size however long the town is played (a phone browser's storage is a few MiB,
// and a pickup is an entry), and the balance is still the carried sum plus the kept slots.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace eng {
class KeyValueStore;
}

namespace game {

struct MoneyReason {
    std::string text = "other";

    static MoneyReason pickup() { return {"pickup"}; }
    static MoneyReason site(std::string_view name) { return {"site " + std::string(name)}; }
    static MoneyReason upgrade(std::string_view line, int level) {
        return {"upgrade " + std::string(line) + " " + std::to_string(level)};
    }
};

struct LedgerEntry {
    int amount = 0;
    std::string reason;
};

namespace ledger {

inline constexpr const char* kCountKey = "moneyLedgerCount";
inline constexpr const char* kCarriedKey = "moneyLedgerCarried";
inline constexpr int kKept = 1000;
std::string amountKey(int index);
std::string reasonKey(int index);
// Entries of one reason other than "pickup" no longer kept in full: their sum and count.
std::string carriedSumKey(std::string_view reason);   // "moneyLedgerCarried site Exchange"
std::string carriedCountKey(std::string_view reason); // "moneyLedgerCarriedCount site Exchange"

// Saves the entry for a change from `before` by `amount`; call it inside the SaveBatch that
// saves the new balance. The first entry of a save that already holds money is preceded by
// an "opening balance" entry of that money. An amount beyond an int (a correction of a
// hostile balance) is saved as several entries.
void Append(int before, std::int64_t amount, const MoneyReason& why);

// The entries of a store, oldest first, and their sum. Entries no longer kept in full come
// first as one "earlier entries" entry of their sum.
std::vector<LedgerEntry> Read(const eng::KeyValueStore& store);
std::int64_t Sum(const std::vector<LedgerEntry>& entries);

// Whether a store's ledger can be believed: every key it needs is there with an integer in
// it, and its sum is a balance the game can hold.
struct Check {
    bool present = false; // any entry was ever written
    bool whole = false;
    std::int64_t sum = 0;
    std::string problem; // why it is not whole
};
Check Inspect(const eng::KeyValueStore& store);

} // namespace ledger
} // namespace game
