#include "txhub/web/console_prompt.h"

namespace vexil::txhub::web {

void ConsolePrompt::showError(std::string_view text) {
    if (capturing_) texts_.emplace_back(text);
    else inner_.showError(text);
}

void ConsolePrompt::showMessage(std::string_view text, MessageIcon icon) {
    if (capturing_) texts_.emplace_back(text);
    else inner_.showMessage(text, icon);
}

void ConsolePrompt::askYesNo(std::string_view caption, std::string_view text, std::function<void(bool yes)> answer) {
    if (capturing_) answer(true);
    else inner_.askYesNo(caption, text, std::move(answer));
}

// A busy port is the run's question, asked while it sends: never the console's.
BusyAnswer ConsolePrompt::askAbortRetryIgnore(std::string_view text) { return inner_.askAbortRetryIgnore(text); }

}  // namespace vexil::txhub::web
