// The Qt dialogs of the bar: the Yes/No question and the file-open dialogs
// for a program and for a skin. Non-native dialogs, so they look and behave
// alike on every desktop and their controls carry accessible names.
#pragma once

#include <QString>

#include "dunmorabar/core/launcher.h"

class QFileDialog;
class QWidget;

namespace vexil::dunmorabar {

class QtLaunchDialogs final : public LaunchDialogs {
public:
    explicit QtLaunchDialogs(QWidget* parent) : parent_(parent) {}
    bool askYesNo(std::string_view question) override;
    std::optional<std::filesystem::path> chooseProgram(const ProgramEntry& entry) override;

private:
    QWidget* parent_;
};

/// The "Change Skin..." file-open dialog; an empty string when cancelled.
QString chooseSkinFile(QWidget* parent, const QString& startIn);

/// Gives the dialog's unlabelled views (the file list, the places) their
/// accessible names.
void nameFileDialogViews(QFileDialog& dialog);

}  // namespace vexil::dunmorabar
