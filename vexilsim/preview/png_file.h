// The preview's PNG output: the one place of the preview that uses Qt (its
// image writer), kept apart so the run itself is plain C++.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

namespace vexil::sim {

/// Writes `width` x `height` pixels (0xAARRGGBB, the alpha ignored, rows
/// top to bottom) as a PNG file. False when the file cannot be written.
bool writePng(const std::filesystem::path& file, const std::vector<std::uint32_t>& pixels, int width, int height);

}  // namespace vexil::sim
