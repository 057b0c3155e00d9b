/*
 * Keeps a buffer of colour indexes, one per dot, and an indexed screen image of it enlarged by the
 * pitch, and hands a target the rectangles whose colours changed. present() compares row by row,
 * draws differing dots through drawRow(), finds the changed columns with handOverRow() and joins
 * neighbouring changed rows into one band. Two records are kept because dots can be drawn without
 * being handed over: shown_ follows the screen image, while handedDots_, handedColours_ and
 * rowKeys_ follow the target.
 */
#include "vexilsim/render/frame_buffer.h"

#include <algorithm>
#include <cstring>

namespace vexil::sim {

namespace {

int roundUpTo8(int n) { return (n + 7) / 8 * 8; }

// Keys for the colour table a row was last handed over in. 0 in rowKeys_ means unknown and matches
// no table.
constexpr std::uint8_t kNormalKey = 1;
constexpr std::uint8_t kDarkKey = 2;
constexpr std::uint8_t kFirstOtherKey = 3;

/// Copies the tiles of the dots in [left, right) of `dots` that differ from
/// `shown` into the screen rows starting at `out` (the block row of the
/// dots), and brings `shown` up to date. P is the pitch when it is known at
/// compile time (the common small zooms), 0 otherwise.
template <int P>
bool drawChanged(const std::uint8_t* dots, std::uint8_t* shown, int left, int right, std::uint8_t* out,
                 std::size_t screenWidth, const std::uint8_t* tiles, int pitch) {
    const int p = P > 0 ? P : pitch;
    const std::size_t tileSize = static_cast<std::size_t>(p) * static_cast<std::size_t>(p);
    bool any = false;
    for (int x = left; x < right; ++x) {
        const std::uint8_t v = dots[x];
        if (v == shown[x]) continue;
        shown[x] = v;
        any = true;
        const std::uint8_t* tile = tiles + v * tileSize;
        // At pitch 4, dot 10 starts at byte 40 of each of its four pixel rows, which lie
        // screenWidth bytes apart.
        std::uint8_t* block = out + static_cast<std::size_t>(x) * static_cast<std::size_t>(p);
        for (int my = 0; my < p; ++my)
            std::memcpy(block + static_cast<std::size_t>(my) * screenWidth, tile + my * p, static_cast<std::size_t>(p));
    }
    return any;
}

}  // namespace

// Returns true when the phase changed. A reset goes back to the normal phase with a full
// countdown, so it reports a change only if the phase was dark; otherwise the phase turns over
// every kFlashHalfFrames ticks.
bool FlashPhase::tick(bool reset) {
    if (reset) {
        const bool changed = dark_;
        dark_ = false;
        countdown_ = kFlashHalfFrames;
        return changed;
    }
    if (--countdown_ > 0) return false;
    dark_ = !dark_;
    countdown_ = kFlashHalfFrames;
    return true;
}

FrameBuffer::FrameBuffer(int columns, int rows, int colours, int pitch, const LogicalPalette* palette)
    : columns_(std::max(columns, 1)),
      rows_(std::max(rows, 1)),
      colours_(colours),
      mask_(pitch),
      dots_(roundUpTo8(columns_), rows_, kDotOff),
      normal_(makeNormalTable(palette, colours)),
      dark_(makeDarkTable(normal_)),
      shown_(dots_.width(), rows_, 0),
      handedDots_(dots_.width(), rows_, 0),
      handedColours_(static_cast<std::size_t>(dots_.width()) * static_cast<std::size_t>(rows_), 0),
      rowKeys_(static_cast<std::size_t>(rows_), 0) {
    const int p = mask_.pitch();
    screen_.width = dots_.width() * p;
    screen_.height = rows_ * p;
    screen_.pixels.assign(static_cast<std::size_t>(screen_.width) * static_cast<std::size_t>(screen_.height), 0);
    // One tile per index: the screen image as made (all 0) is then the
    // picture of a buffer of dots of index 0, which is what shown_ starts as.
    const std::size_t tileSize = static_cast<std::size_t>(p) * static_cast<std::size_t>(p);
    // There is a tile for all 256 byte values, flashing bit included, so a dot can index the table
    // without a range check.
    tiles_.resize(256 * tileSize);
    for (int v = 0; v < 256; ++v)
        for (int my = 0; my < p; ++my)
            for (int mx = 0; mx < p; ++mx)
                tiles_[static_cast<std::size_t>(v) * tileSize + static_cast<std::size_t>(my * p + mx)] =
                    static_cast<std::uint8_t>(v & mask_.rowBytes(my)[mx]);
}

DotRect FrameBuffer::toPixels(const DotRect& d) const {
    const int p = mask_.pitch();
    return {d.left * p, d.top * p, d.width * p, d.height * p};
}

bool FrameBuffer::drawRow(int y, int left, int right) {
    const int p = mask_.pitch();
    const std::uint8_t* src = dots_.row(y).data();
    std::uint8_t* shown = shown_.row(y).data();
    const std::size_t sw = static_cast<std::size_t>(screen_.width);
    std::uint8_t* out = screen_.pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(p) * sw;
    const std::uint8_t* tiles = tiles_.data();
    switch (p) {
    case 1: return drawChanged<1>(src, shown, left, right, out, sw, tiles, p);
    case 2: return drawChanged<2>(src, shown, left, right, out, sw, tiles, p);
    case 3: return drawChanged<3>(src, shown, left, right, out, sw, tiles, p);
    case 4: return drawChanged<4>(src, shown, left, right, out, sw, tiles, p);
    case 5: return drawChanged<5>(src, shown, left, right, out, sw, tiles, p);
    case 6: return drawChanged<6>(src, shown, left, right, out, sw, tiles, p);
    case 7: return drawChanged<7>(src, shown, left, right, out, sw, tiles, p);
    case 8: return drawChanged<8>(src, shown, left, right, out, sw, tiles, p);
    default: return drawChanged<0>(src, shown, left, right, out, sw, tiles, p);
    }
}

// Brings the screen image up to date but leaves the handed-over records alone, so a later
// present() still finds what the target has not received.
void FrameBuffer::drawDots(const DotRect& area) {
    const DotRect a = intersect(area, bounds());
    if (a.empty()) return;
    for (int y = a.top; y < a.bottom(); ++y) drawRow(y, a.left, a.right());
}

std::uint8_t FrameBuffer::tableKey(const ColourTable& colours) {
    // The two own tables are known by address, others by value against the last one seen. A copy
    // of normal_ thus gets another key, which merely costs a comparison of the cells in
    // handOverRow().
    if (&colours == &normal_) return kNormalKey;
    if (&colours == &dark_) return kDarkKey;
    if (otherKey_ == 0 || otherTable_ != colours) {
        otherTable_ = colours;
        otherKey_ = otherKey_ == 0 || otherKey_ == 255 ? kFirstOtherKey : static_cast<std::uint8_t>(otherKey_ + 1);
    }
    return otherKey_;
}

std::pair<int, int> FrameBuffer::handOverRow(int y, int left, int right, const ColourTable& colours) {
    const std::uint8_t* dots = dots_.row(y).data();
    std::uint8_t* handed = handedDots_.row(y).data();
    Rgb32* shownColours = handedColours_.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width());
    // These start values make first > last when no colour changed. Otherwise both ends are
    // inclusive and span unchanged cells between: changes at 3 and 9 give 3 to 9.
    int first = right;
    int last = left - 1;
    for (int x = left; x < right; ++x) {
        const Rgb32 c = colours[dots[x]];
        handed[x] = dots[x];
        if (c == shownColours[x]) continue;
        shownColours[x] = c;
        first = std::min(first, x);
        last = x;
    }
    return {first, last};
}

bool FrameBuffer::present(PresentTarget* target, const DotRect& area, const ColourTable& colours) {
    const DotRect a = intersect(area, bounds());
    if (a.empty()) return false;
    if (target == nullptr) {
        drawDots(a);
        return false;
    }
    const std::uint8_t key = tableKey(colours);
    // Index 0 also fills the pixels the mask blanks inside a cell, which the comparison of dot
    // colours in handOverRow() does not see. The records are dropped for the whole buffer, since
    // rows outside this area are affected too.
    if (colours[0] != handedUnlit_) {
        // Every unlit cell the target holds has another colour now.
        std::fill(handedColours_.begin(), handedColours_.end(), Rgb32{0});
        std::fill(rowKeys_.begin(), rowKeys_.end(), std::uint8_t{0});
        handedUnlit_ = colours[0];
    }
    // A row key speaks for the full row, so handing over part of a row must reset it to 0.
    const bool wholeRows = a.left == 0 && a.width == width();
    bool any = false;
    int bandTop = -1;
    int bandLeft = 0;
    int bandRight = 0;
    // Hands over the open band, if there is one. bottom is exclusive but bandRight inclusive,
    // hence the + 1: rows 2 to 4 with columns 3 to 9 give 7 by 3 dots, which is 28 by 12 pixels at
    // pitch 4.
    auto endBand = [&](int bottom) {
        if (bandTop < 0) return;
        target->present(screen_, toPixels({bandLeft, bandTop, bandRight - bandLeft + 1, bottom - bandTop}), colours);
        any = true;
        bandTop = -1;
    };
    const auto n = static_cast<std::size_t>(a.width);
    for (int y = a.top; y < a.bottom(); ++y) {
        std::uint8_t& rowKey = rowKeys_[static_cast<std::size_t>(y)];
        const bool sameDots = std::memcmp(dots_.row(y).data() + a.left, handedDots_.row(y).data() + a.left, n) == 0;
        if (sameDots && rowKey == key) {
            // The target already shows these dots in these colours.
            endBand(y);
            continue;
        }
        if (!sameDots) drawRow(y, a.left, a.right());
        const auto [first, last] = handOverRow(y, a.left, a.right(), colours);
        rowKey = wholeRows ? key : 0;
        // Dots can differ while their colours do not, when two indexes share a colour in this
        // table. The records are updated, but the target gets nothing for the row.
        if (first > last) {
            endBand(y);
            continue;
        }
        if (bandTop < 0) {
            bandTop = y;
            bandLeft = first;
            bandRight = last;
        } else {
            bandLeft = std::min(bandLeft, first);
            bandRight = std::max(bandRight, last);
        }
    }
    // A band that reaches the last row has no later row to close it.
    endBand(a.bottom());
    return any;
}

}  // namespace vexil::sim
