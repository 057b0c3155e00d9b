#include <ostream>

#include "txhub/jobs/operator_prompt.h"

namespace vexil::txhub {

StderrPrompt::StderrPrompt(std::ostream& out, bool removalYes) : out_(out), removalYes_(removalYes) {}

void StderrPrompt::line(std::string_view prefix, std::string_view text) {
    // One message a line: line breaks inside a text (log texts, file names)
    // are shown as blanks.
    std::string flat;
    flat.reserve(text.size());
    for (char c : text) flat.push_back(c == '\r' || c == '\n' ? ' ' : c);
    out_ << "txhub: " << prefix << flat << '\n';
    out_.flush();
}

void StderrPrompt::showError(std::string_view text) { line("error: ", text); }

void StderrPrompt::showMessage(std::string_view text, MessageIcon icon) {
    switch (icon) {
    case MessageIcon::Information: line("", text); break;
    case MessageIcon::Warning: line("warning: ", text); break;
    case MessageIcon::Error: line("error: ", text); break;
    }
}

void StderrPrompt::askYesNo(std::string_view caption, std::string_view text, std::function<void(bool yes)> answer) {
    if (removalYes_) {
        line(std::string(caption) + ": ", std::string(text) + " -- answered Yes (--remove-on-close)");
        if (answer) answer(true);
        return;
    }
    line(std::string(caption) + ": ", std::string(text) + " -- answered No (no window to ask in)");
    if (answer) answer(false);
}

BusyAnswer StderrPrompt::askAbortRetryIgnore(std::string_view text) {
    line("", std::string(text) + " -- answered Abort (no window to ask in)");
    return BusyAnswer::Abort;
}

}  // namespace vexil::txhub
