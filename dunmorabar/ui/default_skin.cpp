/*
 * Paints the bar's whole look in code: the background, the button tiles and the icon, each
 * returned as a finished picture. The background and tile functions start from a transparent
 * canvas sized in device pixels, then scale the painter so that everything after it is written in
 * reference units. A tile paints its face, hands the same painter to one glyph function and then
 * writes the caption, so a glyph may change pen and brush but has to leave the transform as it
 * found it. Pixmaps need a QGuiApplication, so create that before calling in here.
 */
#include "dunmorabar/ui/default_skin.h"

#include <array>

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include "dunmorabar/core/geometry.h"
#include "dunmorabar/core/launcher.h"

namespace vexil::dunmorabar {

namespace {

// The pictures are drawn on reference sizes (the bar and a button at 96 dpi)
// and scaled to the size they are shown at.
constexpr double kBarRefWidth = 460;
constexpr double kBarRefHeight = 74;
// The glyph functions place their shapes by hand for this 62 by 42 area, above the caption that
// starts at y = 27; changing either number rescales all of them.
constexpr double kButtonRefWidth = 62;
constexpr double kButtonRefHeight = 42;

const QColor kNavy(0x1d, 0x2b, 0x45);
const QColor kNavyDeep(0x0c, 0x14, 0x24);
const QColor kAmber(0xff, 0xb0, 0x00);
const QColor kInk(0x1d, 0x2b, 0x45);

// The ratio is set before painting starts, so a painter works in logical pixels: a 62 by 42
// picture at ratio 1.5 holds 93 by 63 device pixels but is still addressed as 62 by 42. The fill
// is needed because a new pixmap's content is undefined and a tile's rounded corners stay
// unpainted.
QPixmap canvas(QSize size, qreal dpr) {
    QPixmap pixmap(size * dpr);
    pixmap.setDevicePixelRatio(dpr);
    pixmap.fill(Qt::transparent);
    return pixmap;
}

// Sized in pixels, not points, so text follows the painter's scale as the shapes do, whatever the
// screen's dpi. The style hint guides the substitute when the family is not installed.
QFont pixelFont(int pixels, int weight) {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(pixels);
    font.setWeight(static_cast<QFont::Weight>(weight));
    return font;
}

// Leaves the painter with no pen and this glow as its brush, so a caller that goes on to stroke or
// fill has to set its own again.
void drawLed(QPainter& p, QPointF centre, double radius, const QColor& colour) {
    QRadialGradient glow(centre, radius);
    glow.setColorAt(0, colour.lighter(150));
    glow.setColorAt(0.7, colour);
    glow.setColorAt(1, colour.darker(180));
    p.setPen(Qt::NoPen);
    p.setBrush(glow);
    p.drawEllipse(centre, radius, radius);
}

void drawEditorGlyph(QPainter& p) {
    // A page with a folded corner, lines of text and a pencil.
    QPainterPath page;
    page.moveTo(20, 4);
    page.lineTo(36, 4);
    page.lineTo(41, 9);
    page.lineTo(41, 26);
    page.lineTo(20, 26);
    page.closeSubpath();
    p.setPen(QPen(QColor(0x5a, 0x66, 0x7d), 1));
    p.setBrush(Qt::white);
    p.drawPath(page);
    p.drawLine(QPointF(36, 4), QPointF(36, 9));
    p.drawLine(QPointF(36, 9), QPointF(41, 9));
    p.setPen(QPen(QColor(0x7f, 0x9c, 0xc8), 1.4));
    for (double y : {12.0, 16.0, 20.0}) p.drawLine(QPointF(23, y), QPointF(y < 13 ? 33 : 38, y));
    // Pencil, from lower right to upper left across the page.
    p.save();
    p.translate(40, 23);
    // The negative angle points the x axis up to the right: the tip at x = -4.5 lands near (37,
    // 26), the far end at 15.5 near (50, 11).
    p.rotate(-50);
    p.setPen(QPen(QColor(0x7a, 0x4a, 0x00), 0.8));
    p.setBrush(kAmber);
    p.drawRect(QRectF(0, -2.2, 13, 4.4));
    p.setBrush(QColor(0xf1, 0xd2, 0xa4));
    QPainterPath tip;
    tip.moveTo(0, -2.2);
    tip.lineTo(-4.5, 0);
    tip.lineTo(0, 2.2);
    tip.closeSubpath();
    p.drawPath(tip);
    p.setBrush(QColor(0xe0, 0x6b, 0x7a));
    p.drawRect(QRectF(13, -2.2, 2.5, 4.4));
    // Without this the caption, drawn later with the same painter, would come out shifted and
    // tilted.
    p.restore();
}

void drawSitesGlyph(QPainter& p) {
    // An LED sign on two posts.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x5a, 0x66, 0x7d));
    p.drawRect(QRectF(22, 19, 2.5, 8));
    p.drawRect(QRectF(37.5, 19, 2.5, 8));
    p.setPen(QPen(QColor(0x33, 0x3b, 0x4a), 1));
    p.setBrush(QColor(0x14, 0x16, 0x1c));
    p.drawRoundedRect(QRectF(15.5, 4.5, 31, 15), 2, 2);
    // The middle row lights columns 0 to 7 as the arrow's shaft and point; column 6 in the outer
    // rows adds the two barbs.
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 9; ++col) {
            // "lit" dots draw a small arrow; the others are dim.
            const bool lit = (row == 1 && col < 8) || (col == 6 && row != 1) || (col == 7 && row == 1);
            drawLed(p, QPointF(19 + col * 3.0, 8.5 + row * 3.5), 1.15, lit ? kAmber : QColor(0x4a, 0x34, 0x10));
        }
}

void drawCommsGlyph(QPainter& p) {
    // A mast with waves on both sides.
    p.setPen(QPen(QColor(0x5a, 0x66, 0x7d), 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawLine(QPointF(31, 12), QPointF(26, 27));
    p.drawLine(QPointF(31, 12), QPointF(36, 27));
    p.drawLine(QPointF(28, 20), QPointF(34, 20));
    drawLed(p, QPointF(31, 10.5), 2.6, QColor(0xe0, 0x3a, 0x3a));
    p.setPen(QPen(QColor(0x2a, 0x6d, 0xd6), 1.7, Qt::SolidLine, Qt::RoundCap));
    for (double r : {6.0, 10.0}) {
        const QRectF box(31 - r, 10.5 - r, 2 * r, 2 * r);
        // Qt counts arc angles in sixteenths of a degree, counterclockwise from three o'clock, so
        // this runs from 135 to 225 degrees and the next from -45 to 45.
        p.drawArc(box, 16 * 135, 16 * 90);  // left
        p.drawArc(box, -16 * 45, 16 * 90);  // right
    }
}

void drawPaintGlyph(QPainter& p) {
    // A palette with paints and a brush.
    QPainterPath palette;
    palette.addEllipse(QRectF(17, 5, 27, 20));
    QPainterPath hole;
    hole.addEllipse(QRectF(33, 16, 5, 4.5));
    p.setPen(QPen(QColor(0x7a, 0x5a, 0x32), 1));
    p.setBrush(QColor(0xe9, 0xc9, 0x96));
    // Subtracting the hole, rather than painting over it, lets the tile's gradient show through.
    p.drawPath(palette.subtracted(hole));
    const std::array<QColor, 5> paints = {QColor(0xe0, 0x3a, 0x3a), QColor(0xff, 0xc0, 0x1e), QColor(0x3c, 0xb0, 0x4a),
                                          QColor(0x2a, 0x6d, 0xd6), QColor(0x8e, 0x44, 0xc8)};
    // Paired with the colours by index; the loop counts the colours, so both arrays must stay the
    // same length.
    const std::array<QPointF, 5> at = {QPointF(22.5, 13), QPointF(26.5, 8.8), QPointF(32, 8.2), QPointF(37.5, 10.5),
                                       QPointF(25.5, 19.5)};
    p.setPen(Qt::NoPen);
    for (std::size_t i = 0; i < paints.size(); ++i) {
        p.setBrush(paints[i]);
        p.drawEllipse(at[i], 2.3, 2.3);
    }
    p.save();
    p.translate(44, 8);
    // Turns the x axis down to the left: the handle crosses the palette and the tuft, at negative
    // x, points up to the right.
    p.rotate(125);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x6b, 0x3e, 0x1c));
    p.drawRoundedRect(QRectF(4, -1.2, 14, 2.4), 1, 1);
    p.setBrush(QColor(0xb0, 0xb6, 0xc0));
    p.drawRect(QRectF(1, -1.6, 3.5, 3.2));
    p.setBrush(QColor(0x2a, 0x6d, 0xd6));
    QPainterPath tuft;
    tuft.moveTo(1, -1.8);
    tuft.quadTo(-3, 0, -4, 0);
    tuft.quadTo(-3, 0, 1, 1.8);
    tuft.closeSubpath();
    p.drawPath(tuft);
    p.restore();
}

void drawAnimGlyph(QPainter& p) {
    // A film strip whose frames show a ball bouncing along.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x22, 0x26, 0x30));
    p.drawRoundedRect(QRectF(13, 5, 36, 21), 2, 2);
    p.setBrush(QColor(0xe8, 0xec, 0xf2));
    for (int i = 0; i < 8; ++i) {
        p.drawRect(QRectF(15.5 + i * 4.2, 6.5, 2.2, 2));
        p.drawRect(QRectF(15.5 + i * 4.2, 22.5, 2.2, 2));
    }
    const std::array<double, 3> ballY = {13.5, 18.5, 13.5};
    for (int f = 0; f < 3; ++f) {
        const QRectF frame(15.5 + f * 11, 10, 9.5, 11);
        // Set again for each frame because drawLed replaces the brush.
        p.setBrush(QColor(0xbf, 0xd9, 0xf5));
        p.drawRect(frame);
        drawLed(p, QPointF(frame.center().x() + (f - 1) * 1.2, ballY[static_cast<std::size_t>(f)] + 1), 2.3,
                QColor(0xe0, 0x3a, 0x3a));
    }
}

}  // namespace

QPixmap defaultBackground(QSize size, qreal dpr) {
    QPixmap pixmap = canvas(size, dpr);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // Each axis has its own factor, so the drawing always fills the requested size, stretched if
    // the proportions differ from 460 by 74.
    p.scale(size.width() / kBarRefWidth, size.height() / kBarRefHeight);
    const QRectF all(0, 0, kBarRefWidth, kBarRefHeight);

    QLinearGradient body(0, 0, 0, kBarRefHeight);
    body.setColorAt(0, QColor(0x2c, 0x40, 0x66));
    body.setColorAt(0.45, kNavy);
    body.setColorAt(1, kNavyDeep);
    p.fillRect(all, body);
    // A soft gloss over the upper half.
    QLinearGradient gloss(0, 0, 0, kBarRefHeight / 2);
    gloss.setColorAt(0, QColor(255, 255, 255, 40));
    gloss.setColorAt(1, QColor(255, 255, 255, 0));
    p.fillRect(QRectF(0, 0, kBarRefWidth, kBarRefHeight / 2), gloss);

    // The wordmark at the left, over a row of sign dots.
    p.setFont(pixelFont(17, QFont::Bold));
    const QFontMetricsF metrics(p.font());
    const QString vexil = QStringLiteral("Vexil");
    const QString net = QStringLiteral("NET");
    const double textWidth = metrics.horizontalAdvance(vexil) + metrics.horizontalAdvance(net);
    // Centres the two-part wordmark in the leftmost 124 units; a measured width of 100 would start
    // it at 12.
    const double left = (124 - textWidth) / 2;
    const double baseline = 36;
    p.setPen(Qt::white);
    p.drawText(QPointF(left, baseline), vexil);
    p.setPen(kAmber);
    p.drawText(QPointF(left + metrics.horizontalAdvance(vexil), baseline), net);
    // Twelve dots have eleven gaps, so the first sits 2 units inside the wordmark's left end and
    // the last 2 inside its right, whatever width the font gives.
    for (int i = 0; i < 12; ++i)
        drawLed(p, QPointF(left + 2 + i * (textWidth - 4) / 11, 46), 1.5,
                i % 3 == 0 ? kAmber : QColor(0x8a, 0x5c, 0x0c));
    p.setFont(pixelFont(9, QFont::DemiBold));
    p.setPen(QColor(0xa9, 0xb8, 0xd4));
    p.drawText(QRectF(left, 50, textWidth, 14), Qt::AlignHCenter | Qt::AlignTop, QStringLiteral("LAUNCHER BAR"));

    // A dark well behind each button, so a pressed button reads as pushed in.
    p.setPen(QPen(QColor(255, 255, 255, 30), 1));
    p.setBrush(QColor(0, 0, 0, 70));
    constexpr double kRefTwipsPerPixel = 15;  // 96 dpi
    for (const ProgramEntry& entry : programTable()) {
        // Twips are converted at the fixed reference rate because the painter's scale already
        // covers the real size; 930 twips become 62 units.
        const QRectF button(entry.leftTwips / kRefTwipsPerPixel, kButtonTopTwips / kRefTwipsPerPixel,
                            kButtonWidthTwips / kRefTwipsPerPixel, kButtonHeightTwips / kRefTwipsPerPixel);
        // The well extends 1.5 units past the button at the left and top and 2.5 at the right and
        // bottom.
        p.drawRoundedRect(button.adjusted(-1.5, -1.5, 2.5, 2.5), 7, 7);
    }
    return pixmap;
}

QPixmap defaultButtonPicture(int number, QSize size, qreal dpr) {
    QPixmap pixmap = canvas(size, dpr);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.scale(size.width() / kButtonRefWidth, size.height() / kButtonRefHeight);

    // Inset by half the outline's width, so the 1-unit stroke ends exactly at the picture's edge
    // and is not cut off.
    const QRectF tile(0.5, 0.5, kButtonRefWidth - 1, kButtonRefHeight - 1);
    QLinearGradient face(0, 0, 0, kButtonRefHeight);
    face.setColorAt(0, QColor(0xfb, 0xfc, 0xfe));
    face.setColorAt(1, QColor(0xcd, 0xd5, 0xe2));
    p.setPen(QPen(QColor(0x6f, 0x7d, 0x96), 1));
    p.setBrush(face);
    p.drawRoundedRect(tile, 6, 6);

    static const std::array<const char*, 5> captions = {"Editor", "Sites", "Comms", "Paint", "Anim"};
    switch (number) {
    case 1: drawEditorGlyph(p); break;
    case 2: drawSitesGlyph(p); break;
    case 3: drawCommsGlyph(p); break;
    case 4: drawPaintGlyph(p); break;
    default: drawAnimGlyph(p); break;
    }
    p.setFont(pixelFont(10, QFont::Bold));
    p.setPen(kInk);
    // Falls back to the last caption just as the switch falls back to the last glyph, so a number
    // such as 0 or 9 gives a complete fifth tile and never reads outside the array.
    const int index = number >= 1 && number <= 5 ? number - 1 : 4;
    p.drawText(QRectF(0, 27, kButtonRefWidth, 13), Qt::AlignHCenter | Qt::AlignVCenter,
               QString::fromLatin1(captions[static_cast<std::size_t>(index)]));
    return pixmap;
}

QIcon barIcon() {
    QIcon icon;
    // Each size is drawn on its own from a 32-unit design, which keeps edges sharper than
    // shrinking one picture; at 16 pixels the 4.2-unit stroke is 2.1 pixels wide.
    for (int side : {16, 22, 24, 32, 48, 64}) {
        QPixmap pixmap(side, side);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(side / 32.0, side / 32.0);
        QLinearGradient body(0, 0, 0, 32);
        body.setColorAt(0, QColor(0x2c, 0x40, 0x66));
        body.setColorAt(1, kNavyDeep);
        p.setPen(QPen(QColor(0x8a, 0x96, 0xab), 1));
        p.setBrush(body);
        p.drawRoundedRect(QRectF(0.5, 0.5, 31, 31), 7, 7);
        p.setPen(QPen(kAmber, 4.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(QPolygonF({QPointF(8, 8), QPointF(16, 24), QPointF(24, 8)}));
        icon.addPixmap(pixmap);
    }
    return icon;
}

}  // namespace vexil::dunmorabar
