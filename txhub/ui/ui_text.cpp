/*
 * Converts bytes to display text, tags widgets with control numbers, and draws a label that
 * shortens its text to the space it has. The label keeps the full text and cuts only while
 * painting; its tool tip depends on both text and width, so setValue() and resizeEvent() each
 * refresh it.
 */
#include "txhub/ui/ui_text.h"

#include <QEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>

#include "txhub/app/display_text.h"

namespace vexil::txhub {

QString displayText(std::string_view bytes) { return QString::fromStdU16String(displayUtf16(bytes)); }

void markControl(QWidget* widget, int id, const QString& accessibleName) {
    widget->setProperty("controlId", id);
    widget->setObjectName(QStringLiteral("control%1").arg(id));
    if (!accessibleName.isEmpty()) widget->setAccessibleName(accessibleName);
}

ValueLabel::ValueLabel(QWidget* parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText);
    // Ignoring the text's width lets a layout shrink the label, which makes eliding possible at
    // all.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

QSize ValueLabel::minimumSizeHint() const {
    return {fontMetrics().averageCharWidth() * 4, QLabel::minimumSizeHint().height()};
}

void ValueLabel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QRect area = contentsRect();
    const QString shown = fontMetrics().elidedText(text(), Qt::ElideRight, area.width());
    style()->drawItemText(&p, area, static_cast<int>(alignment()), palette(), isEnabled(), shown, foregroundRole());
}

void ValueLabel::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    updateTip();
}

void ValueLabel::setValue(const QString& text) {
    setText(text);
    updateTip();
}

// A bare setText() does not come through here and would leave the old tip until the next resize.
void ValueLabel::updateTip() {
    const bool cut = fontMetrics().horizontalAdvance(text()) > contentsRect().width();
    setToolTip(cut ? text() : QString());
}

}  // namespace vexil::txhub
