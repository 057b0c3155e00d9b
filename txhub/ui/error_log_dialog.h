// The Error Log dialog ("Error Log "): the failed jobs of resubmit.ini in
// list 1020 (extended selection) with Resubmit (1017), Details (1018),
// Delete (1019) and Close (2); a double-click on the list is Resubmit. And
// the Details dialog ("Details of Failed Job") of one failed job. Both are
// modeless and delete themselves when closed; the model is ErrorLog.
#pragma once

#include <vector>

#include <QDialog>

#include "txhub/app/error_log.h"
#include "txhub/ui/log_list.h"

class QListWidget;

namespace vexil::txhub {

class CTxhubApp;

class ErrorLogDialog final : public QDialog {
public:
    /// `app` must outlive the dialog.
    ErrorLogDialog(CTxhubApp& app, QWidget* parent);

    QListWidget* list() const { return list_; }
    void onResubmit();
    void onDetails();
    void onDelete();

private:
    std::vector<std::size_t> selectedRows() const;
    void showLines();

    CTxhubApp& app_;
    ErrorLog model_;
    LogList* list_;
};

class DetailsDialog final : public QDialog {
public:
    DetailsDialog(const FailedJobDetails& details, QWidget* parent);
};

}  // namespace vexil::txhub
