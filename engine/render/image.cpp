/*
 * Pixels live in one tightly packed, row-by-row byte array, which the constructor sizes and the
 * accessors index as (y * width + x) * channels. stb decodes files into that layout and encodes
 * from it. Writing goes through a callback that records the first stream error, because the
 * encoder itself learns nothing of a failed write.
 */
#include "engine/render/image.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

namespace eng {

// Negative sizes become 0 and a channel count other than 1 becomes 4. The buffer size reads the
// members, which are initialised first in declaration order, so it matches the corrected values:
// Image(3, 2, 3) holds 3 * 2 * 4 = 24 bytes.
Image::Image(int w, int h, int ch, std::uint8_t fill)
    : width(std::max(w, 0)), height(std::max(h, 0)), channels(ch == 1 ? 1 : 4),
      pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) *
                 static_cast<std::size_t>(channels),
             fill) {}

Color32 Image::pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return {0, 0, 0, 0};
    const std::uint8_t* p = &pixels[(static_cast<std::size_t>(y) * width + x) * channels];
    if (channels == 1) return {p[0], p[0], p[0], 255};
    return {p[0], p[1], p[2], p[3]};
}

void Image::setPixel(int x, int y, Color32 c) {
    if (x < 0 || y < 0 || x >= width || y >= height) return;
    std::uint8_t* p = &pixels[(static_cast<std::size_t>(y) * width + x) * channels];
    // Just red is kept, so a grey reads back unchanged through pixel() but a colour loses its
    // green, blue and alpha.
    if (channels == 1) {
        p[0] = c.r;
        return;
    }
    p[0] = c.r;
    p[1] = c.g;
    p[2] = c.b;
    p[3] = c.a;
}

void Image::flipVertically() {
    const std::size_t row = static_cast<std::size_t>(width) * channels;
    std::vector<std::uint8_t> tmp(row);
    // Stops at half the height: with 5 rows, 0 swaps with 4 and 1 with 3, and row 2 stays.
    for (int y = 0; y < height / 2; ++y) {
        std::uint8_t* a = &pixels[static_cast<std::size_t>(y) * row];
        std::uint8_t* b = &pixels[static_cast<std::size_t>(height - 1 - y) * row];
        std::memcpy(tmp.data(), a, row);
        std::memcpy(a, b, row);
        std::memcpy(b, tmp.data(), row);
    }
}

namespace {
struct PngOut {
    std::FILE* file;
    int error = 0; // errno of the first write that failed
};
void writeBytes(void* context, void* data, int size) {
    auto* out = static_cast<PngOut*>(context);
    // After one failure the later chunks are dropped, so the errno kept is that of the first.
    if (out->error || size <= 0) return;
    if (std::fwrite(data, 1, static_cast<std::size_t>(size), out->file) != static_cast<std::size_t>(size))
        out->error = errno ? errno : EIO;
}
} // namespace

// The picture goes to a file beside the target and is renamed over it once whole, so a
// full disk or a kill never leaves half a PNG under the name asked for.
bool writePng(const Image& image, const std::string& path, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = "cannot write " + path + ": " + why;
        return false;
    };
    if (image.empty() ||
        image.pixels.size() < static_cast<std::size_t>(image.width) * image.height * image.channels)
        return fail("the image is empty");
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) return fail("it is a folder");
    // The process id keeps two processes saving the same picture out of each other's temporary
    // file.
    const std::string temp = path + ".partial-" + std::to_string(::getpid());
    std::FILE* file = std::fopen(temp.c_str(), "wbe");
    if (!file) return fail(std::strerror(errno));
    PngOut out{file};
    const int encoded = stbi_write_png_to_func(writeBytes, &out, image.width, image.height, image.channels,
                                               image.pixels.data(), image.width * image.channels);
    // Buffered bytes may reach the disk only on flush or close, so a full disk can show up here
    // after every fwrite succeeded.
    if (std::fflush(file) != 0 && !out.error) out.error = errno;
    if (std::fclose(file) != 0 && !out.error) out.error = errno;
    if (!encoded || out.error) {
        std::filesystem::remove(temp, ec);
        return fail(out.error ? std::strerror(out.error) : "the picture could not be encoded");
    }
    std::filesystem::rename(temp, path, ec);
    if (ec) {
        std::filesystem::remove(temp, ec);
        return fail(ec.message());
    }
    return true;
}

std::optional<Image> loadImage(const std::string& path, std::string* error) {
    int w = 0, h = 0, n = 0;
    // Asking for 4 channels makes stb convert, so n, the file's own count, plays no part in the
    // size.
    unsigned char* data = stbi_load(path.c_str(), &w, &h, &n, 4);
    if (!data) {
        if (error)
            *error = "cannot read image " + path + ": " +
                     (stbi_failure_reason() ? stbi_failure_reason() : "unknown");
        return std::nullopt;
    }
    Image img;
    img.width = w;
    img.height = h;
    img.channels = 4;
    img.pixels.assign(data, data + static_cast<std::size_t>(w) * h * 4);
    stbi_image_free(data);
    return img;
}

} // namespace eng
