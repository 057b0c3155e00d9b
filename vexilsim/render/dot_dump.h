// The text dump of a dot buffer that `vexilsim-render --dots` prints and the
// golden tests compare:
//
//   frame N columns C rows R
//   <one line per row of dots, C characters each>
//
// one character per visible dot: '0' for index 10 (off), '1' to '8' for 11
// to 18, 'a' to 'i' for the flashing twins 138 to 146, '?' for any other
// index. Every line, the last included, ends in '\n'.
#pragma once

#include <cstdint>
#include <string>

#include "vexilsim/render/dot_image.h"
#include "vexilsim/render/frame_buffer.h"

namespace vexil::sim {

/// The dump character of one dot.
char dotDumpChar(std::uint8_t index);

/// The rows of `dots` (columns 0 .. columns - 1; the width when columns is
/// negative), without the heading line.
std::string dumpDotRows(const DotImage& dots, int columns = -1);

/// The whole dump of `buffer` after `frame` frames.
std::string dumpDots(const FrameBuffer& buffer, std::uint64_t frame);

}  // namespace vexil::sim
