/*
 * Keeps the names of layers 0 to 31 in a fixed array; a number outside that range is ignored by
 * set and reads as an empty name.
 */
#include "engine/core/layer.h"

namespace eng {

LayerNames::LayerNames() {
    names_[0] = "Default";
}

void LayerNames::set(int layer, std::string name) {
    if (layer >= 0 && layer < 32) names_[static_cast<size_t>(layer)] = std::move(name);
}

const std::string& LayerNames::name(int layer) const {
    static const std::string none;
    return layer >= 0 && layer < 32 ? names_[static_cast<size_t>(layer)] : none;
}

std::optional<int> LayerNames::find(std::string_view name) const {
    // Unnamed layers hold empty strings, so an empty name would match the first of them.
    if (name.empty()) return std::nullopt;
    for (int i = 0; i < 32; ++i)
        if (names_[static_cast<size_t>(i)] == name) return i;
    return std::nullopt;
}

} // namespace eng
