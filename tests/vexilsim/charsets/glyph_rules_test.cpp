// The legibility rules of the built-in character sets that a machine can
// check, over the tables as the program holds them:
//   - no two glyphs of one main table are the same picture (a small accented
//     letter that looks like its capital, x like the multiplication sign),
//     except the pairs listed below as meant;
//   - g, p, q and y start at the small letters' top (the top of n), and
//     where the cell has rows below the capitals' baseline they reach below
//     it;
//   - the digits of one table are all one width;
//   - a small letter with an accent above is the small letter from the
//     small letters' top down, the accent above it (so that it never takes
//     the body of its capital).
#include <algorithm>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "vexilsim/charsets/font_bank.h"
#include "vexilsim/charsets/resources.h"

namespace vexil::sim {
namespace {

struct Picture {
    int width = 0;
    std::vector<std::string> rows;  ///< '#' and '.'
    bool operator<(const Picture& o) const { return std::tie(width, rows) < std::tie(o.width, o.rows); }
};

Picture picture(const CharsetTable& t, int index) {
    const std::uint8_t* g = t.glyph(index);
    Glyph glyph;
    glyph.bitmap = g + 1;
    glyph.bytesPerRow = t.bytesPerRow;
    glyph.width = g[0];
    glyph.rows = t.rows;
    Picture p;
    p.width = glyph.width;
    for (int y = 0; y < t.rows; ++y) {
        std::string row;
        for (int x = 0; x < glyph.width; ++x) row += glyph.dot(y, x) ? '#' : '.';
        p.rows.push_back(row);
    }
    return p;
}

int topRow(const Picture& p) {
    for (std::size_t y = 0; y < p.rows.size(); ++y)
        if (p.rows[y].find('#') != std::string::npos) return static_cast<int>(y);
    return -1;
}
int bottomRow(const Picture& p) {
    for (std::size_t y = p.rows.size(); y-- > 0;)
        if (p.rows[y].find('#') != std::string::npos) return static_cast<int>(y);
    return -1;
}

std::string describe(unsigned code) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%02X", code);
    return buf;
}

std::vector<CharsetTable> mainTables() {
    std::vector<CharsetTable> out;
    for (int set = kFirstCharacterSet; set <= kLastCharacterSet; ++set) {
        const CharsetTable t =
            readCharsetTable(findResource(kCharsetResourceType, charsetResourceId(set, CharsetTableKind::Main)));
        if (t.present()) out.push_back(t);
    }
    return out;
}

int setOf(const CharsetTable& t, std::size_t i) {
    (void)t;
    return static_cast<int>(i) + kFirstCharacterSet;
}

// Pairs that are meant to look alike: the characters that are never drawn
// (space, tilde, 0xAB: all blank), and set 1, which has capitals only.
bool meantAlike(unsigned a, unsigned b) {
    const std::set<unsigned> blank = {0x20, 0x7E, 0xAB};
    return blank.count(a) && blank.count(b);
}

TEST(GlyphRules, NoTwoGlyphsOfATableLookTheSame) {
    const auto tables = mainTables();
    ASSERT_EQ(tables.size(), 12u);
    for (std::size_t i = 0; i < tables.size(); ++i) {
        const CharsetTable& t = tables[i];
        std::map<Picture, unsigned> seen;
        for (int g = 0; g < t.glyphCount; ++g) {
            const unsigned code = 0x20u + static_cast<unsigned>(g);
            Picture p = picture(t, g);
            if (bottomRow(p) < 0) p.width = 0;  // every blank is alike
            const auto [at, fresh] = seen.emplace(p, code);
            if (!fresh && !meantAlike(at->second, code))
                ADD_FAILURE() << "set " << setOf(t, i) << ": " << describe(code) << " looks like "
                              << describe(at->second);
        }
    }
}

TEST(GlyphRules, DescendersStartAtTheSmallLettersTopAndGoBelowTheBaseline) {
    const auto tables = mainTables();
    for (std::size_t i = 0; i < tables.size(); ++i) {
        const CharsetTable& t = tables[i];
        if (t.glyphCount <= 'y' - 0x20) continue;  // set 1: capitals only
        const int xTop = topRow(picture(t, 'n' - 0x20));
        const int baseline = bottomRow(picture(t, 'H' - 0x20));
        for (char c : {'g', 'p', 'q', 'y'}) {
            const Picture p = picture(t, c - 0x20);
            EXPECT_EQ(topRow(p), xTop) << "set " << setOf(t, i) << " " << c;
            if (baseline < t.rows - 1) {
                EXPECT_GT(bottomRow(p), baseline) << "set " << setOf(t, i) << " " << c;
            }
        }
    }
}

TEST(GlyphRules, DigitsOfATableAreOneWidth) {
    const auto tables = mainTables();
    for (std::size_t i = 0; i < tables.size(); ++i) {
        const CharsetTable& t = tables[i];
        const int width = picture(t, '0' - 0x20).width;
        for (char c = '1'; c <= '9'; ++c)
            EXPECT_EQ(picture(t, c - 0x20).width, width) << "set " << setOf(t, i) << " " << c;
    }
}

TEST(GlyphRules, SmallLettersWithAccentsKeepTheSmallLettersBody) {
    // Code, then the letter it carries an accent over. Not here: the ring
    // of a with ring above, which has no room above the x-height in the
    // seven-row sets, and the cedilla and stroke, which are not above.
    const std::pair<unsigned, char> accented[] = {
        {0x81, 'u'}, {0x82, 'e'}, {0x83, 'a'}, {0x84, 'a'}, {0x85, 'a'}, {0x88, 'e'}, {0x89, 'e'},
        {0x8A, 'e'}, {0x93, 'o'}, {0x94, 'o'}, {0x95, 'o'}, {0x96, 'u'}, {0x97, 'u'}, {0x98, 'y'},
        {0xA0, 'a'}, {0xA2, 'o'}, {0xA3, 'u'}, {0xA4, 'n'}, {0xC0, 'a'}, {0xC1, 'o'}, {0xCB, 'y'},
    };
    const auto tables = mainTables();
    for (std::size_t i = 0; i < tables.size(); ++i) {
        const CharsetTable& t = tables[i];
        if (t.glyphCount <= 'y' - 0x20) continue;  // set 1: capitals only
        const int xTop = topRow(picture(t, 'n' - 0x20));
        for (const auto& [code, letter] : accented) {
            if (code - 0x20 >= static_cast<unsigned>(t.glyphCount)) continue;
            const Picture p = picture(t, static_cast<int>(code - 0x20));
            const Picture base = picture(t, letter - 0x20);
            EXPECT_EQ(p.width, base.width) << "set " << setOf(t, i) << ": " << describe(code);
            EXPECT_TRUE(std::equal(p.rows.begin() + xTop, p.rows.end(), base.rows.begin() + xTop, base.rows.end()))
                << "set " << setOf(t, i) << ": " << describe(code) << " is not " << letter << " below its accent";
            EXPECT_LT(topRow(p), xTop) << "set " << setOf(t, i) << ": " << describe(code) << " has no accent";
        }
    }
}

}  // namespace
}  // namespace vexil::sim
