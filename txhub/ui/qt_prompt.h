// The window's operator prompt: Qt message boxes over the main window. The
// error box, message boxes and the "Remove Jobs" question do not block (the
// question answers through its callback when the operator clicks); the
// busy-port question waits in a modal box while the loop runs. One error box
// is open at a time: errors that come while it is open join it, repeats of a
// text as a count, so a burst of refused submissions opens one window.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include <QMessageBox>
#include <QPointer>

#include "txhub/jobs/operator_prompt.h"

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
    void showErrors();
    QWidget* parent_;
    QPointer<QMessageBox> errorBox_;
    /// The errors of the open box in their order, each with how often it came.
    std::vector<std::pair<std::string, int>> errors_;
};

}  // namespace vexil::txhub
