// GlyphItem: one cell of a line of text, a character from the FontBank or a
// picture, with everything needed to draw it: its advance, its height and
// placement on the line, its band colours and its attributes. The font
// state (font_state.h) makes them; drawItem() puts one into a DotImage.
//
// Vertical placement: a line has a baseline `ascent` rows below its top;
// every item's top row is (baseline - item.ascent). Characters of the main
// table and their descender substitutes share that top row, so the
// substitutes hang below the baseline by the line's descent.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "vexilsim/charsets/font_bank.h"
#include "vexilsim/model/sign_picture.h"
#include "vexilsim/render/dot_image.h"

namespace vexil::sim {

/// Attribute bits of the page state (the same bits as the stream's words).
namespace attr {
inline constexpr unsigned kDoubleStroke = 1;
inline constexpr unsigned kDoubleWidth = 2;
inline constexpr unsigned kDoubleHeight = 4;
inline constexpr unsigned kFixedWidth = 8;
inline constexpr unsigned kFlashing = 16;
inline constexpr unsigned kTrueDescenders = 32;
inline constexpr unsigned kShadow = 64;
}  // namespace attr

struct GlyphItem {
    unsigned character = 0;  ///< the code; 0 for a picture
    Glyph glyph;             ///< the lookup's result (blank for pictures)
    std::shared_ptr<const SignPicture> picture;

    int advance = 0;      ///< cell width in dots (gap, doubling, stroke, shadow included)
    int glyphOffset = 0;  ///< columns from the cell's left edge to the glyph
    int height = 0;       ///< the line height in force when it was made
    int ascent = 0;       ///< rows from the item's top to the baseline (inclusive)
    int descent = 0;      ///< rows the line needs below the baseline for it

    /// Glyph rows where the top, middle and bottom bands end (exclusive).
    std::array<int, 3> bandEnds{};
    std::array<std::uint8_t, 3> colours{};  ///< palette index per band
    std::uint8_t shadowColour = 0;
    unsigned attributes = 0;
    /// How often each glyph row is written downwards (1 normally, 2 with
    /// double height, 1-3 by the 24- and 32-row rules); empty = once each.
    std::array<std::uint8_t, 32> rowRepeat{};
    bool repeatRows = false;

    bool isPicture() const { return picture != nullptr; }
    /// Whether it takes a place in the colour sequence of rainbow two and
    /// colour mix (drawn characters do; blanks and pictures do not).
    bool countsForColour() const { return picture == nullptr && glyph.drawn; }
};

/// Draws `item` with its cell's top-left corner at (x, top). Set bits write
/// their band's colour; clear bits and blanks leave the dots unchanged; a
/// picture writes each row's dots up to the row's end mark, at most
/// item.ascent rows.
void drawItem(DotImage& canvas, const GlyphItem& item, int x, int top);

}  // namespace vexil::sim
