// FrameBuffer: the simulated sign's one canvas. It holds
//   - the dot buffer, one palette index per LED dot, (columns raised to a
//     multiple of 8) x rows, all off (10) at first; effects and text
//     drawing work only here;
//   - the screen image, 8 bits (a palette index) per screen pixel,
//     top-down, (dot buffer width x pitch) x (rows x pitch), black (0) at
//     first; drawDots() turns dots into pitch x pitch LED blocks, copied
//     from one pre-rendered tile per palette index;
//   - the normal and dark colour tables (colour_table.h) and the flashing
//     phase that picks one of them;
//   - the LedDotMask of the pitch.
// present() hands the parts of the screen image whose colours changed, with
// the colour table to show them in, to a PresentTarget (the window, the
// preview program, a test).
//
// Only what changed costs anything: drawDots() writes the blocks of the dots
// that differ from what the screen image shows, and present() remembers,
// dot by dot, the index and the colour that its target was last given, so
// a frame in which no dot and no shown colour changed hands nothing over.
// A frame buffer presents to one target for its life (the renderer's).
//
// Not thread-safe: the renderer's thread owns it while the renderer runs.
#pragma once

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "vexilsim/charsets/palette.h"
#include "vexilsim/render/colour_table.h"
#include "vexilsim/render/dot_image.h"
#include "vexilsim/render/led_dot_mask.h"

namespace vexil::sim {

/// Frames of each half of the flashing phase.
inline constexpr int kFlashHalfFrames = 25;

/// Which colour table flashing dots are shown with. After a reset the phase
/// is "on" (normal table) with a countdown of 25; each further tick counts
/// down and at 0 switches to the other table and starts again at 25, so
/// flashing dots are lit for 25 frames and dark for 25.
class FlashPhase {
public:
    /// tick(true) is the reset; tick(false) one frame. Returns true when the
    /// table in use changed.
    bool tick(bool reset);
    void setOn() { tick(true); }
    bool dark() const { return dark_; }
    int countdown() const { return countdown_; }

private:
    bool dark_ = false;
    int countdown_ = kFlashHalfFrames;
};

/// The screen image: one palette index per pixel, rows of `width` bytes.
struct ScreenImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;  ///< width x height, top-down

    const std::uint8_t* row(int y) const { return pixels.data() + static_cast<std::size_t>(y) * width; }
};

/// Receives the parts of the screen image whose shown colours changed
/// since the frame buffer last presented them. Called on the
/// thread that ticks the renderer (the effects thread while it runs): an
/// implementation copies what it needs and returns; it must never wait for
/// the window's thread (the window may be waiting for the renderer to
/// pause).
class PresentTarget {
public:
    virtual ~PresentTarget() = default;
    /// `area` is in screen pixels and lies inside `screen`; `colours` is
    /// the table to show that part with (it differs between calls of one
    /// frame: the effect's area may be in the dark phase, the rest not).
    virtual void present(const ScreenImage& screen, const DotRect& area, const ColourTable& colours) = 0;
};

class FrameBuffer {
public:
    /// A display of `columns` x `rows` dots (each at least 1) with
    /// `colours` colours, `pitch` screen pixels per dot (at least 1), and
    /// the colour tables from `palette` (nullptr: all black).
    FrameBuffer(int columns, int rows, int colours, int pitch, const LogicalPalette* palette);

    int columns() const { return columns_; }  ///< visible columns
    int rows() const { return rows_; }
    int width() const { return dots_.width(); }  ///< columns raised to a multiple of 8
    int colours() const { return colours_; }
    int pitch() const { return mask_.pitch(); }
    DotRect bounds() const { return {0, 0, width(), rows_}; }

    DotImage& dots() { return dots_; }
    const DotImage& dots() const { return dots_; }
    const ScreenImage& screen() const { return screen_; }
    const LedDotMask& mask() const { return mask_; }

    const ColourTable& normalTable() const { return normal_; }
    const ColourTable& darkTable() const { return dark_; }
    FlashPhase& flash() { return flash_; }
    const FlashPhase& flash() const { return flash_; }
    /// The table of the current flashing phase.
    const ColourTable& currentTable() const { return flash_.dark() ? dark_ : normal_; }

    /// Sets the dots of `area` to off.
    void clear(const DotRect& area) { dots_.fill(area, kDotOff); }
    void clearAll() { dots_.fillAll(kDotOff); }

    /// Writes each dot of `area` (clipped to the buffer) into the screen
    /// image as a pitch x pitch block: lit mask cells take the dot's index,
    /// unlit ones 0 (black). Blocks that already show their dot's index are
    /// left as they are.
    void drawDots(const DotRect& area);

    /// The screen pixels of a dot rectangle.
    DotRect toPixels(const DotRect& dots) const;

    /// drawDots(area), then hands to `target`, with `colours`, the pixels of
    /// the area's dots whose colour in `colours` differs from the one the
    /// target was last given for them (every dot the first time): one
    /// rectangle per band of consecutive rows with such dots, spanning
    /// their columns. A null target only draws. Returns whether anything was
    /// handed to the target.
    bool present(PresentTarget* target, const DotRect& area, const ColourTable& colours);

private:
    /// Draws the dots of row y, columns [left, right), that differ from the
    /// screen image's; returns whether any did.
    bool drawRow(int y, int left, int right);
    /// A small number for each distinct table given to present(): 1 the
    /// normal table, 2 the dark one, 3 and up for others.
    std::uint8_t tableKey(const ColourTable& colours);
    /// The colours of row y, columns [left, right), as the target is to
    /// show them; returns the changed columns [first, last] (first > last:
    /// none).
    std::pair<int, int> handOverRow(int y, int left, int right, const ColourTable& colours);

    int columns_;
    int rows_;
    int colours_;
    LedDotMask mask_;
    DotImage dots_;
    ScreenImage screen_;
    ColourTable normal_{};
    ColourTable dark_{};
    FlashPhase flash_;

    std::vector<std::uint8_t> tiles_;    // per index: pitch x pitch, the mask ANDed with the index
    DotImage shown_;                     // the index each block of the screen image shows (0 as made)
    DotImage handedDots_;                // the index each dot had when last handed to the target
    std::vector<Rgb32> handedColours_;   // the colour each dot's lit cells had there; 0: never handed
    std::vector<std::uint8_t> rowKeys_;  // per row: the table all of it was last handed in; 0: mixed
    Rgb32 handedUnlit_ = 0;              // the colour of unlit cells there (index 0)
    ColourTable otherTable_{};
    std::uint8_t otherKey_ = 0;
};

}  // namespace vexil::sim
