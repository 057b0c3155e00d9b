// The application object's flags, and the main window as the queue sees it.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace vexil::txhub {

/// The application object's flags. Each changes through a named step; the
/// document, the view and the log writer read them.
class AppFlags {
public:
    /// A transmission run is in progress: no second run starts.
    bool sending() const { return sending_; }
    void runStarts() { sending_ = true; }
    void runEnds() { sending_ = false; }

    /// Jobs wait for their send window; the 60-second retry is armed.
    bool waitingForSendWindow() const { return waitingForSendWindow_; }
    void retryArmed() { waitingForSendWindow_ = true; }
    void retryDisarmed() { waitingForSendWindow_ = false; }

    /// The operator removed jobs: stops the automatic exit once.
    bool removedByUser() const { return removedByUser_; }
    void jobsRemovedByUser() { removedByUser_ = true; }
    void removalSeen() { removedByUser_ = false; }

    /// The log writer is appending a text.
    bool writingLog() const { return writingLog_; }
    void setWritingLog(bool on) { writingLog_ = on; }

    /// A close was asked with jobs queued: exit once the queue empties.
    bool exitPending() const { return exitPending_; }
    void exitWhenEmpty() { exitPending_ = true; }
    void exitCancelled() { exitPending_ = false; }

    /// 1 once the message port "BDXCommMgr" is registered.
    int classRegistered() const { return classRegistered_; }
    void portRegistered() { classRegistered_ = 1; }

private:
    bool sending_ = false;
    bool waitingForSendWindow_ = false;
    bool removedByUser_ = false;
    bool writingLog_ = false;
    bool exitPending_ = false;
    int classRegistered_ = 0;
};

/// The main window as the queue logic sees it. The window (or, without one,
/// the program's own stand-in) implements it.
class FrameWindow {
public:
    virtual ~FrameWindow() = default;
    /// The exit rule of a minimised window applies (without a window: --exit-when-idle).
    virtual bool isMinimized() const = 0;
    /// Closes the window for good and ends the event loop (status 0; the
    /// mode without a window may end with 1, headless_frame.h).
    virtual void closeWindow() = 0;
    /// Restores a minimised window and brings it to the front (the "show"
    /// request of the message port); nothing without a window.
    virtual void bringToFront() {}
    /// The application object is being destroyed: drop every reference to it.
    virtual void detach() {}

    /// The run lends the link it opened for a job (a serial port or a printer
    /// port, named `name`: "COM2", "LPT1"): the window shows it as in use.
    /// `release` closes it; the window calls it once should it close while
    /// the link is still lent. The run calls takeBackLink when it closes the
    /// link itself (after that `release` is never called).
    virtual void lendLink(std::string_view name, std::function<void()> release) {
        (void)name;
        (void)release;
    }
    virtual void takeBackLink() {}
    /// A job could not be sent (it is in the Error Log): the window shows
    /// `text` until the next job ends, well or not.
    virtual void showFailure(std::string_view text) { (void)text; }
    /// A job went through whole: a failure shown before is over.
    virtual void jobDelivered() {}
    /// File `fileName` of job `job` did not go through; `status` is its log
    /// text (the Transmission Log shows it already).
    virtual void fileFailed(std::string_view job, std::string_view fileName, std::string_view status) {
        (void)job;
        (void)fileName;
        (void)status;
    }
    /// `text` went to the log about a job of an earlier run's queue that is
    /// queued again.
    virtual void showRecovery(std::string_view text) { (void)text; }
};

}  // namespace vexil::txhub
