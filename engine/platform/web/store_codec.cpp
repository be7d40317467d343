/*
 * Turns store keys and values into printable ASCII text and back. A value becomes a kind letter, a
 * colon and a body, and decodeStoreValue picks the parser by that letter; keys get the prefix and
 * the same escaping as strings. The functions share no state, and each decoder yields nothing, not
 * a partial result, when its input is malformed.
 */
#include "engine/platform/web/store_codec.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>

#include "engine/core/float_text.h"

namespace eng {

namespace {

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

std::optional<float> parseFloat(std::string_view text) {
    // strtof also reads hexadecimal, "inf" and "nan" spelled many ways: the encoder writes
    // none of those but "inf", "-inf", "nan" and "-nan", so only those and decimals pass.
    if (text == "inf") return INFINITY;
    if (text == "-inf") return -INFINITY;
    if (text == "nan") return NAN;
    if (text == "-nan") return -NAN;
    if (text.empty()) return std::nullopt;
    for (char c : text)
        if (!((c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E'))
            return std::nullopt;
    // strtof needs a terminating zero, which a string_view does not promise, so it reads a copy.
    std::string copy(text);
    char* end = nullptr;
    errno = 0;
    float v = std::strtof(copy.c_str(), &end);
    // ERANGE also flags the smallest floats, which are exact: only an overflow is damage.
    if (end != copy.c_str() + copy.size() || (errno == ERANGE && std::isinf(v))) return std::nullopt;
    return v;
}

} // namespace

std::string escapeStoreText(std::string_view bytes) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(bytes.size());
    for (char ch : bytes) {
        // Where char is signed, byte 0xC3 would be negative and index outside kHex; as unsigned it
        // gives "%C3". Tabs and newlines are escaped too, which lets the entry listing use them as
        // separators.
        auto c = static_cast<unsigned char>(ch);
        if (c >= 0x20 && c < 0x7f && c != '%') {
            out += ch;
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

std::optional<std::string> unescapeStoreText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        // Both digits must exist: in "%4", i + 2 equals the size, so this stops before reading
        // past the end.
        if (i + 2 >= text.size()) return std::nullopt;
        int hi = hexDigit(text[i + 1]), lo = hexDigit(text[i + 2]);
        if (hi < 0 || lo < 0) return std::nullopt;
        // For "%41" this is 4 * 16 + 1 = 65, the letter A; i then skips the two digits.
        out += static_cast<char>(hi * 16 + lo);
        i += 2;
    }
    return out;
}

std::string storageKeyFor(std::string_view key) {
    return std::string(kStorageKeyPrefix) + escapeStoreText(key);
}

std::optional<std::string> keyFromStorageKey(std::string_view storageKey) {
    if (!storageKey.starts_with(kStorageKeyPrefix)) return std::nullopt;
    return unescapeStoreText(storageKey.substr(kStorageKeyPrefix.size()));
}

std::string encodeStoreValue(const StoreValue& value) {
    switch (kindOf(value)) {
    case StoreKind::Int:
        return "i:" + std::to_string(std::get<std::int32_t>(value));
    case StoreKind::Float:
        return "f:" + shortestFloatText(std::get<float>(value));
    case StoreKind::String:
        return "s:" + escapeStoreText(std::get<std::string>(value));
    }
    return {};
}

std::optional<StoreValue> decodeStoreValue(std::string_view text) {
    if (text.size() < 2 || text[1] != ':') return std::nullopt;
    std::string_view body = text.substr(2);
    switch (text[0]) {
    case 'i': {
        std::int32_t v = 0;
        // from_chars stops at the first character it can't use without calling that an error:
        // "12x" gives 12 with end at the x, so the end check below is what refuses it. 2147483648
        // fails through ec.
        auto [end, ec] = std::from_chars(body.data(), body.data() + body.size(), v);
        if (ec != std::errc() || end != body.data() + body.size() || body.empty()) return std::nullopt;
        return StoreValue(v);
    }
    case 'f':
        if (auto v = parseFloat(body)) return StoreValue(*v);
        return std::nullopt;
    case 's':
        if (auto v = unescapeStoreText(body)) return StoreValue(std::move(*v));
        return std::nullopt;
    default:
        return std::nullopt;
    }
}

} // namespace eng
