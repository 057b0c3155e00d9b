// Draws every built-in character-set table as the compiled program holds
// it, one PNG per table (charset-<id>.png) in OUT_FOLDER: 16 glyphs a row,
// each dot a lit square, the glyph's width on a dark ground, the rest of
// its fixed cell darker still.
//
//   vexilsim_glyph_sheet OUT_FOLDER [SCALE]     SCALE: pixels per dot, 2-32 (8)
//
// Exits 0 when every sheet was written, 1 when one could not be, 2 on a
// usage error.
#include <QColor>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QString>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "vexilsim/charsets/font_bank.h"

using namespace vexil::sim;

namespace {

constexpr int kPerRow = 16;

QImage drawTable(const CharsetTable& t, int scale) {
    const int cellW = t.fixedWidth + 2;
    const int cellH = t.rows + 2;
    const int lines = (t.glyphCount + kPerRow - 1) / kPerRow;
    QImage image(kPerRow * cellW * scale, lines * cellH * scale, QImage::Format_RGB32);
    image.fill(QColor(30, 30, 30));
    QPainter p(&image);
    const int gapPx = scale > 3 ? 1 : 0;
    for (int i = 0; i < t.glyphCount; ++i) {
        const std::uint8_t* g = t.glyph(i);
        Glyph glyph;
        glyph.bitmap = g + 1;
        glyph.bytesPerRow = t.bytesPerRow;
        glyph.width = g[0];
        glyph.rows = t.rows;
        const int ox = (i % kPerRow) * cellW * scale + scale;
        const int oy = (i / kPerRow) * cellH * scale + scale;
        for (int y = 0; y < t.rows; ++y) {
            for (int x = 0; x < t.fixedWidth; ++x) {
                QColor c = x < glyph.width ? QColor(64, 64, 64) : QColor(45, 45, 52);
                if (glyph.dot(y, x)) c = QColor(255, 60, 0);
                p.fillRect(ox + x * scale, oy + y * scale, scale - gapPx, scale - gapPx, c);
            }
        }
    }
    return image;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: vexilsim_glyph_sheet OUT_FOLDER [SCALE]\n");
        return 2;
    }
    const int scale = argc == 3 ? std::atoi(argv[2]) : 8;
    if (scale < 2 || scale > 32) {
        std::fprintf(stderr, "SCALE is 2 to 32 pixels per dot\n");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    if (!out.exists() && !QDir().mkpath(out.path())) {
        std::fprintf(stderr, "%s: cannot be made\n", argv[1]);
        return 1;
    }
    int failures = 0;
    for (int set = kFirstCharacterSet; set <= kLastCharacterSet; ++set) {
        for (const CharsetTableKind kind :
             {CharsetTableKind::Main, CharsetTableKind::DoubleStroke, CharsetTableKind::Descenders}) {
            const int id = charsetResourceId(set, kind);
            const CharsetTable t = readCharsetTable(findResource(kCharsetResourceType, id));
            if (!t.present()) continue;
            const QString path = out.filePath(QStringLiteral("charset-%1.png").arg(id));
            if (!drawTable(t, scale).save(path)) {
                std::fprintf(stderr, "%s: cannot be written\n", path.toLocal8Bit().constData());
                ++failures;
            }
        }
    }
    return failures == 0 ? 0 : 1;
}
