/*
 * Computes page hold times in frames, with pageMeasure supplying the m that holdFrames scales.
 */
#include "vexilsim/render/durations.h"

namespace vexil::sim {

int pageMeasure(int items, int areaWidth, int areaHeight) {
    if (items <= 0 || areaHeight <= 0) return 0;
    return items + areaWidth / areaHeight + 3;
}

int holdFrames(int speed, int m) {
    switch (speed) {
    case 1: return 40 * m + 1;
    case 2: return 20 * m + 1;
    case 3: return 10 * m + 1;
    // Division truncates first: m = 7 gives 31 here, not 36.
    case 4: return 10 * (m / 2) + 1;
    case 5: return 10 * (m / 4) + 1;
    case 6: return 1;
    default: return speed;
    }
}

}  // namespace vexil::sim
