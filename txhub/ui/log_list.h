// The list of the two log dialogs: a list box whose items are lines of a
// file, with extended or single selection, that adds the credits line when
// the operator double-clicks the right button while holding Shift.
#pragma once

#include <QListWidget>

namespace vexil::txhub {

class LogList final : public QListWidget {
public:
    explicit LogList(QWidget* parent = nullptr);

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
};

}  // namespace vexil::txhub
