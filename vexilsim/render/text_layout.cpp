/*
 * Measures lines of glyph items and draws them into a dot image. layoutPage steps down the page by
 * line height while drawLine steps right by item advance, the same sums that the measuring methods
 * use.
 */
#include "vexilsim/render/text_layout.h"

#include <algorithm>

namespace vexil::sim {

void TextLine::cut(std::size_t n) {
    if (n >= items.size()) return;
    items.resize(n);
    // The width is summed afresh from the kept items, so it stays the sum of the advances.
    width = 0;
    for (const auto& i : items) width += i.advance;
}

int TextLine::ascent() const {
    // With descent() at 0, an empty line's height is emptyHeight.
    if (items.empty()) return emptyHeight;
    int a = 0;
    for (const auto& i : items) a = std::max(a, i.ascent);
    return a;
}

int TextLine::descent() const {
    int d = 0;
    for (const auto& i : items) d = std::max(d, i.descent);
    return d;
}

int Page::items() const {
    int n = 0;
    for (const auto& l : lines) n += static_cast<int>(l.items.size());
    return n;
}

int Page::height() const {
    int h = 0;
    for (const auto& l : lines) h += l.height();
    return h;
}

int Page::widest() const {
    int w = 0;
    for (const auto& l : lines) w = std::max(w, l.width);
    return w;
}

void drawLine(DotImage& canvas, const TextLine& line, int x, int top) {
    const int baseline = top + line.ascent();  // one below the baseline row
    for (const auto& item : line.items) {
        // Smaller items start lower so that all share the baseline: ascents 7 and 5 at top 0 give
        // tops 0 and 2.
        drawItem(canvas, item, x, baseline - item.ascent);
        x += item.advance;
    }
}

int lineLeft(int lineWidth, int areaWidth, bool centre) {
    if (!centre) return 0;
    // An odd column goes to the left: 7 in 10 gives (3 + 1) / 2 = 2.
    return std::max((areaWidth - lineWidth + 1) / 2, 0);
}

DotImage layoutPage(const Page& page, int width, int height, int visibleWidth, bool centreLines,
                    bool centreVertically) {
    DotImage image(width, height, kDotOff);
    int y = centreVertically ? std::max((height - page.height() + 1) / 2, 0) : 0;
    for (const auto& line : page.lines) {
        drawLine(image, line, lineLeft(line.width, visibleWidth, centreLines), y);
        y += line.height();
    }
    return image;
}

}  // namespace vexil::sim
