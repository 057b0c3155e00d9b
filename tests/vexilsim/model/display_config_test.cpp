// DisplayConfig: its text form and the capability queries.
#include "vexilsim/model/display_config.h"

#include <string>

#include <gtest/gtest.h>

namespace vexil::sim {
namespace {

// Checks the one-line text form of a display in both directions, then the questions the rest of
// the program asks of a config. The text holds a name, three decimal numbers and three hex masks,
// separated by commas; a shorter head form stops after the numbers. The capability tests start
// from the default display and change only the masks or rows under test, so each answer can be
// traced to the field that was set.
TEST(DisplayConfigText, DefaultDisplayFormatsAndReadsBack) {
    const DisplayConfig d = defaultDisplayConfig();
    const auto text = formatDisplayConfig(d);
    ASSERT_TRUE(text);
    EXPECT_EQ(*text, "Vexil Q410,120,24,3,3FFF,3FF,77");
    EXPECT_EQ(parseDisplayConfig(*text), d);
}

TEST(DisplayConfigText, ReadsAsTheScanfFormatDoes) {
    struct Case {
        const char* text;
        bool ok;
        DisplayConfig want;
    };
    // The numbers follow scanf: blanks before a number and a plus sign are skipped, hex takes
    // either case and an optional 0x, and whatever follows the last mask is ignored. Nothing may
    // stand between a number and its comma. The name keeps its leading blank.
    const Case cases[] = {
        {"Test,96,16,1,3FFF,3FF,77", true, {"Test", 96, 16, 1, 0x3FFF, 0x3FF, 0x77}},
        {"Lower,8,8,1,3fff,ff,0x1F", true, {"Lower", 8, 8, 1, 0x3FFF, 0xFF, 0x1F}},
        {"Blanks, 96, +16, 3, 1 ,2,3", false, {}},  // a blank after a number does not match ','
        {"Blanks, 96, +16, 3, 1,2,3 and more", true, {"Blanks", 96, 16, 3, 1, 2, 3}},
        {"Tmpl,-16,0,3,3FFF,3FF,7", true, {"Tmpl", -16, 0, 3, 0x3FFF, 0x3FF, 7}},
        {" Lead,1,2,3,4,5,6", true, {" Lead", 1, 2, 3, 4, 5, 6}},
        {"Max,1,1,1,FFFFFFFF,0,0", true, {"Max", 1, 1, 1, 0xFFFFFFFF, 0, 0}},
        {",96,16,1,3FFF,3FF,77", false, {}},  // empty name
        {"NoMasks,96,16,1", false, {}},
        {"Short,96,16,1,3FFF,3FF", false, {}},
        {"Bad,9x,16,1,3FFF,3FF,77", false, {}},
        {"Bad,96,16,1,G,3FF,77", false, {}},
        {"Big,96,16,1,100000000,3FF,77", false, {}},  // does not fit 32 bits
        {"Big,99999999999,16,1,1,1,1", false, {}},
        {"", false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto got = parseDisplayConfig(c.text);
        ASSERT_EQ(got.has_value(), c.ok);
        if (c.ok) {
            EXPECT_EQ(*got, c.want);
        }
    }
}

TEST(DisplayConfigText, HeadReadsTheFirstFourFieldsOnly) {
    const auto head = parseDisplayConfigHead("FM template,0,0,3");
    ASSERT_TRUE(head);
    EXPECT_EQ(head->name, "FM template");
    EXPECT_EQ(head->columns, 0);
    EXPECT_EQ(head->colours, 3);
    // Fields the head does not read stay zero, so a zero mask here means not given rather than
    // nothing allowed.
    EXPECT_EQ(head->modeMask, 0u);
    EXPECT_FALSE(parseDisplayConfigHead("FM template,0,0"));
}

TEST(DisplayConfigText, NamesThatCannotTravelAreRefused) {
    DisplayConfig d = defaultDisplayConfig();

    d.name = std::string(kMaxDisplayNameLength, 'n');
    const auto longest = formatDisplayConfig(d);
    ASSERT_TRUE(longest);
    EXPECT_EQ(parseDisplayConfig(*longest), d);  // 159 characters read back whole

    // One character over the limit, a separator inside the name, and no name at all: none of these
    // could be read back as the same display.
    for (const std::string& bad :
         {std::string(kMaxDisplayNameLength + 1, 'n'), std::string("Left,Right"), std::string()}) {
        SCOPED_TRACE(bad);
        d.name = bad;
        std::string error;
        EXPECT_FALSE(formatDisplayConfig(d, &error));
        EXPECT_FALSE(error.empty());
    }
    // A line whose name is too long for the record is not taken either.
    EXPECT_FALSE(parseDisplayConfig(std::string(kMaxDisplayNameLength + 1, 'n') + ",1,1,1,0,0,0"));
}

TEST(DisplayCapabilities, FeatureMask3FFHasNoShadowExtendedSpeedOrTemperature) {
    const DisplayConfig d = defaultDisplayConfig();  // feature mask 3FF
    EXPECT_FALSE(d.has(Feature::Shadow));
    EXPECT_FALSE(d.has(Feature::ExtendedSpeed));
    EXPECT_FALSE(d.has(Feature::Temperature));
    // Without ExtendedSpeed, 9 is the highest speed value allowed.
    EXPECT_FALSE(d.allowsSpeedValue(10));
    EXPECT_TRUE(d.allowsSpeedValue(9));
    for (Feature f : {Feature::LabelPictures, Feature::NamedPictures, Feature::LargeFontsAtFill, Feature::DoubleStroke,
                      Feature::DoubleWidth, Feature::DoubleHeight, Feature::TrueDescenders, Feature::FlashingChars,
                      Feature::FixedWidthSwitch, Feature::FullHeightDouble}) {
        EXPECT_TRUE(d.has(f)) << static_cast<unsigned>(f);
    }
}

TEST(DisplayCapabilities, ModeMaskBits) {
    DisplayConfig d = defaultDisplayConfig();  // 3FFF: everything but colour cycle
    for (int n = 1; n <= 24; ++n) EXPECT_TRUE(d.supportsMode(n)) << n;
    // Mode 25 needs bit 4000, just above the bits in 3FFF. 0 and 26 lie outside the mode numbers
    // and are refused too.
    EXPECT_FALSE(d.supportsMode(25));
    EXPECT_FALSE(d.supportsMode(0));
    EXPECT_FALSE(d.supportsMode(26));

    d.modeMask = static_cast<std::uint32_t>(ModeBit::Wipe);
    EXPECT_TRUE(d.supportsMode(1));  // hold needs no bit
    // One mask bit can cover several modes: Wipe alone turns on 10 to 15, and nothing else beyond
    // hold.
    for (int n = 2; n <= 25; ++n) EXPECT_EQ(d.supportsMode(n), n >= 10 && n <= 15) << n;

    EXPECT_EQ(modeBitFor(16), 0x0020u);
    EXPECT_EQ(modeBitFor(20), 0x0200u);
    EXPECT_EQ(modeBitFor(25), 0x4000u);
}

TEST(DisplayCapabilities, RowLimitsAndDisplayKind) {
    struct Case {
        int rows;
        std::uint32_t fontMask;
        bool doubleHeight, newPage, fullMatrix;
        int pitch;
    };
    // Rows 13 and 14 straddle the double-height limit, 16 and 17 the new-page limit. The font mask
    // settles the matrix kind: 0F and 0C are character matrices, while 77 and 10, which have
    // higher bits set, are full.
    const Case cases[] = {
        {13, 0x77, false, false, true, 7}, {14, 0x77, true, false, true, 7},  {16, 0x0F, true, false, false, 7},
        {17, 0x10, true, true, true, 7},   {8, 0x0C, false, false, false, 8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rows);
        DisplayConfig d = defaultDisplayConfig();
        d.rows = c.rows;
        d.fontMask = c.fontMask;
        EXPECT_EQ(d.allowsDoubleHeight(), c.doubleHeight);
        // True descenders need the same 14 rows as double height, so both share one expected
        // value.
        EXPECT_EQ(d.allowsTrueDescenders(), c.doubleHeight);
        EXPECT_EQ(d.allowsNewPage(), c.newPage);
        EXPECT_EQ(d.isFullMatrix(), c.fullMatrix);
        EXPECT_EQ(d.characterMatrixPitch(), c.pitch);
    }
}

}  // namespace
}  // namespace vexil::sim
