// FontState: the renderer's current character set, attributes and line
// height, and the maker of GlyphItems in the page's colours.
//
// Line height: the main table's rows; with true descenders and a descender
// table, that table's rows; twice that with double height; with feature
// 0x0200 a doubled height of 30 becomes the display's rows; a doubled
// height beyond the display's rows cancels double height. On
// character-matrix displays every line is the fixed pitch high (7, or 8 on
// an 8-row display).
//
// Fitting (a divided display's top or bottom part): when the line is
// taller than the part, step down until it fits: drop double height; for
// sets 1-3 drop true descenders (already off: give up); set 4 becomes 1,
// sets 8 and 12 become 3, sets 9 and 11 become 2, set 10 becomes 8; for
// sets 5-7 give up. Giving up leaves the smallest state reached and
// reports that text cannot be shown.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "vexilsim/charsets/font_bank.h"
#include "vexilsim/model/display_config.h"
#include "vexilsim/render/glyph_item.h"

namespace vexil::sim {

/// The colour of the text being laid out and its place in the colour
/// sequence of rainbow two and colour mix.
struct ColourState {
    /// 11-18, or colour::kMix / kRainbowOne / kRainbowTwo (never automatic:
    /// the page builder picks for it).
    std::uint16_t colour = 11;
    int sequence = 0;  ///< k: drawn characters coloured so far
};

/// The three band colours of the k-th character in `colour` (see
/// ColourState) on a display of `colours` colours, without flashing.
std::array<std::uint8_t, 3> bandColours(std::uint16_t colour, int k, int colours);
/// The shadow colour for text in `colour`: green for red and rainbow one,
/// dim green for dim red, dim red for dim green, red for all else.
std::uint8_t shadowColourFor(std::uint16_t colour);

class FontState {
public:
    explicit FontState(const DisplayConfig& display);

    /// Makes `set` (1-12; others keep the current set) and `attributes`
    /// current. With fitHeight > 0 the fitting above runs against it.
    /// Returns false when the line cannot be made to fit.
    bool select(int set, unsigned attributes, int fitHeight = 0);

    int set() const { return set_; }                     ///< after fitting
    unsigned attributes() const { return attributes_; }  ///< after fitting and cancelling
    const FontBank& bank() const { return banks_[static_cast<std::size_t>(set_)]; }

    int lineHeight() const { return lineHeight_; }
    int ascent() const { return lineHeight_ - descent_; }
    int descent() const { return descent_; }

    /// The item of character `code` in `colours`; moves the colour
    /// sequence on when the character is drawn.
    GlyphItem character(unsigned code, ColourState& colours) const;
    /// The item of a picture (its height forced to the pitch on
    /// character-matrix displays).
    GlyphItem picture(std::shared_ptr<const SignPicture> picture) const;

private:
    void measure();

    int rows_;
    int colours_;
    bool fullMatrix_;
    int pitch_;
    bool fullHeightDouble_;
    std::array<FontBank, 13> banks_;  // index = set number; 0 unused
    int set_ = 2;
    unsigned attributes_ = 0;
    int lineHeight_ = 0;
    int descent_ = 0;
};

}  // namespace vexil::sim
