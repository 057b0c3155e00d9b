// The one road by which the Communications Manager talks to its operator:
// error boxes, message boxes and questions. The window answers with dialogs
// (txhub/ui); the mode without a window writes to standard error and takes,
// for every question, the answer that loses nothing.
#pragma once

#include <functional>
#include <iosfwd>
#include <string>
#include <string_view>

#include "txhub/jobs/journal_lines.h"

namespace vexil::txhub {

enum class MessageIcon { Information, Warning, Error };

/// Answers to the "port is in use" question.
enum class BusyAnswer { Abort, Retry, Ignore };

class OperatorPrompt {
public:
    virtual ~OperatorPrompt() = default;

    /// The error box ("VexilNET Communications Manager Error"): one text, OK.
    /// Does not wait for the operator.
    virtual void showError(std::string_view text) = 0;

    /// A message box with an icon and OK. Does not wait for the operator.
    virtual void showMessage(std::string_view text, MessageIcon icon) = 0;

    /// The Yes/No question box with `caption`. `answer` runs once, on the
    /// event loop's thread, when the operator answers: at once or later. The
    /// caller keeps whatever `answer` refers to alive for the program's life.
    virtual void askYesNo(std::string_view caption, std::string_view text, std::function<void(bool yes)> answer) = 0;

    /// The Abort/Retry/Ignore question for a busy port; waits for the answer
    /// (the event loop keeps running meanwhile).
    virtual BusyAnswer askAbortRetryIgnore(std::string_view text) = 0;
};

/// The prompt of the mode without a window: every text goes to `out` (standard
/// error) as one line; questions are answered at once, "No" to a removal
/// (unless `removalYes`: then "Yes") and Abort to a busy port, and the answer
/// is written too. With `journal` (the stream is the system journal's) each
/// line carries its priority: errors as errors, warnings as warnings, the
/// rest as notices.
class StderrPrompt final : public OperatorPrompt {
public:
    explicit StderrPrompt(std::ostream& out, bool removalYes = false, bool journal = false);
    void showError(std::string_view text) override;
    void showMessage(std::string_view text, MessageIcon icon) override;
    void askYesNo(std::string_view caption, std::string_view text, std::function<void(bool yes)> answer) override;
    BusyAnswer askAbortRetryIgnore(std::string_view text) override;

private:
    void line(LinePriority priority, std::string_view prefix, std::string_view text);
    ConsoleLines out_;
    bool removalYes_;
};

}  // namespace vexil::txhub
