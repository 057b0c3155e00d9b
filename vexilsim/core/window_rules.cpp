/*
 * Computes window zoom, placement and spin steps from plain numbers, keeping no state between
 * calls.
 */
#include "vexilsim/core/window_rules.h"

#include <algorithm>

namespace vexil::sim {

ZoomFit fitZoom(int columns, int rows, int zoom, int screenWidth, int screenHeight) {
    ZoomFit fit{std::max(zoom, 0), false};
    auto tooBig = [&](int z) {
        const long long pitch = z + 1;
        return columns * pitch > screenWidth || rows * pitch > screenHeight;
    };
    // With 100 columns, zoom 5 and a width of 450, the widths tried are 600, 500 and 400, so the
    // zoom ends at 3.
    while (fit.zoom > 0 && tooBig(fit.zoom)) {
        --fit.zoom;
        fit.cannotGrow = true;
    }
    return fit;
}

bool usableSavedPosition(long left, long top, int screenWidth, int screenHeight) {
    return left >= 0 && top >= 0 && left <= screenWidth && top <= screenHeight;
}

ScreenRect keepWithin(ScreenRect window, ScreenRect area) {
    auto place = [](int at, int size, int from, int room) {
        const long long end = static_cast<long long>(from) + room;
        if (at + static_cast<long long>(size) > end) at = static_cast<int>(end - size);
        // Testing the near edge last lets it win: a size of 500 in a room of 300 from 0 moves to
        // -200, then back to 0.
        return at < from ? from : at;
    };
    window.left = place(window.left, window.width, area.left, area.width);
    window.top = place(window.top, window.height, area.top, area.height);
    return window;
}

int spinStep(int value, bool up, int lower, int upper) {
    const long long moved = static_cast<long long>(value) + (up ? 1 : -1);
    // A lower bound of 0 could not be divided by, so such ranges step by one.
    if (lower <= 0) return static_cast<int>(std::clamp<long long>(moved, lower, upper));
    // Floor (down) or ceiling (up) of moved / lower, for negative values too.
    long long q = moved / lower;
    // With lower 8, up from 8 gives 9, which rounds to 16; down from 16 gives 15, which rounds to
    // 8.
    const bool exact = moved % lower == 0;
    if (!exact && up && moved > 0) ++q;
    if (!exact && !up && moved < 0) --q;
    return static_cast<int>(std::clamp<long long>(q * lower, lower, upper));
}

}  // namespace vexil::sim
