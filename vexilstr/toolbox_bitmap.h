// Bitmap 202, the control's 16 x 16 toolbox picture: a small sign with a
// line of amber dots, drawn when a container asks the control to draw.
#pragma once

#include <array>
#include <cstdint>

namespace vexil::str {

/// 0xAARRGGBB pixels, row by row from the top.
const std::array<std::uint32_t, 16 * 16>& toolboxBitmap();

}  // namespace vexil::str
