// How long a page holds: with m = (characters and pictures on the page) +
// area width / area height + 3 (0 for an empty page), speed 1 holds
// 40 m + 1 frames, 2 20 m + 1, 3 10 m + 1, 4 10 (m / 2) + 1, 5 10 (m / 4) + 1,
// 6 one frame; any other speed value is a hold value in frames itself.
// Integer divisions throughout.
#pragma once

namespace vexil::sim {

/// m for a page of `items` characters and pictures in an area of the given
/// size (0 when items is 0 or the height is not positive).
int pageMeasure(int items, int areaWidth, int areaHeight);

/// Hold length in frames for `speed` and page measure `m`.
int holdFrames(int speed, int m);

}  // namespace vexil::sim
