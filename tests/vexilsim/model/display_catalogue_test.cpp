// DisplayCatalogue over a real settings file in a temporary folder.
#include "vexilsim/model/display_catalogue.h"

#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include <gtest/gtest.h>

namespace vexil::sim {
namespace {

// Takes the display list through a round trip on a real settings file. Ini text is read into
// entries, an entry plus a size and colour choice becomes a DisplayConfig or an error, and the
// chosen display is written back to the settings. The file is rebuilt for each test in a folder of
// its own. A test that wants to see an appended entry reads the catalogue again after applying it.
class Catalogue : public ::testing::Test {
protected:
    // Process id and test name together keep concurrent test processes out of each other's folder.
    // A crashed run may have left one under a reused id, so it is removed first.
    void SetUp() override {
        dir_ =
            std::filesystem::temp_directory_path() / ("vexilsim-catalogue-" + std::to_string(::getpid()) + "-" +
                                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    vexil::ProfileFile file(const std::string& contents) {
        const auto path = dir_ / "vexilsim.ini";
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before the ProfileFile is built on it. Binary mode keeps the line endings as
        // given.
        std::ofstream(path, std::ios::binary) << contents;
        return vexil::ProfileFile(path);
    }

    std::filesystem::path dir_;
};

// Sizes 0,0 and -1,0 mark the two custom templates. Their masks differ, so a result shows which
// entry its masks came from.
constexpr const char* kTemplates = "[Settings]\r\nZoom=5\r\n"
                                   "[Displays]\r\n"
                                   "D001=Vexil Q410,120,24,3,3FFF,3FF,77\r\n"
                                   "D002=Custom Full Matrix,0,0,3,3FFF,7FF,77\r\n"
                                   "D003=Custom Character Matrix,-1,0,1,1F,101,0F\r\n";

TEST_F(Catalogue, MissingSectionOrFileGivesAnEmptyList) {
    EXPECT_TRUE(DisplayCatalogue::read(file("[Settings]\r\nZoom=3\r\n")).empty());
    EXPECT_TRUE(DisplayCatalogue::read(vexil::ProfileFile(dir_ / "absent.ini")).empty());
}

TEST_F(Catalogue, ReadingStopsAtTheFirstGap) {
    const auto cat = DisplayCatalogue::read(file("[Displays]\r\n"
                                                 "D001=One,96,16,1,3FFF,3FF,77\r\n"
                                                 "D002=Two,120,24,3,3FFF,3FF,77\r\n"
                                                 "D004=Four,160,32,3,3FFF,3FF,77\r\n"));
    ASSERT_EQ(cat.entries().size(), 2u);
    EXPECT_EQ(cat.entries()[0].head.name, "One");
    EXPECT_EQ(cat.entries()[1].head.name, "Two");
    // D003 is missing, so the well-formed D004 is neither listed nor counted.
    EXPECT_EQ(cat.keyCount(), 2);
}

TEST_F(Catalogue, EmptyValueEndsTheListAndUnreadableValuesStillHoldTheirKey) {
    const auto cat = DisplayCatalogue::read(file("[Displays]\r\n"
                                                 "D001=One,96,16,1,3FFF,3FF,77\r\n"
                                                 "D002=garbage\r\n"
                                                 "D003=Three,96,16,1\r\n"
                                                 "D004=\r\n"
                                                 "D005=Five,96,16,1,3FFF,3FF,77\r\n"));
    // D002 is left out of the entries but still counted, so position and key part ways:
    // entries()[1] has key 3. D003 is listed without masks, and the empty D004 stops the scan
    // before D005.
    ASSERT_EQ(cat.entries().size(), 2u);
    EXPECT_EQ(cat.entries()[1].head.name, "Three");
    EXPECT_EQ(cat.entries()[1].key, 3);
    EXPECT_EQ(cat.keyCount(), 3);
}

TEST_F(Catalogue, EntryKinds) {
    struct Case {
        const char* text;
        CatalogueEntryKind kind;
    };
    const Case cases[] = {
        {"A,120,24,3", CatalogueEntryKind::FixedModel},
        {"B,0,0,3", CatalogueEntryKind::FullMatrixTemplate},
        {"C,-1,0,1", CatalogueEntryKind::CharacterMatrixTemplate},
        {"D,0,16,3", CatalogueEntryKind::Unusable},
        {"E,120,0,3", CatalogueEntryKind::Unusable},
    };
    for (const auto& c : cases) {
        // Columns and rows separate these cases: one zero beside a real size, as in 0,16 or 120,0,
        // is neither a template nor a model.
        CatalogueEntry e{1, c.text, *parseDisplayConfigHead(c.text)};
        EXPECT_EQ(e.kind(), c.kind) << c.text;
    }
    CatalogueEntry unusable{1, "D,0,16,3,0,0,0", *parseDisplayConfigHead("D,0,16,3")};
    const auto r = makeDisplay(unusable, {});
    EXPECT_FALSE(r.config);
    EXPECT_FALSE(r.error.empty());
}

TEST_F(Catalogue, CustomFullMatrixIsNamedAppendedOnceAndFoundAgainInAnyCase) {
    auto settings = file(kTemplates);
    auto cat = DisplayCatalogue::read(settings);
    ASSERT_EQ(cat.entries().size(), 3u);

    // Size and colours come from the choice and the masks from the template, as 7FF shows; the
    // name is built from the chosen values.
    const auto made = makeDisplay(cat.entries()[1], {160, 32, ColourChoice::Three});
    ASSERT_TRUE(made.config) << made.error;
    EXPECT_EQ(*made.config, (DisplayConfig{"VexilVision FM160x32-3", 160, 32, 3, 0x3FFF, 0x7FF, 0x77}));

    const ApplyResult applied = applyDisplay(settings, *made.config);
    EXPECT_EQ(applied.text, "VexilVision FM160x32-3,160,32,3,3FFF,7FF,77");
    EXPECT_TRUE(applied.appended);
    EXPECT_TRUE(applied.settingsWritten);
    EXPECT_EQ(settings.getString(kDisplaysSection, "D004"), applied.text);
    EXPECT_EQ(settings.getString(kSettingsSection, kExtendedMemKey), "1");

    // A name that differs only in letter case is the same display, so the key count stays at 4.
    // Positions count from 0, so find answers 3 for D004.
    DisplayConfig again = *made.config;
    again.name = "vexilvision fm160X32-3";
    EXPECT_FALSE(applyDisplay(settings, again).appended);
    cat = DisplayCatalogue::read(settings);
    EXPECT_EQ(cat.keyCount(), 4);
    EXPECT_EQ(cat.find("VEXILVISION FM160X32-3"), std::optional<std::size_t>(3));
}

TEST_F(Catalogue, CustomCharacterMatrixSizeAndName) {
    auto cat = DisplayCatalogue::read(file(kTemplates));
    const auto made = makeDisplay(cat.entries()[2], {16, 2, ColourChoice::Single});
    ASSERT_TRUE(made.config) << made.error;
    // The choice counts characters and lines, the config counts dots: 16 characters of 6 columns
    // give 96, and 2 lines of 8 rows give 16.
    EXPECT_EQ(*made.config, (DisplayConfig{"VexilVision CM16x2-1", 96, 16, 1, 0x1F, 0x101, 0x0F}));

    // Eight colours keep the name's "3" but give eight colours.
    const auto eight = makeDisplay(cat.entries()[2], {8, 60, ColourChoice::Eight});
    ASSERT_TRUE(eight.config);
    EXPECT_EQ(eight.config->name, "VexilVision CM8x60-3");
    EXPECT_EQ(eight.config->colours, 8);
    EXPECT_EQ(eight.config->rows, 480);
}

TEST_F(Catalogue, CustomSizeLimits) {
    auto cat = DisplayCatalogue::read(file(kTemplates));
    const CatalogueEntry& fm = cat.entries()[1];
    const CatalogueEntry& cm = cat.entries()[2];
    struct Case {
        const CatalogueEntry* entry;
        int first, second;
        bool ok;
    };
    // Accepted sizes sit beside refused ones to pin the limits: 640 columns pass and 672 fail,
    // while 48 fails inside the range. For the character matrix 104 passes and 112 fails, and 3
    // lines are refused where 2 pass.
    const Case cases[] = {
        {&fm, 32, 16, true},   {&fm, 640, 480, true}, {&fm, 48, 16, false},  {&fm, 160, 0, false}, {&fm, 0, 16, false},
        {&fm, 672, 16, false}, {&fm, 32, 496, false}, {&fm, -32, 16, false}, {&cm, 8, 2, true},    {&cm, 104, 60, true},
        {&cm, 104, 62, false}, {&cm, 12, 2, false},   {&cm, 112, 2, false},  {&cm, 8, 3, false},   {&cm, 0, 2, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entry->head.name + " " + std::to_string(c.first) + "x" + std::to_string(c.second));
        const auto r = makeDisplay(*c.entry, {c.first, c.second, ColourChoice::Three});
        EXPECT_EQ(r.config.has_value(), c.ok);
        if (!c.ok) {
            EXPECT_TRUE(r.focusFirstField);
            EXPECT_EQ(r.error, c.entry == &fm ? kFullMatrixSizeMessage : kCharMatrixSizeMessage);
        }
    }
}

TEST_F(Catalogue, FixedModelKeepsItsOwnSizeAndColoursAndMissingMasksFallBack) {
    auto settings = file("[Displays]\r\nD001=Q410,120,24,3,3FFF,3FD,77\r\nD002=Old,96,16,1\r\n");
    auto cat = DisplayCatalogue::read(settings);
    // A fixed model ignores the 32x16 single-colour choice. Its mask 3FD is taken as written,
    // whereas the second entry has no masks and gets 3FFF, 3FF and 77.
    const auto q = makeDisplay(cat.entries()[0], {32, 16, ColourChoice::Single});
    ASSERT_TRUE(q.config);
    EXPECT_EQ(*q.config, (DisplayConfig{"Q410", 120, 24, 3, 0x3FFF, 0x3FD, 0x77}));
    const auto old = makeDisplay(cat.entries()[1], {});
    ASSERT_TRUE(old.config);
    EXPECT_EQ(*old.config, (DisplayConfig{"Old", 96, 16, 1, 0x3FFF, 0x3FF, 0x77}));

    const ApplyResult applied = applyDisplay(settings, *q.config);
    EXPECT_FALSE(applied.appended);
    EXPECT_EQ(settings.getString(kSettingsSection, kExtendedMemKey), "0");
}

TEST_F(Catalogue, AppendGoesAfterTheLastKeyEvenWhenItIsNotListed) {
    // D002 does not read as a display, but it is a key: the new entry must
    // not overwrite it.
    auto settings = file("[Displays]\r\nD001=One,96,16,1,3FFF,3FF,77\r\nD002=garbage\r\n");
    // Two keys are in use, so the entry goes to D003, with its masks in hex without prefix: 0x10
    // becomes 10.
    const ApplyResult applied = applyDisplay(settings, DisplayConfig{"New", 64, 16, 1, 1, 2, 0x10});
    EXPECT_TRUE(applied.appended);
    EXPECT_EQ(settings.getString(kDisplaysSection, "D002"), "garbage");
    EXPECT_EQ(settings.getString(kDisplaysSection, "D003"), "New,64,16,1,1,2,10");
}

TEST_F(Catalogue, ANameThatCannotTravelWritesNothing) {
    auto settings = file(kTemplates);
    DisplayConfig d = defaultDisplayConfig();
    // A comma separates fields in the text form, so this name would shift the ones after it. The
    // refusal must come before any write, or the settings would be left half changed.
    d.name = "Comma, Name";
    const ApplyResult r = applyDisplay(settings, d);
    EXPECT_TRUE(r.text.empty());
    EXPECT_FALSE(r.error.empty());
    EXPECT_FALSE(settings.hasKey(kDisplaysSection, "D004"));
    EXPECT_FALSE(settings.hasKey(kSettingsSection, kExtendedMemKey));
}

}  // namespace
}  // namespace vexil::sim
