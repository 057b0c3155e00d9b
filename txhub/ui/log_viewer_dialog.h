// The Transmission Log dialog ("Transmission Log "): today's log in list
// 1021, "OK" (1) and "Past Logs..." (1035). When today's file is missing a
// file dialog, titled with the name in quotes and " Does Not Exist", offers
// the other logs. The dialog is modeless; the file dialogs are window-modal
// and do not stop the event loop.
#pragma once

#include <filesystem>

#include <QDialog>

#include "txhub/ui/log_list.h"

class QFileDialog;
class QListWidget;

namespace vexil::txhub {

class CTxhubApp;

class LogViewerDialog final : public QDialog {
public:
    /// `app` must outlive the dialog. Shows today's log, or the file dialog.
    LogViewerDialog(CTxhubApp& app, QWidget* parent);

    QListWidget* list() const { return list_; }
    /// The file dialog that is open, or null.
    QFileDialog* fileDialog() const { return fileDialog_; }
    void onPastLogs();

private:
    void openToday();
    void askForFile(const QString& title, bool scrollToEnd);
    void showFile(const std::filesystem::path& file, bool scrollToEnd);

    CTxhubApp& app_;
    LogList* list_;
    QFileDialog* fileDialog_ = nullptr;
};

}  // namespace vexil::txhub
