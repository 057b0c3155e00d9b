// The application object's flags and its pending submission text: the state
// that the document, the view, the log writer and the transmission run share.
#pragma once

#include <string>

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
};

}  // namespace vexil::txhub
