/*
 * Builds the 256-entry tables that turn palette indices into colours, with reduceColour folding
 * the colours a display lacks onto those it has.
 */
#include "vexilsim/render/colour_table.h"

namespace vexil::sim {

std::uint8_t reduceColour(std::uint8_t index, int colours) {
    // The flashing bit is set aside and put back at the end, so with three colours 142 becomes 139
    // just as 14 becomes 11.
    const int flashing = index & 0x80;
    int base = index & 0x7F;
    if (base < 11 || base > 18 || colours <= 0) return index;
    const int top = 10 + colours;
    if (base > top) {
        // With three colours top is 13: 16 drops to 13 and stays, while 18 drops to 15 and is then
        // capped at 13.
        base -= colours;
        if (base > top) base = top;
    }
    return static_cast<std::uint8_t>(base | flashing);
}

ColourTable makeNormalTable(const LogicalPalette* palette, int colours) {
    ColourTable t{};
    for (int i = 0; i < 256; ++i) {
        const std::size_t from = reduceColour(static_cast<std::uint8_t>(i), colours);
        if (palette != nullptr && from < palette->entries.size()) {
            const PaletteEntry& e = palette->entries[from];
            t[static_cast<std::size_t>(i)] = makeRgb32(e.red, e.green, e.blue);
        } else {
            t[static_cast<std::size_t>(i)] = makeRgb32(0, 0, 0);
        }
    }
    return t;
}

ColourTable makeDarkTable(const ColourTable& normal) {
    ColourTable t = normal;
    for (std::size_t i = 129; i <= 245; ++i) t[i] = normal[10];  // the colour of a dot that is off
    return t;
}

}  // namespace vexil::sim
