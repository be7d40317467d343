/*
 * Keeps a count of open pairs for each other volume, so that enter reports the change from none to
 * one and exit the change back to none.
 */
#include "engine/physics/contact_counter.h"

#include <algorithm>

namespace eng {

bool ContactCounter::enter(const Volume& other) {
    std::erase_if(counts_, [](const auto& entry) { return !entry.first; });
    for (auto& [volume, n] : counts_)
        if (volume == &other) return ++n == 1;
    counts_.emplace_back(Ref<Volume>(&other), 1);
    return true;
}

bool ContactCounter::exit(const Volume& other) {
    auto it = std::find_if(counts_.begin(), counts_.end(),
                           [&](const auto& entry) { return entry.first == &other; });
    if (it == counts_.end()) return true;
    // After two enters the first exit leaves 1 and returns false; the second drops the entry.
    if (--it->second > 0) return false;
    counts_.erase(it);
    return true;
}

int ContactCounter::count(const Volume& other) const {
    for (const auto& [volume, n] : counts_)
        if (volume == &other) return n;
    return 0;
}

} // namespace eng
