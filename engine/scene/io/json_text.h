#pragma once
// Small readers and printers of JSON values for the scene loader's checks and errors.

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace eng::sceneio {

// How a value reads in an error text: "three" with quotes, 3.5, [1, 2], an object.
std::string describeJson(const nlohmann::json& v);
// A JSON integer that fits an int.
std::optional<int> readInt(const nlohmann::json& v);
// A JSON number that fits a finite float.
std::optional<float> readFloat(const nlohmann::json& v);

// nlohmann's parse error without its "[json.exception.parse_error.101] " prefix.
std::string parseErrorText(const nlohmann::json::parse_error& e);

} // namespace eng::sceneio
