// The bar's built-in look, drawn at start-up: the background and the five
// button pictures, at the sizes they are shown at (in device pixels, so they
// stay crisp on any screen).
#pragma once

#include <QIcon>
#include <QPixmap>
#include <QSize>

namespace vexil::dunmorabar {

/// The background for a bar of `size` logical pixels.
QPixmap defaultBackground(QSize size, qreal devicePixelRatio);
/// Button `number`'s picture (1 ... 5, left to right) at `size`.
QPixmap defaultButtonPicture(int number, QSize size, qreal devicePixelRatio);
/// The bar's icon (window and notification area).
QIcon barIcon();

}  // namespace vexil::dunmorabar
