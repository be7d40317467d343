/*
 * Estimates text size by giving each code point the same advance. The outer loop takes paragraphs
 * between newlines, the inner one adds words until the wrap width is passed; both feed the widest
 * width and the line count.
 */
#include "engine/ui/text_measurer.h"

#include <algorithm>

namespace eng {

namespace {

// Code points in a byte range; continuation bytes of UTF-8 do not count.
int codePoints(std::string_view s) {
    int n = 0;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

} // namespace

Vec2 FixedAdvanceMeasurer::measure(std::string_view text, float fontSize, float wrapWidth) const {
    if (text.empty()) return {0, 0};
    const float em = advance_ * fontSize;
    float widest = 0;
    int lines = 0;
    std::size_t start = 0;
    // The <= lets a trailing newline count: "a\n" measures as two lines.
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view para = text.substr(start, end - start);
        // Greedy breaking at spaces; a word wider than the box keeps a line of its own.
        float lineWidth = 0;
        bool lineEmpty = true;
        std::size_t pos = 0;
        while (true) {
            std::size_t space = para.find(' ', pos);
            std::string_view word =
                para.substr(pos, space == std::string_view::npos ? std::string_view::npos : space - pos);
            float w = codePoints(word) * em;
            // The extra em is the space before the word; doubled spaces yield empty words, so each
            // still adds its width.
            float withWord = lineEmpty ? w : lineWidth + em + w;
            // With em 10 and wrapWidth 50, "aa bb cc" fits "aa bb" at exactly 50, and "cc" would
            // make 80, so it starts a second line.
            if (wrapWidth > 0 && !lineEmpty && withWord > wrapWidth) {
                widest = std::max(widest, lineWidth);
                ++lines;
                lineWidth = w;
            } else {
                lineWidth = withWord;
            }
            lineEmpty = false;
            if (space == std::string_view::npos) break;
            pos = space + 1;
        }
        widest = std::max(widest, lineWidth);
        ++lines;
        if (end == text.size()) break;
        start = end + 1;
    }
    return {widest, lines * lineHeight_ * fontSize};
}

} // namespace eng
