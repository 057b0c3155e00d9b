/*
 * Moves the whole widget to show a press, always working from the stored home rectangle rather
 * than the current position, so repeated presses cannot make it drift.
 */
#include "dunmorabar/ui/picture_button.h"

#include <QPainter>
#include <QStyleOptionFocusRect>

namespace vexil::dunmorabar {

PictureButton::PictureButton(const QString& name, QWidget* parent) : QAbstractButton(parent) {
    setText(name);  // not painted: read by screen readers and automation
    setToolTip(name);
    setAccessibleName(name);
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
    // Reads the home place when the signal fires, so a later setHome takes effect without
    // reconnecting.
    connect(this, &QAbstractButton::pressed, this, [this] { move(home_.topLeft() + pressOffset_); });
    connect(this, &QAbstractButton::released, this, [this] { move(home_.topLeft()); });
}

void PictureButton::setHome(const QRect& home, QPoint pressOffset) {
    home_ = home;
    pressOffset_ = pressOffset;
    // A button held down during a new layout stays offset until its release.
    setGeometry(isDown() ? home.translated(pressOffset) : home);
}

void PictureButton::setPicture(const QPixmap& picture) {
    picture_ = picture;
    update();
}

void PictureButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    if (!picture_.isNull()) p.drawPixmap(rect(), picture_);
    if (hasFocus()) {
        QStyleOptionFocusRect option;
        option.initFrom(this);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &p, this);
    }
}

}  // namespace vexil::dunmorabar
