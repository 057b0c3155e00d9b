#include "txhub/ui/ui_text.h"

#include <mutex>

#include <QAccessible>
#include <QAccessibleWidget>
#include <QEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>

#include "txhub/app/display_text.h"

namespace vexil::txhub {

namespace {

// A value label as a screen reader reads it: a static text named by its
// caption (the accessible name) whose text is the value. Qt's own label
// interface has no text to read and names the label by its text instead.
class ValueLabelAccessible final : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit ValueLabelAccessible(QLabel* label) : QAccessibleWidget(label, QAccessible::StaticText) {}

    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }
    QString text(QAccessible::Text kind) const override {
        if (kind == QAccessible::Name) return widget()->accessibleName();
        if (kind == QAccessible::Value) return value();
        return QAccessibleWidget::text(kind);
    }

    QString text(int start, int end) const override { return value().mid(start, end - start); }
    int characterCount() const override { return static_cast<int>(value().size()); }
    QString attributes(int, int* start, int* end) const override {
        *start = 0;
        *end = characterCount();
        return {};
    }
    void selection(int, int* start, int* end) const override { *start = *end = 0; }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    QRect characterRect(int) const override { return {}; }
    int offsetAtPoint(const QPoint&) const override { return -1; }
    void scrollToSubstring(int, int) override {}

private:
    QString value() const { return static_cast<const QLabel*>(widget())->text(); }
};

QAccessibleInterface* valueLabelAccessible(const QString&, QObject* object) {
    if (auto* label = dynamic_cast<ValueLabel*>(object)) return new ValueLabelAccessible(label);
    return nullptr;
}

}  // namespace

QString displayText(std::string_view bytes) { return QString::fromStdU16String(displayUtf16(bytes)); }

void markControl(QWidget* widget, int id, const QString& accessibleName) {
    widget->setProperty("controlId", id);
    widget->setObjectName(QStringLiteral("control%1").arg(id));
    if (!accessibleName.isEmpty()) widget->setAccessibleName(accessibleName);
}

ValueLabel::ValueLabel(QWidget* parent) : QLabel(parent) {
    static std::once_flag factory;
    std::call_once(factory, [] { QAccessible::installFactory(valueLabelAccessible); });
    setTextFormat(Qt::PlainText);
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

void ValueLabel::setValue(const QString& value) {
    const QString before = text();
    setText(value);
    updateTip();
    if (before != value && QAccessible::isActive()) {
        QAccessibleTextUpdateEvent changed(this, 0, before, value);
        QAccessible::updateAccessibility(&changed);
    }
}

void ValueLabel::updateTip() {
    const bool cut = fontMetrics().horizontalAdvance(text()) > contentsRect().width();
    setToolTip(cut ? text() : QString());
}

}  // namespace vexil::txhub
