// The notice as a small window, where no notification service runs: an
// error icon, the headline and the text, and OK, which closes it. The
// window carries the Communications Manager's icon.
#pragma once

#include <QDialog>

namespace vexil::errorbox {

class NoticeWindow final : public QDialog {
public:
    explicit NoticeWindow(QWidget* parent = nullptr);
};

}  // namespace vexil::errorbox
