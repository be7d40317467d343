#pragma once
// Small readers and printers of JSON values for the scene loader's checks and errors.

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/core/math.h"

namespace eng::sceneio {

// How a value reads in an error text: "three" with quotes, 3.5, [1, 2], an object.
std::string describeJson(const nlohmann::json& v);
// A JSON integer that fits an int.
std::optional<int> readInt(const nlohmann::json& v);
// A JSON number that fits a finite float.
std::optional<float> readFloat(const nlohmann::json& v);

// Keys starting with "//" are comments wherever an object takes keys.
bool isCommentKey(const std::string& key);

// A key is this word: length first, with no strlen (the loader asks it of every key it reads).
bool is(const std::string& key, std::string_view word);

// [x, y] or [x, y, z] of numbers that fit finite floats.
template <int N> bool readVector(const nlohmann::json& v, glm::vec<N, float>& out) {
    if (!v.is_array() || v.size() != N) return false;
    for (int i = 0; i < N; ++i) {
        auto f = readFloat(v[static_cast<std::size_t>(i)]);
        if (!f) return false;
        out[i] = *f;
    }
    return true;
}

// nlohmann's parse error without its "[json.exception.parse_error.101] " prefix.
std::string parseErrorText(const nlohmann::json::parse_error& e);

} // namespace eng::sceneio
