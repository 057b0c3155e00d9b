// SimulatorCore: what the simulator's window does, without the window. It
// owns the simulated sign (SignDisplay with its stores), the running
// Renderer with its effects thread, and the ScreenCopy the renderer
// presents into; it applies sizings and display switches and handles the
// copy-data messages that other programs send:
//
//   586 replace: pause the renderer, clear the stores, parse, resume
//   842 add:     parse into the stores, the renderer running on
//   330 switch:  a DisplayConfig text (zero-terminated): the new display at
//                the same zoom
//
// The three codes answer TRUE (1); other codes are not handled here (the
// window answers them as the system would, FALSE).
//
// Threads: every member runs on the window's thread. The renderer's thread
// presents into the ScreenCopy and calls the changed callback (see
// setChangedCallback) on its own thread.
//
// Large payloads. With background reading on (setBackgroundReading), a
// replace or add of at least kBackgroundPayloadBytes is answered at once and
// read on a worker thread, so the window handles other messages meanwhile.
// Every replace or add that comes while one is read waits behind it, in
// order, and is answered at once too; a replace drops those still waiting,
// whose texts it would clear. A display switch, a sizing and the core's
// end first wait for all of them, so the stores always end as handling the
// messages one after the other leaves them. A replace is read into a display
// of its own and taken into the sign's, on the window's thread, with the
// renderer paused only for that swap (the old texts play while it is read);
// an add is read into the sign's stores, each file swapped in under its
// lock as on the window's thread.
//
// A sizing is carried out at once, new renderer included, rather than by a
// message posted to the window: a copy-data message handled in between
// then never finds the sign without a renderer.
//
// Lifetime: a sizing destroys the running renderer (its thread stopped and
// joined) and its ScreenCopy, then makes new ones; the destructor stops the
// renderer before the stores go.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "platform/profile.h"
#include "vexilsim/model/display_config.h"
#include "vexilsim/model/sign_display.h"
#include "vexilsim/render/renderer.h"
#include "vexilsim/render/screen_copy.h"

namespace vexil::sim {

/// A replace or add payload at least this long is read on the worker
/// thread when background reading is on.
inline constexpr std::size_t kBackgroundPayloadBytes = std::size_t{1} << 20;

/// The room a window may take on its screen, in pixels.
struct ScreenRoom {
    int width = 0;
    int height = 0;
};

class SimulatorCore {
public:
    /// Called on the renderer's thread with a changed rectangle (screen
    /// pixels) of the current ScreenCopy. It must not wait for the window's
    /// thread.
    using ChangedCallback = std::function<void(const DotRect&)>;

    /// Starts with `config` and no renderer: call applySizing() next.
    /// `settings` is the simulator's settings file ("Zoom" is written there).
    SimulatorCore(DisplayConfig config, vexil::ProfileFile settings);
    ~SimulatorCore();
    SimulatorCore(const SimulatorCore&) = delete;
    SimulatorCore& operator=(const SimulatorCore&) = delete;

    /// The sizing: stops the renderer, fits `zoom` to `room` (cannotGrow
    /// tells whether it had to be lowered), stores the display and zoom,
    /// writes "Zoom", recompiles the stored texts for the display and starts
    /// a new renderer. `threaded` false leaves the renderer unstarted, for
    /// tests that tick it themselves.
    void applySizing(const DisplayConfig& config, int zoom, ScreenRoom room, bool threaded = true);

    /// One copy-data message. Returns the reply (1 for the three codes),
    /// or nullopt for a code this does not handle. `room` is used by a
    /// display switch. A display text that does not read, or a display the
    /// simulator cannot show, leaves the display as it is (still TRUE: the
    /// sender never learns otherwise).
    std::optional<std::int64_t> handleCopyData(std::uint64_t code, std::string_view data, ScreenRoom room);
    /// The same for data the core may take: a replace or add read in the
    /// background keeps these bytes rather than a copy, so the sender is
    /// answered without the data being copied.
    std::optional<std::int64_t> takeCopyData(std::uint64_t code, std::string&& data, ScreenRoom room);

    void replace(std::string_view payload);
    void add(std::string_view payload);
    /// False when `text` names no display that can be shown.
    bool switchDisplay(std::string_view text, ScreenRoom room);

    const DisplayConfig& config() const { return display_.config(); }
    int zoom() const { return zoom_; }
    bool cannotGrow() const { return cannotGrow_; }
    /// Client area of the window: columns x pitch by rows x pitch.
    int clientWidth() const { return config().columns * (zoom_ + 1); }
    int clientHeight() const { return config().rows * (zoom_ + 1); }

    /// The renderer's output; null before the first sizing.
    const ScreenCopy* screen() const { return screen_.get(); }
    Renderer* renderer() { return renderer_.get(); }
    const SignDisplay& display() const { return display_; }

    /// Installed on every ScreenCopy made from now on (and the current one).
    void setChangedCallback(ChangedCallback callback);

    /// The time insertions in 24-hour form: handed to the running renderer
    /// (from its next page on) and to every renderer a sizing makes.
    void setTwentyFourHourClock(bool on);
    bool twentyFourHourClock() const { return twentyFourHour_; }
    /// The clock of the time and date insertions for the renderers of the
    /// sizings from now on; null: the machine's. Must outlive them.
    void setClock(const vexil::Clock* clock) { clock_ = clock; }
    /// Called right before an unthreaded renderer restarts: before its
    /// reset for a replace (Renderer::setBeforeReset) and before a sizing
    /// replaces it. A caller that ticks the renderer and sleeps through its
    /// quiet frames counts them in there and wakes for the next frame.
    void setBeforeRestart(std::function<void()> hook);

    /// Stops and destroys the renderer (the window's close).
    void stopRenderer();

    /// Runs a function on the core's thread later, from any thread (the
    /// window's queued call).
    using Post = std::function<void(std::function<void()>)>;
    /// Turns background reading of large payloads on (see above); `post`
    /// brings the end of each read back to the core's thread.
    void setBackgroundReading(Post post);
    /// Waits until every payload handed to the worker is in the stores.
    void settleTexts();
    /// True while a payload is being read on the worker or waits for it.
    bool textsPending() const { return reading_ || !waiting_.empty(); }
    /// For tests: called on the worker before it reads each payload.
    void setBeforeBackgroundRead(std::function<void()> hook) { beforeBackgroundRead_ = std::move(hook); }

private:
    struct PendingPayload {
        bool replace = false;
        /// Given to the stores, which keep it for a text that is most of it.
        std::shared_ptr<const std::string> bytes;
    };

    /// True when `payload` goes to the worker rather than being read now.
    bool readsInBackground(std::string_view payload) const;
    void hand(bool replace, std::shared_ptr<const std::string> payload);
    void startNextRead();
    void finishRead();
    void replaceNow(std::string_view payload);

    vexil::ProfileFile settings_;
    SignDisplay display_;
    int zoom_ = 0;
    bool cannotGrow_ = false;
    bool threaded_ = true;
    bool twentyFourHour_ = false;
    ChangedCallback changed_;
    std::function<void()> beforeRestart_;
    const vexil::Clock* clock_ = nullptr;
    std::unique_ptr<ScreenCopy> screen_;  // outlives renderer_ (declared before it)
    std::unique_ptr<Renderer> renderer_;

    Post post_;
    std::function<void()> beforeBackgroundRead_;
    std::deque<PendingPayload> waiting_;
    bool reading_ = false;
    std::uint64_t readNumber_ = 0;         // of the read running, for its posted end
    std::unique_ptr<SignDisplay> staged_;  // a replace's stores, written by the worker before its end
    std::thread worker_;
};

}  // namespace vexil::sim
