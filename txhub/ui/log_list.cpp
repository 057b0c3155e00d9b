#include "txhub/ui/log_list.h"

#include "txhub/app/resources.h"
#include "txhub/ui/ui_text.h"

#include <QMouseEvent>

namespace vexil::txhub {

LogList::LogList(QWidget* parent) : QListWidget(parent) {
    setUniformItemSizes(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setTextElideMode(Qt::ElideNone);
}

void LogList::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton && (event->modifiers() & Qt::ShiftModifier)) {
        // Shown only; it is not part of any file.
        addItem(displayText(resourceString(kStrCredits)));
        event->accept();
        return;
    }
    QListWidget::mouseDoubleClickEvent(event);
}

}  // namespace vexil::txhub
