/*
 * Drives the simulated sign from its owner's thread: sizings rebuild the screen and renderer, and
 * payloads fill the stores. A small payload is parsed on the spot. A large one, or one that comes
 * behind it, queues in waiting_ and is read by worker_, one at a time; the worker's posted end
 * runs finishRead(), which starts the next. The queue, reading_ and readNumber_ are touched on the
 * owner's thread only, so they need no lock. No renderer exists until applySizing() has run, hence
 * the null checks on renderer_.
 */
#include "vexilsim/core/simulator_core.h"

#include "vexilsim/core/resource_ids.h"
#include "vexilsim/core/window_rules.h"
#include "vexilsim/model/display_catalogue.h"
#include "vexilsim/model/display_limits.h"
#include "vexilsim/model/settings_keys.h"

namespace vexil::sim {

SimulatorCore::SimulatorCore(DisplayConfig config, vexil::ProfileFile settings)
    : settings_(std::move(settings)), display_(std::move(config)) {}

SimulatorCore::~SimulatorCore() {
    // A read still running ends before the stores go; its posted end finds
    // nothing to do.
    waiting_.clear();
    // The worker uses display_, and destroying a std::thread that is still joinable would end the
    // program.
    if (worker_.joinable()) worker_.join();
    stopRenderer();
}

void SimulatorCore::stopRenderer() {
    if (renderer_) renderer_->stop();
    renderer_.reset();
}

void SimulatorCore::applySizing(const DisplayConfig& config, int zoom, ScreenRoom room, bool threaded) {
    // A running read uses the display's configuration and may write its stores, so it must be over
    // before rebuild() changes them. finishRead() may also still need the old renderer for its
    // swap.
    settleTexts();
    if (beforeRestart_) beforeRestart_();
    // The renderer presents into screen_, so it has to be gone before the screen is destroyed.
    stopRenderer();
    screen_.reset();
    const ZoomFit fit = fitZoom(config.columns, config.rows, zoom, room.width, room.height);
    zoom_ = fit.zoom;
    cannotGrow_ = fit.cannotGrow;
    threaded_ = threaded;
    settings_.writeString(kSettingsSection, kKeyZoom, std::to_string(zoom_));
    // Recompiles every stored text and string for the (maybe new) display.
    display_.rebuild(config);

    RendererOptions options;
    options.zoom = zoom_;
    options.twentyFourHour = twentyFourHour_;
    options.clock = clock_;
    const int pitch = zoom_ + 1;
    // The width is rounded up to whole groups of eight columns: 90 columns at zoom 2 make 96 * 3 =
    // 288 pixels, although clientWidth() is 270.
    screen_ = std::make_unique<ScreenCopy>((config.columns + 7) / 8 * 8 * pitch, config.rows * pitch);
    if (changed_) screen_->setChangedCallback(changed_);
    options.target = screen_.get();
    renderer_ = std::make_unique<Renderer>(display_, std::move(options));
    renderer_->setBeforeReset(beforeRestart_);
    if (threaded_) renderer_->start();
}

void SimulatorCore::setBeforeRestart(std::function<void()> hook) {
    beforeRestart_ = std::move(hook);
    if (renderer_) renderer_->setBeforeReset(beforeRestart_);
}

void SimulatorCore::setChangedCallback(ChangedCallback callback) {
    changed_ = std::move(callback);
    if (screen_) screen_->setChangedCallback(changed_);
}

void SimulatorCore::setTwentyFourHourClock(bool on) {
    twentyFourHour_ = on;
    if (renderer_) renderer_->setTwentyFourHourClock(on);
}

void SimulatorCore::replace(std::string_view payload) {
    // The view belongs to the caller and may end before the worker reads it, so the bytes are
    // copied here; takeCopyData() avoids that copy.
    if (readsInBackground(payload)) return hand(true, std::make_shared<const std::string>(payload));
    replaceNow(payload);
}

void SimulatorCore::replaceNow(std::string_view payload) {
    // The renderer is paused (display cleared, effect dropped) while the
    // stores are swapped, so it starts again from the new first text file.
    if (renderer_) renderer_->pauseForReplace();
    display_.clearAll();
    display_.parsePayload(payload);
    if (renderer_) renderer_->resumeAfterReplace();
}

void SimulatorCore::add(std::string_view payload) {
    if (readsInBackground(payload)) return hand(false, std::make_shared<const std::string>(payload));
    display_.parsePayload(payload);
}

void SimulatorCore::setBackgroundReading(Post post) { post_ = std::move(post); }

bool SimulatorCore::readsInBackground(std::string_view payload) const {
    // While a read is pending, even a tiny payload has to queue, or it would overtake the larger
    // one sent before it.
    return post_ && (payload.size() >= kBackgroundPayloadBytes || textsPending());
}

void SimulatorCore::hand(bool replace, std::shared_ptr<const std::string> payload) {
    // A replace clears whatever the payloads still waiting would store.
    if (replace) waiting_.clear();
    // A read already running is not dropped; it finishes first, and a replace queued here then
    // supersedes what it stored.
    waiting_.push_back({replace, std::move(payload)});
    startNextRead();
}

void SimulatorCore::startNextRead() {
    if (reading_ || waiting_.empty()) return;
    PendingPayload next = std::move(waiting_.front());
    waiting_.pop_front();
    reading_ = true;
    const std::uint64_t number = ++readNumber_;
    worker_ = std::thread([this, number, next = std::move(next)]() mutable {
        if (beforeBackgroundRead_) beforeBackgroundRead_();
        if (next.replace) {
            auto staged = std::make_unique<SignDisplay>(display_.config());
            staged->parsePayload(std::move(next.bytes));
            // Written without a lock, because finishRead() looks at staged_ only after joining
            // this thread.
            staged_ = std::move(staged);
        } else {
            display_.parsePayload(std::move(next.bytes));
        }
        post_([this, number] {
            // settleTexts() may have finished this read before the posted call runs. If read 1 was
            // settled that way and read 2 is now running, 1 does not match 2 and the late call
            // leaves read 2 alone.
            if (reading_ && number == readNumber_) finishRead();
        });
    });
}

void SimulatorCore::finishRead() {
    // Called from settleTexts(), this can block for the rest of the parse; called from the posted
    // end, the worker has little left to do.
    worker_.join();
    reading_ = false;
    if (staged_) {
        // The replace's swap, paused as a replace on this thread is.
        if (renderer_) renderer_->pauseForReplace();
        display_.takeStores(*staged_);
        if (renderer_) renderer_->resumeAfterReplace();
        staged_.reset();
    }
    startNextRead();
}

void SimulatorCore::settleTexts() {
    // The posted ends run on this same thread, so waiting for them here would never finish; the
    // reads are ended directly instead. With one read running and two waiting, finishRead() runs
    // three times, as each call starts the next.
    while (textsPending()) {
        if (reading_) {
            finishRead();
        } else {
            startNextRead();
        }
    }
}

bool SimulatorCore::switchDisplay(std::string_view text, ScreenRoom room) {
    // The text is zero-terminated; anything after the terminator is not part of it.
    if (const auto nul = text.find('\0'); nul != std::string_view::npos) text = text.substr(0, nul);
    const auto config = parseDisplayConfig(text);
    if (!config || displayProblem(*config)) return false;
    // This is the zoom as last fitted, not as first asked for: once lowered from 5 to 3, it starts
    // from 3 on the next display, even a smaller one.
    applySizing(*config, zoom_, room, threaded_);
    return true;
}

std::optional<std::int64_t> SimulatorCore::handleCopyData(std::uint64_t code, std::string_view data, ScreenRoom room) {
    switch (static_cast<CopyDataCode>(code)) {
    case CopyDataCode::Replace: replace(data); return 1;
    case CopyDataCode::Add: add(data); return 1;
    case CopyDataCode::SwitchDisplay: switchDisplay(data, room); return 1;
    }
    return std::nullopt;
}

std::optional<std::int64_t> SimulatorCore::takeCopyData(std::uint64_t code, std::string&& data, ScreenRoom room) {
    const auto kind = static_cast<CopyDataCode>(code);
    if ((kind == CopyDataCode::Replace || kind == CopyDataCode::Add) && readsInBackground(data)) {
        hand(kind == CopyDataCode::Replace, std::make_shared<const std::string>(std::move(data)));
        return 1;
    }
    return handleCopyData(code, std::string_view(data), room);
}

}  // namespace vexil::sim
