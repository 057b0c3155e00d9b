// RendererCore: the renderer's state and its tick, without any thread.
// Renderer (renderer.h) wraps it with the EffectsThread and the pause
// handshake; everything here runs on one thread at a time, except the
// 24-hour clock flag, which any thread may set.
//
// Page state across pages: the BuildState (page state words, stream
// position with its return point, colour), whether a stream is loaded,
// the split height of a divided display, the AutoModeList position and
// the scroll continuation.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/clock.h"
#include "vexilsim/model/display_config.h"
#include "vexilsim/model/sign_display.h"
#include "vexilsim/render/auto_mode_list.h"
#include "vexilsim/render/effect.h"
#include "vexilsim/render/frame_buffer.h"
#include "vexilsim/render/page_builder.h"
#include "vexilsim/render/random.h"
#include "vexilsim/render/renderer.h"

namespace vexil::sim {

class RendererCore {
public:
    RendererCore(const SignDisplay& display, const RendererOptions& options);

    /// One frame: build a page when no effect runs, step it, present.
    void tick();
    /// Frames after the last tick that are certain to change nothing on
    /// the display: the effect only counts and neither flashing phase
    /// flips where a flashing dot is shown (every tick presents what
    /// changed in it). 0 when there is no such frame.
    int quietFrames() const;
    /// Runs `n` (at most quietFrames()) of those frames, leaving the state
    /// exactly as `n` ticks would.
    void skipQuiet(int n);
    /// The reset of a replace: drop the effect, flashing phase on, every
    /// dot off, present the whole display; the next tick starts the first
    /// text file from its beginning and the automatic modes from the start.
    void reset();

    const DisplayConfig& config() const { return config_; }
    int zoom() const { return zoom_; }
    const FrameBuffer& frameBuffer() const { return fb_; }
    std::uint64_t frames() const { return frames_; }
    std::uint64_t pages() const { return pages_; }
    /// Frames in which something was presented; any thread.
    std::uint64_t presentedFrames() const { return presentedFrames_.load(std::memory_order_relaxed); }
    int currentMode() const { return effect_ ? number(effect_->mode()) : 0; }
    DotRect currentArea() const { return effect_ ? effect_->area() : DotRect{}; }
    int splitHeight() const { return split_; }
    const AutoModeList& autoModes() const { return autoModes_; }

    /// Any thread; read when a page is built.
    void setTwentyFourHourClock(bool on) { twentyFourHour_.store(on, std::memory_order_relaxed); }
    bool twentyFourHourClock() const { return twentyFourHour_.load(std::memory_order_relaxed); }

private:
    /// Where a page goes: its area in dots, its position, whether the
    /// display divides into a top and a bottom part for it, and whether a
    /// top message on an undivided display cuts the top part to its height.
    struct PageArea {
        DotRect area;
        Position pos = Position::Fill;
        bool divisible = false;
        bool cutTop = false;
    };

    BuildState startValues() const;
    /// The next page, in the steps below, and its effect.
    void startPage();
    /// The text loaded, a leading mode word taken, the page's colour picked.
    void beginPage();
    ModeNumber pageMode(std::uint16_t modeWord);
    PageArea placeArea(Position pos);
    /// Fills the page; a line too long for the area turns the mode into
    /// horizontal scroll. Settles the split height of a divided display.
    FillResult fillPage(PageArea& place, ModeNumber& mode, FillOptions& o);
    EffectSetup effectSetup(const FillResult& page, const PageArea& place, ModeNumber mode, const FillOptions& o,
                            int hold) const;
    DotImage pageDots(const Page& page, const PageArea& place, ModeNumber mode, int columns,
                      std::vector<int>& lineEnds) const;
    /// Returns whether anything was presented.
    bool presentRest(const DotRect& area);
    /// Whether the display has rows above or below the effect's `area`.
    bool hasRest(const DotRect& area) const;
    /// Whether a dot of `area` takes another colour in the dark table.
    bool showsFlashing(const DotRect& area) const;

    DisplayConfig config_;
    int zoom_;
    const SignDisplay& signs_;
    const vexil::Clock& clock_;
    PresentTarget* target_;
    SeededRandom random_;
    FrameBuffer fb_;
    AutoModeList autoModes_;
    PageBuilder builder_;

    bool loaded_ = false;
    BuildState state_;
    std::unique_ptr<EffectTransition> effect_;
    int split_;
    bool continuation_ = false;
    std::atomic<bool> twentyFourHour_;

    FlashPhase restPhase_;   // the rest of the display, with feature 0x2000
    bool restDirty_ = true;  // the rest changed since it was last presented
    DotRect lastArea_;
    // Whether the running effect's area holds a flashing dot, looked at once
    // its frames turn quiet (nothing is drawn in them after that).
    bool flashLooked_ = false;
    bool areaFlashes_ = true;

    std::uint64_t frames_ = 0;
    std::uint64_t pages_ = 0;
    std::atomic<std::uint64_t> presentedFrames_{0};
};

}  // namespace vexil::sim
