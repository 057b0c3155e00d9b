// Pictures of the commands I (two-digit dimensions) and M (four-digit).
//
// Layout after the label or name: height, then width, each two or four hex
// digits; then pixel bytes row by row. A pixel byte's low four bits give the
// colour of one dot; CR (0x0D) ends a row; 0x11, two hex digits n and a pixel
// byte stand for n+1 dots of that colour. The picture ends at the first byte
// at or below 0x04.
#pragma once

#include <cstdint>
#include <vector>

#include "signproto/notation.h"

namespace vexil::signproto {

struct Picture {
    int height = 0;  ///< as declared, 0-255 (I) or 0-65535 (M)
    int width = 0;
    /// Rows as sent, each a list of colour values 0-15 (the low four bits of
    /// the pixel bytes). Rows may be shorter than `width`; dots beyond `width`
    /// and rows beyond `height` are dropped, so the picture never holds more
    /// than height x width dots. A last row not ended by CR is kept when it
    /// holds dots.
    std::vector<std::vector<std::uint8_t>> rows;

    bool empty() const { return rows.empty(); }
};

/// Reads a picture from `d`, positioned on the first dimension digit, with
/// `digits` (2 or 4) digits per dimension. Stops on the terminating byte
/// (at or below 0x04) without consuming it, or at the end of the range; a
/// picture cut short in its dimensions has zero size and no rows. Never reads
/// outside the decoder's range.
Picture readPicture(Decoder& d, int digits);

}  // namespace vexil::signproto
