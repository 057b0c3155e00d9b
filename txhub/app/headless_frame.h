// The mode without a window: the frame that stands in for the main window,
// and the active-job panel echoed as lines. Progress goes to standard output
// as information; failures go to standard error as errors, a queue recovered
// from an earlier run as a notice (txhub/jobs/journal_lines.h gives the
// lines their priority when the journal reads them).
#pragma once

#include <string>
#include <string_view>

#include "platform/event_loop.h"
#include "txhub/app/app_state.h"
#include "txhub/jobs/journal_lines.h"

namespace vexil::txhub {

class CTxhubApp;

/// A log text on one line: the cause line under a status ("\r\n\t\tCause:
/// ...") follows it after "; ".
std::string logTextOnOneLine(std::string_view text);

/// "Minimised" is --exit-when-idle.
class HeadlessFrame final : public FrameWindow {
public:
    /// `loop` and `problems` (standard error) must outlive the frame.
    HeadlessFrame(EventLoop& loop, bool exitWhenIdle, ConsoleLines& problems);
    bool isMinimized() const override { return exitWhenIdle_; }
    /// Ends the loop: with status 1 when the program exits when idle and a
    /// job of this run failed (a service stopped later still ends with 0),
    /// else 0.
    void closeWindow() override;
    void showFailure(std::string_view text) override;
    void fileFailed(std::string_view job, std::string_view fileName, std::string_view status) override;
    void showRecovery(std::string_view text) override;

    /// A job of this run failed (or a file of one).
    bool jobFailed() const { return jobFailed_; }

private:
    EventLoop& loop_;
    bool exitWhenIdle_;
    ConsoleLines& problems_;
    bool jobFailed_ = false;
};

/// The active job's panel on `progress`: one line per change of its status
/// (control 1008) or of the file being sent (1003).
void echoPanel(CTxhubApp& app, ConsoleLines& progress);

}  // namespace vexil::txhub
