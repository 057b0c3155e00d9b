#include "vexilsim/core/window_rules.h"

#include <algorithm>

namespace vexil::sim {

ZoomFit fitZoom(int columns, int rows, int zoom, int screenWidth, int screenHeight) {
    ZoomFit fit{std::max(zoom, 0), false};
    auto tooBig = [&](int z) {
        const long long pitch = z + 1;
        return columns * pitch > screenWidth || rows * pitch > screenHeight;
    };
    while (fit.zoom > 0 && tooBig(fit.zoom)) {
        --fit.zoom;
        fit.cannotGrow = true;
    }
    return fit;
}

bool usableSavedPosition(long left, long top, int screenWidth, int screenHeight) {
    return left >= 0 && top >= 0 && left <= screenWidth && top <= screenHeight;
}

int spinStep(int value, bool up, int lower, int upper) {
    const long long moved = static_cast<long long>(value) + (up ? 1 : -1);
    if (lower <= 0) return static_cast<int>(std::clamp<long long>(moved, lower, upper));
    // Floor (down) or ceiling (up) of moved / lower, for negative values too.
    long long q = moved / lower;
    const bool exact = moved % lower == 0;
    if (!exact && up && moved > 0) ++q;
    if (!exact && !up && moved < 0) --q;
    return static_cast<int>(std::clamp<long long>(q * lower, lower, upper));
}

}  // namespace vexil::sim
