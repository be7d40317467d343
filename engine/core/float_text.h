#pragma once
// The shortest text that reads back as the same float ("0.5", "5", "1e+20"), as
// std::to_chars writes it. The browser build's C++ library has no floating-point to_chars,
// so it takes the portable path; both builds must write the same analytics text.

#include <string>

namespace eng {

std::string shortestFloatText(float value);
// The same text made with printf and strtof only; what the browser build uses.
std::string shortestFloatTextPortable(float value);

} // namespace eng
