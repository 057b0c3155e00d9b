// Renderer: plays the simulated sign's first text file the way a sign
// would. It cuts the CommandStream into pages, lays each page out in lines
// of glyphs, brings it onto the FrameBuffer with the page's display mode,
// holds it, and goes on with the next page, starting the text again after
// its end. One tick() is one frame (10 ms on the sign).
//
// A renderer is made for one display size and zoom (the window makes a new
// one on every resize or display change) and copies the DisplayConfig of
// the SignDisplay when it is made. It reads the display's stores only
// through SignDisplay's "any thread" members (firstTextFile, picture,
// stringForInsertion), so the window may add to the stores (code 842)
// while it plays.
//
// Two ways to run it:
//   - start(): the EffectsThread ticks it every 10 ms until stop() or the
//     destructor. While it runs, only start/stop/pauseForReplace/
//     resumeAfterReplace/running/paused and the 24-hour clock's setter and
//     getter may be called; frameBuffer() and the counters may be read only
//     while paused.
//   - tick() frame by frame from the caller's thread (the preview program,
//     the tests, the benchmark), without start(): deterministic with a
//     fixed clock and seed.
//
// Replace (code 586), window thread:
//     renderer.pauseForReplace();   // display cleared, effect dropped
//     display.clearAll(); display.parsePayload(bytes);
//     renderer.resumeAfterReplace(); // plays the new first text file
// Without the thread, pauseForReplace() does the reset at once and tick()
// does nothing until resumeAfterReplace().
//
// Output: every frame the effect's area is presented to the PresentTarget
// (when one is given), and the rest of the display when it changed or
// flashes; the frame buffer hands over only the dots whose shown colour
// changed, so a frame without a change reaches the target not at all.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "platform/clock.h"
#include "vexilsim/model/display_config.h"
#include "vexilsim/model/sign_display.h"
#include "vexilsim/render/auto_mode_list.h"
#include "vexilsim/render/effects_thread.h"
#include "vexilsim/render/frame_buffer.h"

namespace vexil::sim {

struct RendererOptions {
    /// Dot pitch minus one: each dot is zoom + 1 screen pixels square.
    /// Values below 0 count as 0.
    int zoom = 5;
    /// The clock of the time and date insertions; null: the system clock.
    /// Must outlive the renderer.
    const vexil::Clock* clock = nullptr;
    /// Seed of the random generator; nullopt: from the clock's time.
    std::optional<std::uint64_t> seed;
    /// Where presented parts go; may be null. Must outlive the renderer.
    PresentTarget* target = nullptr;
    /// The palette; nullopt: the built-in PALETTE resource.
    std::optional<LogicalPalette> palette;
    /// The time insertions in 24-hour form, at the start (see
    /// Renderer::setTwentyFourHourClock).
    bool twentyFourHour = false;
};

class RendererCore;  // renderer_core.h: pages, effects, the tick

class Renderer final : private FrameStepper {
public:
    /// `display` must outlive the renderer.
    Renderer(const SignDisplay& display, RendererOptions options);
    ~Renderer() override;
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    const DisplayConfig& config() const;
    int zoom() const;
    int pitch() const { return zoom() + 1; }
    /// Size of the screen image in pixels (what a window's client area or a
    /// ScreenCopy needs): the dot buffer's width x pitch by rows x pitch.
    int screenWidth() const;
    int screenHeight() const;

    // --- threaded use --------------------------------------------------------
    void start();
    /// Stops the thread and waits for it (nothing when not started).
    void stop();
    bool running() const { return thread_ != nullptr; }
    void pauseForReplace();
    void resumeAfterReplace();
    bool paused() const;
    /// Processor time of the effects thread so far, in nanoseconds; 0 when
    /// it is not running.
    std::uint64_t threadCpuTimeNs() const;
    /// Ticks the effects thread ran so far; 0 when it is not running.
    std::uint64_t threadTicks() const;
    /// Frames so far in which something was handed to the PresentTarget.
    /// Safe from any thread while the effects thread runs.
    std::uint64_t presentedFrames() const;
    /// The time insertions in 24-hour form from the next page on. Safe from
    /// any thread while the effects thread runs (an atomic that the thread
    /// reads when it builds a page).
    void setTwentyFourHourClock(bool on);
    bool twentyFourHourClock() const;

    // --- stepping without the thread ------------------------------------------
    /// One frame: builds the next page when no effect runs, steps the
    /// effect, presents. Does nothing while paused. Must not be called while
    /// the thread runs.
    void tick();
    /// Frames after the last tick that are certain to change nothing on the
    /// display (a page being held); 0 while paused or when there is none.
    int quietFrames() const;
    /// Runs `n` of those frames (at most quietFrames()) as `n` tick()s
    /// would, without stepping each one. Same thread rules as tick().
    void skipQuietFrames(int n);
    /// Without the thread: called by pauseForReplace() right before the
    /// reset, so a caller that sleeps through quiet frames counts in the
    /// ones that passed and wakes for the next frame.
    void setBeforeReset(std::function<void()> hook) { beforeReset_ = std::move(hook); }

    // --- inspection (no thread, or paused) --------------------------------------
    const FrameBuffer& frameBuffer() const;
    /// Frames ticked so far.
    std::uint64_t frameCount() const;
    /// Pages built so far.
    std::uint64_t pageCount() const;
    /// Mode number (1-25) of the running effect; 0 when none runs.
    int currentMode() const;
    /// The running effect's area in dots (empty when none runs).
    DotRect currentArea() const;
    /// Rows of the top part of a divided display (the rows when undivided).
    int splitHeight() const;
    const AutoModeList& autoModes() const;

private:
    void stepFrame() override;
    void resetForReplace() override;
    int quietFramesAhead() override;
    void skipQuiet(int n) override;

    std::unique_ptr<RendererCore> core_;
    std::unique_ptr<EffectsThread> thread_;
    bool pausedWithoutThread_ = false;
    std::function<void()> beforeReset_;
};

}  // namespace vexil::sim
