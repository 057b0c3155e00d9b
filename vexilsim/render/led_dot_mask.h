// LedDotMask: the look of one LED dot on the screen, a pitch x pitch square
// of cells that are lit (take the dot's colour) or unlit (black). Pitch 1
// is a single lit cell; a larger pitch is a filled circle inscribed in the
// square, rasterised by testing each cell's centre against a circle a
// quarter pixel inside the square. Built once per renderer.
#pragma once

#include <cstdint>
#include <vector>

namespace vexil::sim {

class LedDotMask {
public:
    /// A mask for `pitch` screen pixels per dot; a pitch below 1 is taken as 1.
    explicit LedDotMask(int pitch = 1);

    int pitch() const { return pitch_; }
    /// Whether cell (x, y) is lit; false outside the square.
    bool lit(int x, int y) const {
        return x >= 0 && y >= 0 && x < pitch_ && y < pitch_ && cells_[static_cast<std::size_t>(y * pitch_ + x)] != 0;
    }
    /// Row y of the mask as bytes 0xFF (lit) or 0x00 (unlit), pitch() long;
    /// the drawing code ANDs a dot's index with it.
    const std::uint8_t* rowBytes(int y) const { return &cells_[static_cast<std::size_t>(y * pitch_)]; }
    int litCount() const;

private:
    int pitch_ = 1;
    std::vector<std::uint8_t> cells_;
};

}  // namespace vexil::sim
