#include <string>

#include "txhub/jobs/operator_prompt.h"

namespace vexil::txhub {

StderrPrompt::StderrPrompt(std::ostream& out, bool removalYes, bool journal)
    : out_(out, journal), removalYes_(removalYes) {}

void StderrPrompt::line(LinePriority priority, std::string_view prefix, std::string_view text) {
    // One message a line: line breaks inside a text (log texts, file names)
    // are shown as blanks.
    out_.write(priority, "txhub: " + std::string(prefix) + std::string(text));
}

void StderrPrompt::showError(std::string_view text) { line(LinePriority::Error, "error: ", text); }

void StderrPrompt::showMessage(std::string_view text, MessageIcon icon) {
    switch (icon) {
    case MessageIcon::Information: line(LinePriority::Notice, "", text); break;
    case MessageIcon::Warning: line(LinePriority::Warning, "warning: ", text); break;
    case MessageIcon::Error: line(LinePriority::Error, "error: ", text); break;
    }
}

void StderrPrompt::askYesNo(std::string_view caption, std::string_view text, std::function<void(bool yes)> answer) {
    if (removalYes_) {
        line(LinePriority::Notice, std::string(caption) + ": ",
             std::string(text) + " -- answered Yes (--remove-on-close)");
        if (answer) answer(true);
        return;
    }
    line(LinePriority::Notice, std::string(caption) + ": ",
         std::string(text) + " -- answered No (no window to ask in)");
    if (answer) answer(false);
}

BusyAnswer StderrPrompt::askAbortRetryIgnore(std::string_view text) {
    line(LinePriority::Warning, "", std::string(text) + " -- answered Abort (no window to ask in)");
    return BusyAnswer::Abort;
}

}  // namespace vexil::txhub
