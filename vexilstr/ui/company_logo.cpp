/*
 * Draws a 300 x 85 picture of a dot-matrix sign with a line of text below it, and returns it with
 * a palette of at most 256 colours. Each call draws anew. Drawing text needs Qt's fonts, so a
 * QGuiApplication has to exist first.
 */
#include "vexilstr/ui/company_logo.h"

#include <QFont>
#include <QPainter>

namespace vexil::str::ui {

namespace {
// "VEXIL" in a 5 x 7 dot font, as a sign would show it.
constexpr const char* kGlyphs[5][7] = {
    {"X...X", "X...X", "X...X", "X...X", ".X.X.", ".X.X.", "..X.."},  // V
    {"XXXXX", "X....", "X....", "XXXX.", "X....", "X....", "XXXXX"},  // E
    {"X...X", ".X.X.", "..X..", "..X..", "..X..", ".X.X.", "X...X"},  // X
    {".XXX.", "..X..", "..X..", "..X..", "..X..", "..X..", ".XXX."},  // I
    {"X....", "X....", "X....", "X....", "X....", "X....", "XXXXX"},  // L
};
}  // namespace

QImage companyLogo() {
    QImage image(300, 85, QImage::Format_RGB32);
    image.fill(QColor(0x10, 0x10, 0x18));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // The sign's face with its dots.
    p.setPen(QPen(QColor(0x60, 0x60, 0x70), 2));
    p.setBrush(QColor(0x20, 0x20, 0x28));
    p.drawRoundedRect(QRectF(6, 6, 288, 50), 4, 4);
    // Letters are 6 columns apart, one of them blank. The word spans 5 * 36 - 6 = 174 pixels, and
    // (300 - 174) / 2 = 63 centres it.
    constexpr int kPitch = 6, kDot = 5, kLeft = 63, kTop = 10;
    for (int letter = 0; letter < 5; ++letter)
        for (int row = 0; row < 7; ++row)
            for (int col = 0; col < 5; ++col) {
                const bool lit = kGlyphs[letter][row][col] == 'X';
                // The 2-pixel pen of the face's outline would otherwise thicken the dots and close
                // the gaps between them.
                p.setPen(Qt::NoPen);
                p.setBrush(lit ? QColor(0xFF, 0xB0, 0x00) : QColor(0x38, 0x30, 0x20));
                p.drawEllipse(QRectF(kLeft + (letter * 6 + col) * kPitch, kTop + row * kPitch, kDot, kDot));
            }
    p.setPen(QColor(0xE0, 0xE0, 0xE8));
    QFont f = p.font();
    f.setPixelSize(15);
    f.setBold(true);
    p.setFont(f);
    p.drawText(QRect(0, 58, 300, 24), Qt::AlignCenter, QStringLiteral("Brenlow Devices, Inc."));
    // The painter has to let go of the image before the conversion reads it.
    p.end();
    return image.convertToFormat(QImage::Format_Indexed8);
}

}  // namespace vexil::str::ui
