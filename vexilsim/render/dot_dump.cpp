/*
 * Writes a dot buffer as text, a heading and then one character per dot, with dumpDots relying on
 * dumpDotRows and that on dotDumpChar.
 */
#include "vexilsim/render/dot_dump.h"

#include <algorithm>

namespace vexil::sim {

char dotDumpChar(std::uint8_t index) {
    if (index == kDotOff) return '0';
    if (index >= 11 && index <= 18) return static_cast<char>('1' + (index - 11));
    // The letters start at 138, the twin of the off dot, so they run one ahead of the digits: 11
    // is '1' but its twin 139 is 'b'.
    if (index >= 138 && index <= 146) return static_cast<char>('a' + (index - 138));
    return '?';
}

std::string dumpDotRows(const DotImage& dots, int columns) {
    const int c = columns < 0 ? dots.width() : std::min(columns, dots.width());
    std::string out;
    // The extra one per row is for the newline.
    out.reserve(static_cast<std::size_t>((c + 1) * dots.height()));
    for (int y = 0; y < dots.height(); ++y) {
        const auto row = dots.row(y);
        for (int x = 0; x < c; ++x) out += dotDumpChar(row[static_cast<std::size_t>(x)]);
        out += '\n';
    }
    return out;
}

std::string dumpDots(const FrameBuffer& buffer, std::uint64_t frame) {
    std::string out = "frame " + std::to_string(frame) + " columns " + std::to_string(buffer.columns()) + " rows " +
                      std::to_string(buffer.rows()) + "\n";
    out += dumpDotRows(buffer.dots(), buffer.columns());
    return out;
}

}  // namespace vexil::sim
