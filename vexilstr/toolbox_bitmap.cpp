/*
 * Expands a picture drawn as sixteen strings into 256 opaque pixels, one letter a pixel, the first
 * time it is asked for.
 */
#include "vexilstr/toolbox_bitmap.h"

namespace vexil::str {

namespace {

// '.' background, 'F' frame, 'B' black face, 'A' amber dot, 'R' red dot, 'P' post.
constexpr const char* kRows[16] = {
    "................", "FFFFFFFFFFFFFFFF", "FBBBBBBBBBBBBBBF", "FBABABABABABABBF",
    "FBBBBBBBBBBBBBBF", "FBABBBABBBABBBBF", "FBBBBBBBBBBBBBBF", "FBRBRBRBRBRBRBBF",
    "FBBBBBBBBBBBBBBF", "FFFFFFFFFFFFFFFF", "......PP.PP.....", "......PP.PP.....",
    "......PP.PP.....", "......PP.PP.....", "....PPPPPPPP....", "................",
};

std::uint32_t colour(char c) {
    switch (c) {
    case 'F': return 0xFF606060;
    case 'B': return 0xFF101010;
    case 'A': return 0xFFFFB000;
    case 'R': return 0xFFFF2020;
    case 'P': return 0xFF808080;
    default: return 0xFFC0C0C0;
    }
}

std::array<std::uint32_t, 256> build() {
    std::array<std::uint32_t, 256> px{};
    // Row 3, column 2 holds 'A', so pixel 3 * 16 + 2 = 50 becomes amber, 0xFFFFB000.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) px[static_cast<std::size_t>(y * 16 + x)] = colour(kRows[y][x]);
    return px;
}

}  // namespace

const std::array<std::uint32_t, 16 * 16>& toolboxBitmap() {
    // Built once, on the first call, even with several threads; the returned reference stays valid
    // until the program ends.
    static const std::array<std::uint32_t, 256> bitmap = build();
    return bitmap;
}

}  // namespace vexil::str
