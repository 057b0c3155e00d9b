// Lines and pages of GlyphItems, and their layout into a DotImage: a line's
// items stand left to right on its baseline; a page's lines are stacked
// from the top. Horizontal and vertical centring are the caller's choice
// (the display's default attributes and the page's position decide).
#pragma once

#include <vector>

#include "vexilsim/render/dot_image.h"
#include "vexilsim/render/glyph_item.h"

namespace vexil::sim {

struct TextLine {
    std::vector<GlyphItem> items;
    int width = 0;        ///< sum of the advances
    int emptyHeight = 0;  ///< the height of the line when it has no items

    bool empty() const { return items.empty(); }
    void add(GlyphItem item) {
        width += item.advance;
        items.push_back(std::move(item));
    }
    /// Keeps the first n items.
    void cut(std::size_t n);
    /// Rows from the line's top to its baseline (inclusive), and below it.
    int ascent() const;
    int descent() const;
    int height() const { return ascent() + descent(); }
};

struct Page {
    std::vector<TextLine> lines;
    int items() const;   ///< characters and pictures
    int height() const;  ///< sum of the line heights
    int widest() const;
    bool firstLineEmpty() const { return lines.empty() || lines.front().empty(); }
};

/// Draws `line` with its top-left corner at (x, top).
void drawLine(DotImage& canvas, const TextLine& line, int x, int top);

/// The left edge of a line of `lineWidth` in `areaWidth` columns, centred
/// or not; never below 0.
int lineLeft(int lineWidth, int areaWidth, bool centre);

/// Lays `page` out in a width x height image of off dots: lines stacked
/// from the top, or centred vertically ((height - page height + 1) / 2);
/// each line from the left edge or centred across `visibleWidth` columns.
DotImage layoutPage(const Page& page, int width, int height, int visibleWidth, bool centreLines, bool centreVertically);

}  // namespace vexil::sim
