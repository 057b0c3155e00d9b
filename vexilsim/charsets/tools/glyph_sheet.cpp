// Draws every built-in character-set table as the compiled program holds
// it, one PNG per table (charset-<id>.png) in OUT_FOLDER: 16 glyphs a row,
// each dot a lit square, the glyph's width on a dark ground, the rest of
// its fixed cell darker still. Under each glyph stand its code in hex, the
// character it draws in an ordinary font, and its name from the glyph
// source, so a glyph is checked against its character without counting
// cells.
//
//   vexilsim_glyph_sheet OUT_FOLDER [SCALE]     SCALE: pixels per dot, 2-32 (8)
//
// Runs without a display (Qt's offscreen platform unless QT_QPA_PLATFORM
// says otherwise). Exits 0 when every sheet was written, 1 when one could
// not be, 2 on a usage error.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>

#include <QColor>
#include <QDir>
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QString>
#include <QStringList>

#include "vexilsim/charsets/font_bank.h"
#include "vexilsim/charsets/glyph_names.h"

using namespace vexil::sim;

namespace {

constexpr int kPerRow = 16;
constexpr int kLabelLines = 4;  // the code and character, then the name over up to three lines

struct Label {
    QString character;  ///< empty for one that is never drawn
    QString name;
};

/// The character and a short form of the name of a "char" line's rest,
/// "ô LATIN SMALL LETTER O WITH CIRCUMFLEX" -> "ô", "small o circumflex".
Label labelOf(const char* source) {
    const QString text = QString::fromUtf8(source);
    const qsizetype space = text.indexOf(u' ');
    Label label;
    label.character = space < 0 ? text : text.left(space);
    if (label.character == u"-") label.character.clear();
    QString name = space < 0 ? QString() : text.mid(space + 1);
    name.replace(QStringLiteral("LATIN CAPITAL LETTER "), QStringLiteral("CAPITAL "));
    name.replace(QStringLiteral("LATIN SMALL LETTER "), QStringLiteral("SMALL "));
    name.replace(QStringLiteral(" WITH "), QStringLiteral(" "));
    QStringList words = name.split(u' ', Qt::SkipEmptyParts);
    for (QString& w : words)
        if (w.size() > 1) w = w.toLower();
    // The letter a small-letter name ends on is small itself.
    for (qsizetype i = 0; i + 1 < words.size(); ++i)
        if (words[i] == u"small" && words[i + 1].size() == 1) words[i + 1] = words[i + 1].toLower();
    label.name = words.join(u' ');
    return label;
}

QImage drawTable(int id, const CharsetTable& t, int scale) {
    QFont small;
    small.setPixelSize(std::clamp(scale + 2, 9, 16));
    QFont big = small;
    big.setBold(true);
    const QFontMetrics fm(small);
    const int line = fm.lineSpacing();
    const int cellW = std::max((t.fixedWidth + 2) * scale, fm.horizontalAdvance(QStringLiteral("capital e circumf")));
    const int glyphH = (t.rows + 1) * scale;
    const int cellH = glyphH + kLabelLines * line + scale;
    const int lines = (t.glyphCount + kPerRow - 1) / kPerRow;
    const std::span<const GlyphName> names = glyphNames(id);

    QImage image(kPerRow * cellW, lines * cellH, QImage::Format_RGB32);
    image.fill(QColor(30, 30, 30));
    QPainter p(&image);
    p.setRenderHint(QPainter::TextAntialiasing);
    const int gapPx = scale > 3 ? 1 : 0;
    for (int i = 0; i < t.glyphCount; ++i) {
        const std::uint8_t* g = t.glyph(i);
        Glyph glyph;
        glyph.bitmap = g + 1;
        glyph.bytesPerRow = t.bytesPerRow;
        glyph.width = g[0];
        glyph.rows = t.rows;
        const int cx = (i % kPerRow) * cellW;
        const int cy = (i / kPerRow) * cellH;
        // Cells apart: a faint frame around each.
        p.setPen(QColor(70, 70, 80));
        p.drawRect(cx, cy, cellW - 1, cellH - 1);
        const int ox = cx + scale;
        const int oy = cy + scale;
        for (int y = 0; y < t.rows; ++y) {
            for (int x = 0; x < t.fixedWidth; ++x) {
                QColor c = x < glyph.width ? QColor(64, 64, 64) : QColor(45, 45, 52);
                if (glyph.dot(y, x)) c = QColor(255, 60, 0);
                p.fillRect(ox + x * scale, oy + y * scale, scale - gapPx, scale - gapPx, c);
            }
        }
        const unsigned code = static_cast<std::size_t>(i) < names.size() ? names[static_cast<std::size_t>(i)].code : 0u;
        const Label label = static_cast<std::size_t>(i) < names.size()
                                ? labelOf(names[static_cast<std::size_t>(i)].name)
                                : Label{QString(), QStringLiteral("(no name)")};
        const int tx = cx + scale / 2;
        const int tw = cellW - scale;
        int ty = cy + glyphH;
        p.setPen(QColor(150, 200, 255));
        p.setFont(small);
        p.drawText(tx, ty, tw, line, Qt::AlignLeft | Qt::AlignVCenter,
                   QStringLiteral("0x") + QStringLiteral("%1").arg(code, 2, 16, QLatin1Char('0')).toUpper());
        p.setPen(QColor(255, 255, 255));
        p.setFont(big);
        p.drawText(tx, ty, tw, line, Qt::AlignRight | Qt::AlignVCenter, label.character);
        ty += line;
        p.setPen(QColor(200, 200, 200));
        p.setFont(small);
        p.drawText(tx, ty, tw, (kLabelLines - 1) * line, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, label.name);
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
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    const QGuiApplication app(argc, argv);  // the fonts of the labels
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
            if (!drawTable(id, t, scale).save(path)) {
                std::fprintf(stderr, "%s: cannot be written\n", path.toLocal8Bit().constData());
                ++failures;
            }
        }
    }
    return failures == 0 ? 0 : 1;
}
