#pragma once
// Layers 0..31 and masks of them. Layer names come from the scene list.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace eng {

struct LayerMask {
    std::uint32_t bits = 0;
    static constexpr LayerMask all() { return {0xffffffffu}; }
    // Empty for a layer outside 0..31, as `contains` reads it.
    static constexpr LayerMask of(int layer) { return {layer >= 0 && layer < 32 ? 1u << layer : 0u}; }
    constexpr bool contains(int layer) const { return layer >= 0 && layer < 32 && (bits >> layer) & 1u; }
    constexpr LayerMask operator|(LayerMask o) const { return {bits | o.bits}; }
    bool operator==(const LayerMask&) const = default;
};

// The names of the 32 layers. Unnamed layers have an empty name.
class LayerNames {
public:
    LayerNames();
    void set(int layer, std::string name);
    const std::string& name(int layer) const;
    std::optional<int> find(std::string_view name) const;

private:
    std::array<std::string, 32> names_;
};

} // namespace eng
