// The rules of the simulator's window that need no window: fitting the zoom
// to the screen, the placement check of a saved position, the stepping of
// the Change Display dialog's spins, and the timing of the About dialog's
// hidden credits.
#pragma once

#include <cstdint>

namespace vexil::sim {

struct ZoomFit {
    int zoom = 0;
    /// Set when the zoom had to be lowered to fit the screen.
    bool cannotGrow = false;
};

/// Starts from `zoom` (below 0 counts as 0) and, while columns x (zoom + 1)
/// is wider than `screenWidth` or rows x (zoom + 1) taller than
/// `screenHeight`, lowers it by one and sets cannotGrow; zoom 0 is taken
/// without a test.
ZoomFit fitZoom(int columns, int rows, int zoom, int screenWidth, int screenHeight);

/// A saved window position is used when neither coordinate is negative and
/// neither lies beyond the screen's width or height; else the window is
/// centred.
bool usableSavedPosition(long left, long top, int screenWidth, int screenHeight);

/// A rectangle on the desktop, in pixels.
struct ScreenRect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

/// Where a window (its frame: `window`) goes so that the whole of it lies
/// within `area`, moved as little as needed: a window that fits stays where
/// it is; one that sticks out on the right or the bottom moves left or up,
/// one that sticks out on the left or the top moves right or down. A window
/// larger than the area keeps its top-left corner at the area's.
ScreenRect keepWithin(ScreenRect window, ScreenRect area);

/// One press of a spin arrow (`up`, else down) on `value` with the spin's
/// range lower .. upper (lower > 0): the value moves by one and then to the
/// multiple of `lower` at or below it (down) or at or above it (up), kept
/// within the range.
int spinStep(int value, bool up, int lower, int upper);

/// The hidden credits show when the left button was held on the About
/// dialog for more than 9.999 s and less than 12 s.
inline constexpr std::int64_t kCreditsMinHeldMs = 9999;   // exclusive
inline constexpr std::int64_t kCreditsMaxHeldMs = 12000;  // exclusive
constexpr bool creditsDue(std::int64_t heldMs) { return heldMs > kCreditsMinHeldMs && heldMs < kCreditsMaxHeldMs; }

}  // namespace vexil::sim
