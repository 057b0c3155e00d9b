// PALETTE resource 130, byte for byte, and reading a logical palette.
#include "vexilsim/charsets/palette.h"

#include <vector>

#include <gtest/gtest.h>

#include "vexilsim/charsets/resources.h"

using namespace vexil::sim;

namespace {

// Checks the palette resource first as raw bytes and then through the parser, so that a mistake in
// the parser cannot hide one in the data. Both views rest on one layout: a four-byte header with
// version and count, then four bytes per entry for red, green, blue and flags. The last test feeds
// the parser short hand-made palettes that it must take or refuse as a whole.
struct Rgb {
    int r, g, b;
};

// Entry 10 starts at byte 4 + 4 * 10 = 44. There is no bounds check here, so the caller must have
// checked the size first.
Rgb rgbAt(std::span<const std::uint8_t> bytes, int index) {
    const std::size_t at = 4 + 4 * static_cast<std::size_t>(index);
    return {bytes[at], bytes[at + 1], bytes[at + 2]};
}

}  // namespace

TEST(Palette, ResourceHoldsVersionCountColoursAndFlags) {
    const auto bytes = findResource(kPaletteResourceType, kPaletteResourceId);
    ASSERT_EQ(bytes.size(), 4u + 256u * 4u);
    EXPECT_EQ(bytes[0], 0x00);  // version 0x0300, little-endian
    EXPECT_EQ(bytes[1], 0x03);
    EXPECT_EQ(bytes[2], 0x00);  // 256 entries
    // Low byte first, 0x00 and 0x01 make 0x0100, which is 256.
    EXPECT_EQ(bytes[3], 0x01);

    // These are the colours of entries 10 to 18, in order.
    const Rgb dots[] = {{64, 64, 64}, {255, 0, 0},   {0, 255, 0},   {255, 195, 0}, {223, 0, 0},
                        {0, 223, 0},  {245, 160, 0}, {240, 115, 0}, {255, 255, 0}};
    for (int i = 0; i < 256; ++i) {
        SCOPED_TRACE("entry " + std::to_string(i));
        const Rgb c = rgbAt(bytes, i);
        // The flag is set for entries 10 to 245 only; the ten system colours at each end have 0.
        EXPECT_EQ(bytes[4 + 4 * static_cast<std::size_t>(i) + 3], (i >= 10 && i <= 245) ? kNoCollapse : 0);
        if (i >= 10 && i <= 18) {
            const Rgb want = dots[i - 10];
            EXPECT_EQ(c.r, want.r);
            EXPECT_EQ(c.g, want.g);
            EXPECT_EQ(c.b, want.b);
        } else if (i >= 138 && i <= 146) {
            // Each dot colour has a twin 128 entries higher: entry 139 repeats entry 11.
            const Rgb twin = rgbAt(bytes, i - 128);
            EXPECT_EQ(c.r, twin.r);
            EXPECT_EQ(c.g, twin.g);
            EXPECT_EQ(c.b, twin.b);
        } else if (i >= 19 && i <= 245) {
            // The parts are unsigned bytes, so a sum of 0 means that each of them is 0.
            EXPECT_EQ(c.r + c.g + c.b, 0) << "black";
        }
    }
    // The system colours at both ends: black first, white last.
    const Rgb first = rgbAt(bytes, 0), grey = rgbAt(bytes, 7), last = rgbAt(bytes, 255);
    EXPECT_EQ(first.r + first.g + first.b, 0);
    EXPECT_EQ(grey.r, 192);
    EXPECT_EQ(last.r + last.g + last.b, 3 * 255);
    EXPECT_EQ(palette_index::kRed + palette_index::kFlashing, 139);
}

TEST(Palette, CreatePaletteReadsTheResourceUnchanged) {
    const auto palette = createPalette();
    ASSERT_TRUE(palette);
    EXPECT_EQ(palette->version, 0x0300);
    ASSERT_EQ(palette->entries.size(), 256u);
    EXPECT_EQ(palette->entries[palette_index::kAmber], (PaletteEntry{255, 195, 0, kNoCollapse}));
    EXPECT_EQ(palette->entries[palette_index::kOff + palette_index::kFlashing],
              (PaletteEntry{64, 64, 64, kNoCollapse}));
    EXPECT_EQ(palette->entries[255], (PaletteEntry{255, 255, 255, 0}));
}

TEST(Palette, MalformedPalettesGiveNoPalette) {
    // Two entries need 4 + 2 * 4 = 12 bytes, exactly what is given. The second entry's last byte,
    // 8, must come through as its flags.
    const std::vector<std::uint8_t> two = {0x00, 0x03, 0x02, 0x00, 1, 2, 3, 4, 5, 6, 7, 8};
    const auto ok = parsePalette(two);
    ASSERT_TRUE(ok);
    EXPECT_EQ(ok->entries[1], (PaletteEntry{5, 6, 7, 8}));

    // Each of these must give no palette at all, not one with fewer entries.
    const std::vector<std::vector<std::uint8_t>> bad = {
        {},
        {0x00, 0x03, 0x02},                             // header cut short
        {0x00, 0x03, 0x02, 0x00, 1, 2, 3, 4, 5, 6, 7},  // last entry cut short
        {0x00, 0x02, 0x01, 0x00, 1, 2, 3, 4},           // another version
        {0x00, 0x03, 0x00, 0x00},                       // no entries
        {0x00, 0x03, 0x01, 0x01, 1, 2, 3, 4},           // 257 entries
    };
    for (const auto& b : bad) EXPECT_FALSE(parsePalette(b)) << b.size() << " bytes";
}
