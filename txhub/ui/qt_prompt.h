// The window's operator prompt: Qt message boxes over the main window. The
// error box, message boxes and the "Remove Jobs" question do not block (the
// question answers through its callback when the operator clicks); the
// busy-port question waits in a modal box while the loop runs.
#pragma once

#include "txhub/app/operator_prompt.h"

class QWidget;

namespace vexil::txhub {

class QtPrompt final : public OperatorPrompt {
public:
    /// `parent` (the main window) owns the boxes and must outlive the prompt's use.
    explicit QtPrompt(QWidget* parent) : parent_(parent) {}
    void showError(std::string_view text) override;
    void showMessage(std::string_view text, MessageIcon icon) override;
    void askYesNo(std::string_view caption, std::string_view text, std::function<void(bool yes)> answer) override;
    BusyAnswer askAbortRetryIgnore(std::string_view text) override;

private:
    QWidget* parent_;
};

}  // namespace vexil::txhub
