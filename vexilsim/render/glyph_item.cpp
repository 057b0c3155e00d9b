/*
 * Draws one cell into the dot canvas, either a picture copied dot by dot or a bitmap glyph. The
 * glyph goes through the same bitmap routine up to three times, for shadow, body and second
 * stroke, each pass shifted sideways. Passes only set dots, so a later one overwrites an earlier
 * one and the background stays between them.
 */
#include "vexilsim/render/glyph_item.h"

#include <algorithm>

namespace vexil::sim {

namespace {

// The glyph's bitmap, once, at (x, top): every source row written
// rowRepeat times, every column twice with double width.
void drawBitmap(DotImage& canvas, const GlyphItem& item, int x, int top, bool shadow) {
    const Glyph& g = item.glyph;
    const bool wide = (item.attributes & attr::kDoubleWidth) != 0;
    int y = top;
    for (int r = 0; r < g.rows; ++r) {
        // rowRepeat starts as zeros, which would drop every row, so it counts only while
        // repeatRows is set.
        const int repeat = item.repeatRows && r < static_cast<int>(item.rowRepeat.size())
                               ? item.rowRepeat[static_cast<std::size_t>(r)]
                               : 1;
        std::uint8_t colour = shadow ? item.shadowColour : item.colours[2];
        if (!shadow) {
            // With band ends 2 and 5, rows 0-1 take colours[0], rows 2-4 colours[1] and the rest
            // colours[2].
            if (r < item.bandEnds[0]) colour = item.colours[0];
            else if (r < item.bandEnds[1]) colour = item.colours[1];
        }
        const std::uint8_t* bits = g.bitmap + static_cast<std::ptrdiff_t>(r) * g.bytesPerRow;
        for (int k = 0; k < repeat; ++k, ++y) {
            for (int c = 0; c < g.width; ++c) {
                // The leftmost column is the high bit: column 10 is mask 0x20 of byte 1.
                if ((bits[c / 8] & (0x80u >> (c % 8))) == 0) continue;
                if (wide) {
                    canvas.set(x + 2 * c, y, colour);
                    canvas.set(x + 2 * c + 1, y, colour);
                } else {
                    canvas.set(x + c, y, colour);
                }
            }
        }
    }
}

void drawPicture(DotImage& canvas, const GlyphItem& item, int x, int top) {
    const SignPicture& p = *item.picture;
    const int rows = std::min(p.storedRows(), item.ascent);
    for (int y = 0; y < rows; ++y) {
        const auto row = p.row(y);
        for (std::size_t c = 0; c < row.size(); ++c) {
            if (row[c] == kPictureRowEnd) break;
            canvas.set(x + static_cast<int>(c), top + y, row[c]);
        }
    }
}

}  // namespace

void drawItem(DotImage& canvas, const GlyphItem& item, int x, int top) {
    if (item.picture) {
        drawPicture(canvas, item, x, top);
        return;
    }
    if (!item.glyph.drawn || item.glyph.bitmap == nullptr) return;
    const int gx = x + item.glyphOffset;
    // The shadow goes first so that the strokes cover it; a second stroke fills column +1, hence
    // the shift of 2.
    if ((item.attributes & attr::kShadow) != 0)
        drawBitmap(canvas, item, gx + (item.glyph.doubleStroke ? 2 : 1), top, true);
    drawBitmap(canvas, item, gx, top, false);
    if (item.glyph.doubleStroke) drawBitmap(canvas, item, gx + 1, top, false);
}

}  // namespace vexil::sim
