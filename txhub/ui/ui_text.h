// Small pieces the Communications Manager's windows share: texts from files
// by the display rule, control numbers on widgets, and a label that elides
// what does not fit (with the whole text as its tool tip).
#pragma once

#include <string_view>

#include <QLabel>
#include <QString>

class QWidget;

namespace vexil::txhub {

/// Bytes from a profile file, a submission or a log, as the window shows them.
QString displayText(std::string_view bytes);

/// Names a widget "control<id>", gives it the property "controlId", and,
/// when `accessibleName` is not empty, that name for screen readers.
void markControl(QWidget* widget, int id, const QString& accessibleName = {});

/// A value label: text() is the whole value; what is drawn is cut with "..."
/// where it does not fit, and then the tool tip holds the whole value.
class ValueLabel final : public QLabel {
public:
    explicit ValueLabel(QWidget* parent = nullptr);
    /// Sets the value and its tool tip.
    void setValue(const QString& text);
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void updateTip();
};

}  // namespace vexil::txhub
