// The notice as a small window, where no notification service runs: an
// error icon, the headline and the text, the jobs it reports, and OK, which
// closes it. One window serves every failure of a session: a later job is
// added to its list, and the window comes to the front without taking the
// keyboard focus from the window the operator types in. The window carries
// the Communications Manager's icon.
#pragma once

#include <QDialog>

#include "txhub/errorbox/notice.h"

class QLabel;
class QListWidget;

namespace vexil::errorbox {

class NoticeWindow final : public QDialog {
public:
    explicit NoticeWindow(QWidget* parent = nullptr);

    /// Lists `job` (once: a job already listed is not added again). False
    /// when it was listed already.
    bool addJob(const FailedJob& job);
    /// The lines of the list, in the order the jobs came.
    QStringList jobLines() const;
    /// Shows the window (restored when minimised) and raises it, leaving the
    /// keyboard focus where it is.
    void present();

private:
    QLabel* jobsCaption_ = nullptr;
    QListWidget* jobs_ = nullptr;
};

}  // namespace vexil::errorbox
