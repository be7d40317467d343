/*
 * Turns JSON values into short text for errors and into C++ numbers for the loader. The readers
 * give back nullopt instead of a clipped or wrapped number, so a caller can put describeJson's
 * text of the same value into its fault. Keys are compared as plain bytes.
 */
#include "engine/scene/io/json_text.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace eng::sceneio {

namespace {
constexpr std::size_t kShown = 40;

std::string dumpCompact(const nlohmann::json& v) {
    // Replaces bytes that are not valid UTF-8 instead of throwing, so an error text can be made
    // from a bad string too.
    return v.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}
} // namespace

std::string describeJson(const nlohmann::json& v) {
    switch (v.type()) {
    case nlohmann::json::value_t::null:
        return "null";
    case nlohmann::json::value_t::object:
        return "an object";
    case nlohmann::json::value_t::array: {
        if (v.empty()) return "an empty list";
        // Short lists of plain values read best as themselves.
        bool flat = true;
        for (const auto& e : v)
            flat = flat && !e.is_structured();
        if (flat && v.size() <= 8) {
            std::string s = "[";
            for (std::size_t i = 0; i < v.size(); ++i)
                s += (i ? ", " : "") + dumpCompact(v[i]);
            s += "]";
            if (s.size() <= kShown) return s;
        }
        return "a list of " + std::to_string(v.size()) + " values";
    }
    case nlohmann::json::value_t::string: {
        std::string s = dumpCompact(v);
        if (s.size() > kShown) {
            // 36 bytes of the dump, opening quote included, plus the three dots and a closing
            // quote make 40. The loop steps back while the first byte dropped is a UTF-8
            // continuation byte.
            std::size_t cut = kShown - 4;
            while (cut > 1 && (static_cast<unsigned char>(s[cut]) & 0xC0) == 0x80)
                --cut; // keep characters whole
            s = s.substr(0, cut) + "...\"";
        }
        return s;
    }
    default:
        return dumpCompact(v);
    }
}

std::optional<int> readInt(const nlohmann::json& v) {
    // Unsigned first, since is_number_integer holds for these too: 18446744073709551615 read as
    // int64 would come out as -1 and pass.
    if (v.is_number_unsigned()) {
        auto u = v.get<std::uint64_t>();
        if (u > static_cast<std::uint64_t>(std::numeric_limits<int>::max())) return std::nullopt;
        return static_cast<int>(u);
    }
    if (v.is_number_integer()) {
        auto i = v.get<std::int64_t>();
        if (i < std::numeric_limits<int>::min() || i > std::numeric_limits<int>::max()) return std::nullopt;
        return static_cast<int>(i);
    }
    return std::nullopt;
}

std::optional<float> readFloat(const nlohmann::json& v) {
    if (!v.is_number()) return std::nullopt;
    double d = v.get<double>();
    // Checked as a double, because narrowing a value beyond float's range is undefined.
    if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max()) return std::nullopt;
    return static_cast<float>(d);
}

bool is(const std::string& key, std::string_view word) {
    return key.size() == word.size() &&
           std::char_traits<char>::compare(key.data(), word.data(), word.size()) == 0;
}

bool isCommentKey(const std::string& key) {
    return key.size() >= 2 && key[0] == '/' && key[1] == '/';
}

std::string parseErrorText(const nlohmann::json::parse_error& e) {
    std::string what = e.what();
    if (auto p = what.find("] "); what.rfind("[json.exception", 0) == 0 && p != std::string::npos)
        what = what.substr(p + 2);
    return what;
}

} // namespace eng::sceneio
