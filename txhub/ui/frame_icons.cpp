/*
 * Draws the tool bar's and the application's icons with QPainter instead of loading picture files.
 * Each draw function works in units of a small grid and knows nothing of the scale; drawn() makes
 * a pixmap of the right pixel size and hands it a painter whose units match that grid. iconOf()
 * and appIcon() collect such pixmaps in a QIcon, which picks one by the size asked for.
 */
#include "txhub/ui/frame_icons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace vexil::txhub {

namespace {

// Paints on a 16 x 15 grid scaled by `scale`, with device pixels of that ratio.
template <typename Draw>
QPixmap drawn(int w, int h, qreal scale, Draw draw) {
    // At scale 2 a 16 x 15 grid gives 32 x 30 pixels. The device pixel ratio must be set before
    // the painter is opened, because it makes the painter map grid units to pixels.
    QPixmap pixmap(qRound(w * scale), qRound(h * scale));
    pixmap.setDevicePixelRatio(scale);
    // A new pixmap has undefined content, so it is cleared before anything is drawn.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    draw(p);
    return pixmap;
}

void drawView(QPainter& p) {
    // A page with lines, and a lens over it.
    p.setPen(QPen(QColor(60, 60, 60), 1));
    p.setBrush(Qt::white);
    // Edges on half units let the one-unit pen fill whole pixels at scale 1: the left edge at 1.5
    // covers 1 to 2.
    p.drawRect(QRectF(1.5, 0.5, 9, 12));
    p.setPen(QPen(QColor(120, 120, 120), 1));
    for (qreal y : {3.5, 5.5, 7.5}) p.drawLine(QPointF(3, y), QPointF(9, y));
    p.setPen(QPen(QColor(20, 70, 160), 1.6));
    p.setBrush(QColor(200, 225, 255, 200));
    p.drawEllipse(QPointF(9.5, 8.5), 3.2, 3.2);
    p.setPen(QPen(QColor(20, 70, 160), 2.2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(11.9, 10.9), QPointF(14.5, 13.5));
}

void drawRemove(QPainter& p) {
    p.setPen(QPen(QColor(190, 25, 25), 2.6, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(3.5, 3), QPointF(12.5, 12));
    p.drawLine(QPointF(12.5, 3), QPointF(3.5, 12));
}

void drawAbout(QPainter& p) {
    p.setPen(QPen(QColor(20, 70, 160), 1));
    p.setBrush(QColor(40, 100, 200));
    p.drawEllipse(QRectF(1.5, 1, 13, 13));
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    // The dot and the bar below it form a white "i" on the disc.
    p.drawEllipse(QPointF(8, 4.5), 1.2, 1.2);
    p.drawRoundedRect(QRectF(7, 6.5, 2, 5.5), 0.6, 0.6);
}

void drawSign(QPainter& p) {
    p.setPen(QPen(QColor(40, 40, 40), 1));
    p.setBrush(QColor(25, 25, 25));
    p.drawRoundedRect(QRectF(0.5, 2.5, 15, 10), 1.5, 1.5);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 170, 0));
    // The middle row has all six dots lit; the rows above and below light columns 0, 2 and 4.
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 6; ++col)
            if ((row + col) % 2 == 0 || row == 1) p.drawEllipse(QPointF(2.8 + col * 2.1, 5 + row * 2.5), 0.8, 0.8);
}

template <typename Draw>
QIcon iconOf(Draw draw) {
    QIcon icon;
    for (qreal scale : {1.0, 2.0}) icon.addPixmap(drawn(16, 15, scale, draw));
    return icon;
}

}  // namespace

QIcon toolIcon(ToolIcon which) {
    switch (which) {
    case ToolIcon::View: return iconOf(drawView);
    case ToolIcon::Remove: return iconOf(drawRemove);
    case ToolIcon::About: return iconOf(drawAbout);
    }
    // Reached only by a value outside the enumeration, which gets an empty icon.
    return {};
}

QIcon appIcon() {
    QIcon icon;
    // The scale follows from the size: 48 pixels on the 16-unit grid is scale 3.
    for (int size : {16, 32, 48, 64}) {
        // Drawn on the 16-unit grid, then kept at its own size: a 32-pixel
        // request gets the 32-pixel picture, not the 16 one at twice the ratio.
        QPixmap pixmap = drawn(16, 16, size / 16.0, drawSign);
        pixmap.setDevicePixelRatio(1.0);
        icon.addPixmap(pixmap);
    }
    return icon;
}

}  // namespace vexil::txhub
