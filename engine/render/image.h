#pragma once
// An 8-bit image in memory, rows from the top, and PNG files for screenshots and UI pictures.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/color.h"

namespace eng {

struct Image {
    int width = 0;
    int height = 0;
    int channels = 4; // 1 (coverage or distance) or 4 (RGBA)
    std::vector<std::uint8_t> pixels;

    Image() = default;
    Image(int w, int h, int ch = 4, std::uint8_t fill = 0);
    bool empty() const { return width <= 0 || height <= 0; }
    // Out-of-range coordinates read transparent black and write nothing.
    Color32 pixel(int x, int y) const;
    void setPixel(int x, int y, Color32 c);
    void flipVertically();
};

// False with a message naming the path when the file cannot be written.
bool writePng(const Image& image, const std::string& path, std::string* error = nullptr);
// Any format stb_image reads, as RGBA; nullopt with a message naming the path and the reason.
std::optional<Image> loadImage(const std::string& path, std::string* error = nullptr);

} // namespace eng
