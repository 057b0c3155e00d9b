// EffectTransition: one page being brought onto the display with its
// display mode, then held. step() runs one frame; the renderer frees the
// effect when it returns 0.
//
// Every effect holds its area (the width raised to a multiple of 8), the
// page's dots laid out for that area (`page`), the number of visible
// columns of the area, the hold length, the frame counter and its own step
// state. The flashing phase of the frame buffer keeps running on every
// frame after the first.
//
// Three kinds of timing:
//   - hold, flash, twinkle, colour cycle: the whole effect lasts a fixed
//     number of frames;
//   - horizontal scroll and scroll: the transition, then wait until the
//     flashing phase is in its "on" half;
//   - all others: the transition, then the hold length.
#pragma once

#include <memory>
#include <vector>

#include "vexilsim/model/capabilities.h"
#include "vexilsim/render/dot_image.h"
#include "vexilsim/render/frame_buffer.h"
#include "vexilsim/render/random.h"

namespace vexil::sim {

struct EffectSetup {
    ModeNumber mode = ModeNumber::Hold;
    DotRect area;               ///< in the frame buffer
    int columns = 0;            ///< visible columns of the area (at most area.width)
    DotImage page;              ///< area-sized; a long line for horizontal scroll; stacked lines for scroll
    std::vector<int> lineEnds;  ///< scroll: the page row after each line
    int hold = 1;               ///< hold length in frames
    bool firstLineEmpty = false;
    bool continues = false;       ///< horizontal scroll: the next page carries the same line on
    bool singleRowBands = false;  ///< interlock: character-matrix display of 8 rows or less
};

class EffectTransition {
public:
    EffectTransition(FrameBuffer& fb, EffectSetup setup);
    virtual ~EffectTransition() = default;
    EffectTransition(const EffectTransition&) = delete;
    EffectTransition& operator=(const EffectTransition&) = delete;

    /// One frame. Returns the frames still to come: 0 when the effect is
    /// over, otherwise at least 1 (the exact rest when it is known).
    int step();

    /// Frames after this one in which step() would only count: nothing is
    /// drawn and the effect does not end (the frame that ends it is always
    /// stepped). The flashing phase still ticks in them; its flips are the
    /// caller's bound.
    int quietFrames() const;
    /// Runs `n` (at most quietFrames()) of those frames as n step()s would.
    void skipQuiet(int n);
    /// Whether the frame after the quiet ones is the effect's last and
    /// draws nothing (a hold that runs out).
    bool endsQuietly() const;

    ModeNumber mode() const { return setup_.mode; }
    const DotRect& area() const { return setup_.area; }
    int frame() const { return frame_; }
    bool transitionDone() const { return done_; }

protected:
    enum class Timing { Fixed, UntilFlashOn, ThenHold };

    /// Fixed: draws frame `frame` (1-based) of `total()` frames. Others:
    /// one frame of the transition; true when this was its last frame.
    virtual bool advance(int frame) = 0;
    virtual Timing timing() const { return Timing::ThenHold; }
    /// Fixed: the effect's length in frames.
    virtual int total() const { return setup_.hold; }
    /// Fixed: true when advance() draws on the first frame only.
    virtual bool drawsFirstFrameOnly() const { return false; }

    // Helpers for the steps, in area coordinates (0,0 = the area's top left).
    DotImage& dots() { return fb_.dots(); }
    int width() const { return setup_.columns; }
    int height() const { return setup_.area.height; }
    /// The whole page into the area.
    void drawPage();
    /// Page columns [from, from + n) to area column `to`, rows [top, top + h).
    void copyColumns(int from, int n, int to, int top = 0, int h = -1);
    /// Page row `from` to area row `to`, columns [left, left + w).
    void copyRow(int from, int to, int left = 0, int w = -1);
    /// The area rectangle of columns [left, left + w), rows [top, top + h).
    DotRect rect(int left, int top, int w, int h) const;

    FrameBuffer& fb_;
    EffectSetup setup_;

private:
    int frame_ = 0;
    int held_ = 0;
    bool done_ = false;
};

/// The effect of the setup's mode (a number outside 1-25 gives hold).
std::unique_ptr<EffectTransition> makeEffect(FrameBuffer& fb, EffectSetup setup, SeededRandom& random);

/// Steps of 4 columns (the last one narrower) that cover `n` columns.
constexpr int stepsOf4(int n) { return n <= 0 ? 0 : (n + 3) / 4; }

}  // namespace vexil::sim
