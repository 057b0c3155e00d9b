// The application object's flags and its pending submission text: the state
// that the document, the view, the log writer and the transmission run share.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace vexil::txhub {

struct AppFlags {
    bool sending = false;               ///< a transmission run is in progress: no second run starts
    bool waitingForSendWindow = false;  ///< jobs wait for their send window; the 60-second retry is armed
    bool removedByUser = false;         ///< the operator removed jobs: stops the automatic exit once
    bool writingLog = false;            ///< the log writer is appending a text
    bool exitPending = false;           ///< a close was asked with jobs queued: exit once the queue empties
    int classRegistered = 0;            ///< 1 once the message port "BDXCommMgr" is registered
    std::string submissionText;         ///< the last submission received, waiting for command 32900
};

/// The main window as the queue logic sees it. The window (or, without one,
/// the program's own stand-in) implements it.
class FrameWindow {
public:
    virtual ~FrameWindow() = default;
    /// The exit rule of a minimised window applies (without a window: --exit-when-idle).
    virtual bool isMinimized() const = 0;
    /// Closes the window for good and ends the event loop with status 0.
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
    /// `text` until the next failure.
    virtual void showFailure(std::string_view text) { (void)text; }
};

}  // namespace vexil::txhub
