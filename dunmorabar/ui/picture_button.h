// One of the bar's picture buttons: a button that shows a picture scaled to
// its size and no frame. Pressing moves it by the press offset; releasing
// puts it back at its fixed place.
#pragma once

#include <QAbstractButton>
#include <QPixmap>
#include <QPoint>

namespace vexil::dunmorabar {

class PictureButton : public QAbstractButton {
public:
    /// `name` is the tool tip and the accessible name.
    PictureButton(const QString& name, QWidget* parent);

    /// The fixed place (in the bar's pixels) and how far a press moves it.
    void setHome(const QRect& home, QPoint pressOffset);
    QRect home() const { return home_; }

    void setPicture(const QPixmap& picture);
    const QPixmap& picture() const { return picture_; }

    QSize sizeHint() const override { return home_.size(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QRect home_;
    QPoint pressOffset_;
    QPixmap picture_;
};

}  // namespace vexil::dunmorabar
