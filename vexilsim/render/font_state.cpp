/*
 * Turns a character set number and attribute bits into a line height and descent, and builds the
 * layout items of characters and pictures from them. select() stores the request and measure()
 * derives the height, which may clear double height; select() measures again after each step down,
 * so the height belongs to the current set and attributes. The place in the colour sequence is
 * kept in the caller's ColourState, which character() moves on.
 */
#include "vexilsim/render/font_state.h"

#include <algorithm>

#include "vexilsim/model/command_stream.h"

namespace vexil::sim {

namespace {

constexpr int kFullHeightSource = 30;  // a doubled 15-row set

// Glyph rows that the 24-row rule writes twice (the others once): 15 rows
// become 24.
constexpr std::array<int, 9> kRepeatedFor24 = {0, 1, 5, 6, 8, 9, 10, 13, 14};
// Glyph rows that the 32-row rule writes three times (the others twice):
// 15 rows become 32.
constexpr std::array<int, 2> kTripledFor32 = {3, 12};

// The remainder of the division goes to the middle band: 7 rows end at 2, 5, 7 and 16 rows at 5,
// 11, 16.
std::array<int, 3> bandEndsFor(int rows) {
    if (rows >= 3 && rows <= 5) return {2, 4, 5};
    const int third = rows / 3;
    return {third, rows - third, rows};
}

// The next smaller set when fitting; 0 when fitting stops at this set.
int smallerSet(int set) {
    switch (set) {
    case 4: return 1;
    case 8:
    case 12: return 3;
    case 9:
    case 11: return 2;
    case 10: return 8;
    default: return 0;
    }
}

}  // namespace

std::array<std::uint8_t, 3> bandColours(std::uint16_t colour, int k, int colours) {
    auto u8 = [](int v) { return static_cast<std::uint8_t>(v); };
    switch (colour) {
    case colour::kRainbowOne: return {u8(colour::kRed), u8(colour::kAmber), u8(colour::kGreen)};
    case colour::kRainbowTwo: {
        // Each step of k shifts the order by one: k = 0 gives red, green, amber and k = 1 gives
        // green, amber, red.
        constexpr std::array<int, 3> seq = {colour::kRed, colour::kGreen, colour::kAmber};
        const int s = k % 3;
        return {u8(seq[static_cast<std::size_t>(s)]), u8(seq[static_cast<std::size_t>((s + 1) % 3)]),
                u8(seq[static_cast<std::size_t>((s + 2) % 3)])};
    }
    case colour::kMix: {
        // max() prevents a modulo by zero; with 3 colours, k = 4 gives kRed + 1.
        const int c = colour::kRed + k % std::max(colours, 1);
        return {u8(c), u8(c), u8(c)};
    }
    default: {
        const int c = (colour >= colour::kRed && colour <= colour::kYellow) ? colour : colour::kRed;
        return {u8(c), u8(c), u8(c)};
    }
    }
}

std::uint8_t shadowColourFor(std::uint16_t c) {
    if (c == colour::kRed || c == colour::kRainbowOne) return colour::kGreen;
    if (c == colour::kDimRed) return colour::kDimGreen;
    if (c == colour::kDimGreen) return colour::kDimRed;
    return colour::kRed;
}

FontState::FontState(const DisplayConfig& d)
    : rows_(d.rows),
      colours_(d.colours),
      fullMatrix_(d.isFullMatrix()),
      pitch_(d.characterMatrixPitch()),
      fullHeightDouble_(d.has(Feature::FullHeightDouble)) {
    for (int s = kFirstCharacterSet; s <= kLastCharacterSet; ++s)
        banks_[static_cast<std::size_t>(s)] = FontBank::load(s);
    measure();
}

void FontState::measure() {
    const FontBank& b = bank();
    const int mainRows = b.main().rows;
    int base = mainRows;
    if ((attributes_ & attr::kTrueDescenders) != 0 && b.descenders().present()) base = b.descenders().rows;
    const int below = std::max(base - mainRows, 0);
    lineHeight_ = base;
    descent_ = below;
    if ((attributes_ & attr::kDoubleHeight) != 0) {
        int doubled = 2 * base;
        // A 15-row set doubles to 30, too tall for 24 rows: with the feature it becomes 24 and
        // passes the check below, without it double height is cancelled.
        if (fullHeightDouble_ && doubled == kFullHeightSource) doubled = rows_;
        if (doubled > rows_) {
            // The bit must go as well as the height, since character() repeats glyph rows whenever
            // it is set.
            attributes_ &= ~attr::kDoubleHeight;
        } else {
            lineHeight_ = doubled;
            descent_ = 2 * below;
        }
    }
    if (!fullMatrix_) {
        lineHeight_ = pitch_;
        descent_ = 0;
    }
    descent_ = std::min(descent_, lineHeight_);
}

bool FontState::select(int set, unsigned attributes, int fitHeight) {
    if (set >= kFirstCharacterSet && set <= kLastCharacterSet) set_ = set;
    attributes_ = attributes;
    measure();
    // Each pass clears a bit or moves along a chain of sets that ends, such as 10, 8, 3, so the
    // loop finishes. Double height dropped here is not tried again on the smaller set.
    while (fitHeight > 0 && lineHeight_ > fitHeight) {
        if ((attributes_ & attr::kDoubleHeight) != 0) {
            attributes_ &= ~attr::kDoubleHeight;
        } else if (set_ >= 1 && set_ <= 3) {
            if ((attributes_ & attr::kTrueDescenders) == 0) return false;
            attributes_ &= ~attr::kTrueDescenders;
        } else if (const int smaller = smallerSet(set_); smaller != 0) {
            set_ = smaller;
        } else {
            return false;
        }
        measure();
    }
    return true;
}

GlyphItem FontState::character(unsigned code, ColourState& cs) const {
    GlyphItem item;
    item.character = code;
    item.attributes = attributes_;
    item.glyph = bank().lookup(code, attributes_);
    const Glyph& g = item.glyph;

    const bool fixed = (attributes_ & attr::kFixedWidth) != 0;
    int cell = g.width;
    if (fixed && g.fixedWidth > 0) {
        cell = g.fixedWidth;
        // Centres the glyph, with an odd spare column going to the right: width 5 in a cell of 8
        // gives offset 1. A glyph wider than the cell stays at 0.
        item.glyphOffset = std::max((g.fixedWidth - g.width) / 2, 0);
    }
    int advance = cell + g.gap;
    if ((attributes_ & attr::kDoubleWidth) != 0) {
        advance *= 2;
        item.glyphOffset *= 2;
    }
    // The extra columns come after the doubling and so count once: cell 5 and gap 1 make 12 in
    // double width, then 14 with stroke and shadow. A glyph from the double-stroke table gets no
    // stroke column.
    if ((attributes_ & attr::kDoubleStroke) != 0 && g.table != CharsetTableKind::DoubleStroke) advance += 1;
    if ((attributes_ & attr::kShadow) != 0) advance += 1;
    item.advance = advance;

    item.height = lineHeight_;
    item.descent = descent_;
    item.ascent = lineHeight_ - descent_;
    item.bandEnds = bandEndsFor(bank().main().rows);

    if ((attributes_ & attr::kDoubleHeight) != 0 && g.rows > 0) {
        item.repeatRows = true;
        const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(g.rows), item.rowRepeat.size());
        for (std::size_t r = 0; r < n; ++r) item.rowRepeat[r] = 2;
        // Nine rows twice and six once make 24; for 32, thirteen rows go twice and two three
        // times.
        if (g.rows == 15 && lineHeight_ == 24) {
            for (std::size_t r = 0; r < n; ++r) item.rowRepeat[r] = 1;
            for (int r : kRepeatedFor24) item.rowRepeat[static_cast<std::size_t>(r)] = 2;
        } else if (g.rows == 15 && lineHeight_ == 32) {
            for (int r : kTripledFor32) item.rowRepeat[static_cast<std::size_t>(r)] = 3;
        }
    }

    const bool flashing = (attributes_ & attr::kFlashing) != 0;
    const std::uint8_t flash = flashing ? 128 : 0;
    const auto bands = bandColours(cs.colour, cs.sequence, colours_);
    for (std::size_t i = 0; i < 3; ++i) item.colours[i] = static_cast<std::uint8_t>(bands[i] | flash);
    item.shadowColour = static_cast<std::uint8_t>(shadowColourFor(cs.colour) | flash);
    // Moves on after the colours are taken, so a sequence of 0 colours the first counted character
    // with k = 0.
    if (item.countsForColour()) ++cs.sequence;
    return item;
}

GlyphItem FontState::picture(std::shared_ptr<const SignPicture> pic) const {
    GlyphItem item;
    if (!pic) return item;
    // Width and height must be read before the move below empties pic.
    item.advance = pic->width();
    item.height = fullMatrix_ ? pic->height() : pitch_;
    item.ascent = item.height;
    item.descent = 0;
    item.picture = std::move(pic);
    return item;
}

}  // namespace vexil::sim
