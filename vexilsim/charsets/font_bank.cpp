/*
 * Reads character-set tables in place and picks the glyph for a character. FontBank::load fetches
 * the bytes of a set's three tables, and readCharsetTable checks each header once, so that later
 * steps can trust its counts. FontBank::lookup then turns a code into a table index, and fromTable
 * wraps the bytes found there as a Glyph, whose dot() reads single bits. No bitmap is copied:
 * tables and glyphs hold pointers into the resource bytes.
 */
#include "vexilsim/charsets/font_bank.h"

#include <string_view>

namespace vexil::sim {
namespace {

constexpr unsigned kFirstCode = 0x20;
constexpr unsigned kQuestionMark = '?';
constexpr unsigned kLastSet1Code = 0x60;
constexpr unsigned kThinBlank = 0xAB;
constexpr int kCellOfNoGlyph = 2;
constexpr std::size_t kHeaderSize = 5;

// A character's position in these lists is its glyph index in the substitute table, so the order
// must match the one expectedCodes gives when the tables are built.
constexpr std::string_view kDoubleStrokeCodes = "MmWw";
constexpr std::string_view kDescenderCodes = "gjpqy,";

/// Index of `c` in a substitute table's list, or -1.
int substituteIndex(std::string_view codes, unsigned c) {
    // The cast keeps only the low byte, so 0x14D would be found as 'M' (0x4D); the test for codes
    // above 0x7F rejects such a match.
    const auto at = codes.find(static_cast<char>(c));
    return (c > 0x7F || at == std::string_view::npos) ? -1 : static_cast<int>(at);
}

bool isBlankCharacter(unsigned c) { return c == ' ' || c == '~' || c == kThinBlank; }

// `g` points at a glyph's width byte. doubleStroke stays false here; lookup sets it where a second
// stroke is wanted.
Glyph fromTable(const CharsetTable& t, const std::uint8_t* g, CharsetTableKind kind) {
    Glyph out;
    out.bytesPerRow = t.bytesPerRow;
    // A width byte beyond the row's bits would draw bits that are not there.
    out.width = g[0] < 8 * t.bytesPerRow ? g[0] : 8 * t.bytesPerRow;
    out.rows = t.rows;
    out.fixedWidth = t.fixedWidth;
    out.gap = t.gap;
    out.table = kind;
    out.bitmap = g + 1;
    out.drawn = true;
    return out;
}

}  // namespace

const std::uint8_t* CharsetTable::glyph(int index) const {
    // Lookup relies on the refusal of negative indexes: substituteIndex gives -1 for a character
    // without a substitute.
    if (firstGlyph == nullptr || index < 0 || index >= glyphCount) return nullptr;
    return firstGlyph + static_cast<std::ptrdiff_t>(index) * glyphStride;
}

CharsetTable readCharsetTable(std::span<const std::uint8_t> r) {
    if (r.size() < kHeaderSize) return {};
    CharsetTable t;
    t.glyphCount = r[0];
    t.bytesPerRow = r[1];
    t.rows = r[2];
    t.fixedWidth = r[3];
    t.gap = r[4];
    t.glyphStride = 1 + t.rows * t.bytesPerRow;
    // With 162 glyphs of 7 rows and 1 byte per row the stride is 8, so 5 + 162 x 8 = 1301 bytes
    // are needed. Extra bytes are accepted and ignored.
    const std::size_t needed =
        kHeaderSize + static_cast<std::size_t>(t.glyphCount) * static_cast<std::size_t>(t.glyphStride);
    if (t.glyphCount == 0 || t.rows == 0 || t.bytesPerRow == 0 || r.size() < needed) return {};
    t.firstGlyph = r.data() + kHeaderSize;
    return t;
}

bool Glyph::dot(int row, int column) const {
    if (bitmap == nullptr || row < 0 || row >= rows || column < 0 || column >= width) return false;
    // With 2 bytes per row, row 2, column 10 is bit 0x80 >> 2 = 0x20 of byte 2 x 2 + 1 = 5.
    const std::uint8_t byte = bitmap[row * bytesPerRow + column / 8];
    return (byte & (0x80u >> (column % 8))) != 0;
}

FontBank::FontBank(int set, std::span<const std::uint8_t> main, std::span<const std::uint8_t> doubleStroke,
                   std::span<const std::uint8_t> descenders)
    : set_(set),
      main_(readCharsetTable(main)),
      doubleStroke_(readCharsetTable(doubleStroke)),
      descenders_(readCharsetTable(descenders)) {}

FontBank FontBank::load(int set) {
    if (set < kFirstCharacterSet || set > kLastCharacterSet) return FontBank{};
    return FontBank(set, findResource(kCharsetResourceType, charsetResourceId(set, CharsetTableKind::Main)),
                    findResource(kCharsetResourceType, charsetResourceId(set, CharsetTableKind::DoubleStroke)),
                    findResource(kCharsetResourceType, charsetResourceId(set, CharsetTableKind::Descenders)));
}

// The order of the steps matters. Blanks are tested on the code as given, since in set 1 the
// folding would turn '~' (0x7E) into 0x5E, a drawn character. The substitutes are sought with the
// code left after folding and the '?' replacement.
Glyph FontBank::lookup(unsigned c, unsigned attributes) const {
    const bool fixedWidth = (attributes & kAttrFixedWidth) != 0;

    // 1. Characters that only take room.
    if (isBlankCharacter(c)) {
        Glyph blank;
        blank.rows = main_.rows;
        blank.fixedWidth = main_.fixedWidth;
        blank.gap = main_.gap;
        if (c == kThinBlank && !fixedWidth) {
            blank.width = 1;
        } else if (const std::uint8_t* g = main_.glyph(static_cast<int>(c - kFirstCode))) {
            blank.width = g[0];
        } else {
            blank.width = kCellOfNoGlyph;  // 6.
        }
        return blank;
    }

    // 2. Set 1 has capitals only.
    if (set_ == 1 && c > kLastSet1Code) c &= ~0x20u;

    // 3. Beyond the table (or below its first code): the question mark.
    if (c < kFirstCode || c - kFirstCode >= static_cast<unsigned>(main_.glyphCount)) c = kQuestionMark;
    // '?' has index 0x1F, so after the replacement this is null only when the main table holds
    // fewer than 32 glyphs.
    const std::uint8_t* g = main_.glyph(static_cast<int>(c - kFirstCode));
    if (g == nullptr) {
        // A bank without a main table, or one too short to hold '?'.
        Glyph none;
        none.rows = main_.rows;
        none.width = kCellOfNoGlyph;
        return none;
    }

    // 4. The double-stroke substitutes are the heavy form themselves.
    if ((attributes & kAttrDoubleStroke) != 0 && doubleStroke_.present()) {
        // A character outside the list gets a null pointer here and goes on to the next steps.
        if (const std::uint8_t* s = doubleStroke_.glyph(substituteIndex(kDoubleStrokeCodes, c)))
            return fromTable(doubleStroke_, s, CharsetTableKind::DoubleStroke);
    }
    const bool secondStroke = (attributes & kAttrDoubleStroke) != 0;

    // 5. True descenders.
    if ((attributes & kAttrTrueDescenders) != 0 && descenders_.present()) {
        if (const std::uint8_t* s = descenders_.glyph(substituteIndex(kDescenderCodes, c))) {
            Glyph out = fromTable(descenders_, s, CharsetTableKind::Descenders);
            out.doubleStroke = secondStroke;
            return out;
        }
    }

    Glyph out = fromTable(main_, g, CharsetTableKind::Main);
    out.doubleStroke = secondStroke;
    return out;
}

}  // namespace vexil::sim
