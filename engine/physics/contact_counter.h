#pragma once
// An object with several volumes (a mover and a trigger, say) hears an enter and an exit for
// each of its volumes that meets another one, and switching one of its own volumes off reports
// an exit while the others still touch. A behaviour that should react once per other volume
// counts the pairs here and acts on the first enter and the last exit only.

#include <utility>
#include <vector>

#include "engine/physics/volume.h"
#include "engine/scene/ref.h"

namespace eng {

class ContactCounter {
public:
    // True when this is the first pair with `other`.
    bool enter(const Volume& other);
    // True when this was the last pair with `other` (also for one never counted).
    bool exit(const Volume& other);
    int count(const Volume& other) const;

private:
    std::vector<std::pair<Ref<Volume>, int>> counts_; // volumes gone without an exit drop out
};

} // namespace eng
