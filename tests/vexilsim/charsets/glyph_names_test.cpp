// The glyph names the generator hands to the tools, and the glyph sheet
// that labels every cell with them.
#include "vexilsim/charsets/glyph_names.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include <QImage>
#include <QString>
#include <gtest/gtest.h>

#include "vexilsim/charsets/font_bank.h"
#include "vexilsim/charsets/resources.h"

namespace vexil::sim {
namespace {

std::vector<int> tableIds() {
    std::vector<int> ids;
    for (int set = kFirstCharacterSet; set <= kLastCharacterSet; ++set)
        for (const CharsetTableKind kind :
             {CharsetTableKind::Main, CharsetTableKind::DoubleStroke, CharsetTableKind::Descenders})
            if (!findResource(kCharsetResourceType, charsetResourceId(set, kind)).empty())
                ids.push_back(charsetResourceId(set, kind));
    return ids;
}

TEST(GlyphNames, EveryGlyphOfEveryTableIsNamedInTableOrder) {
    const auto ids = tableIds();
    ASSERT_EQ(ids.size(), 23u);
    for (const int id : ids) {
        SCOPED_TRACE("table " + std::to_string(id));
        const CharsetTable t = readCharsetTable(findResource(kCharsetResourceType, id));
        const auto names = glyphNames(id);
        ASSERT_EQ(names.size(), static_cast<std::size_t>(t.glyphCount));
        const std::string_view order = id / 256 == 2 ? "MmWw" : "gjpqy,";
        for (std::size_t i = 0; i < names.size(); ++i) {
            const unsigned want =
                id / 256 == 1 ? 0x20u + static_cast<unsigned>(i) : static_cast<unsigned char>(order[i]);
            EXPECT_EQ(names[i].code, want) << i;
            EXPECT_GT(std::string_view(names[i].name).size(), 2u) << i;
        }
    }
    EXPECT_TRUE(glyphNames(269).empty());
    // The name keeps the character in UTF-8, as the source has it.
    EXPECT_EQ(std::string(glyphNames(258)[0x93 - 0x20].name), "\xC3\xB4 LATIN SMALL LETTER O WITH CIRCUMFLEX");
    EXPECT_EQ(std::string(glyphNames(514)[1].name).substr(0, 2), "m ");
}

TEST(GlyphSheet, WritesEveryTableWithALabelUnderEachGlyph) {
    const char* bin = std::getenv("VEXIL_BIN_DIR");
    ASSERT_NE(bin, nullptr);
    const auto out = std::filesystem::path(::testing::TempDir()) / "glyph-sheets";
    std::filesystem::remove_all(out);
    const std::string command = std::string(bin) + "/vexilsim_glyph_sheet '" + out.string() + "' 4";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    for (const int id : tableIds()) {
        SCOPED_TRACE("table " + std::to_string(id));
        const QImage sheet(QString::fromStdString((out / ("charset-" + std::to_string(id) + ".png")).string()));
        ASSERT_FALSE(sheet.isNull());
        const CharsetTable t = readCharsetTable(findResource(kCharsetResourceType, id));
        // The first cell: its dots end one row below the glyph; below them
        // the label has pixels of text, lighter than any ground of the sheet.
        const int labelTop = (t.rows + 1) * 4;
        int text = 0;
        for (int y = labelTop; y < labelTop + 30 && y < sheet.height(); ++y)
            for (int x = 0; x < 60; ++x)
                if (qGray(sheet.pixel(x, y)) > 120) ++text;
        EXPECT_GT(text, 10);
    }
    std::filesystem::remove_all(out);
}

}  // namespace
}  // namespace vexil::sim
