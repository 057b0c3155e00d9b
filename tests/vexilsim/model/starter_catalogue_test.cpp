// The starter catalogue: what a new settings file, or one whose catalogue is
// empty, offers in the Change Display dialog.
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include <unistd.h>

#include <gtest/gtest.h>

#include "vexilsim/model/display_catalogue.h"
#include "vexilsim/model/display_limits.h"

namespace vexil::sim {
namespace {

class StarterCatalogue : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ =
            std::filesystem::temp_directory_path() / ("vexilsim-starter-" + std::to_string(::getpid()) + "-" +
                                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    std::filesystem::path path() const { return dir_ / "vexilsim.ini"; }

    std::filesystem::path dir_;
};

TEST_F(StarterCatalogue, ANewFileGetsTheStarterDisplaysUnderConsecutiveKeys) {
    vexil::ProfileFile settings(path());
    const DisplayCatalogue cat = DisplayCatalogue::readOrSeed(settings);
    const auto& starters = starterDisplays();
    ASSERT_EQ(cat.entries().size(), starters.size());
    ASSERT_GE(starters.size(), 6u);
    for (std::size_t i = 0; i < starters.size(); ++i) {
        EXPECT_EQ(cat.entries()[i].key, static_cast<int>(i + 1));
        EXPECT_EQ(settings.getString("Displays", catalogueKey(static_cast<int>(i + 1))),
                  *formatDisplayConfig(starters[i]));
    }
    // The default display first, then both kinds of template.
    EXPECT_EQ(cat.entries()[0].head.name, defaultDisplayConfig().name);
    EXPECT_EQ(parseDisplayConfig(cat.entries()[0].text), defaultDisplayConfig());
    EXPECT_EQ(cat.entries()[1].kind(), CatalogueEntryKind::FullMatrixTemplate);
    EXPECT_EQ(cat.entries()[2].kind(), CatalogueEntryKind::CharacterMatrixTemplate);

    // Every fixed model can be shown; names differ (the append rule would
    // drop a repeated one); one, three and eight colours are on offer.
    std::set<std::string> names;
    std::set<int> colours;
    for (const CatalogueEntry& e : cat.entries()) {
        names.insert(e.head.name);
        colours.insert(e.head.colours);
        if (e.kind() == CatalogueEntryKind::FixedModel) {
            const auto made = makeDisplay(e, {});
            ASSERT_TRUE(made.config) << e.text;
            EXPECT_FALSE(displayProblem(*made.config)) << e.text;
        }
    }
    EXPECT_EQ(names.size(), cat.entries().size());
    EXPECT_EQ(colours, (std::set<int>{1, 3, 8}));

    // The character-matrix template makes a character-matrix display.
    const auto cm = makeDisplay(cat.entries()[2], {16, 2, ColourChoice::Single});
    ASSERT_TRUE(cm.config);
    EXPECT_FALSE(cm.config->isFullMatrix());
}

TEST_F(StarterCatalogue, AnExistingCatalogueIsLeftAsItIsAndAnEmptyOneIsFilled) {
    std::ofstream(path(), std::ios::binary)
        << "[Settings]\r\nZoom=3\r\n[Displays]\r\nD001=Mine,64,16,1,3FFF,3FF,77\r\n";
    vexil::ProfileFile settings(path());
    const std::string before = [&] {
        std::ifstream in(path(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }();
    const DisplayCatalogue mine = DisplayCatalogue::readOrSeed(settings);
    ASSERT_EQ(mine.entries().size(), 1u);
    EXPECT_EQ(mine.entries()[0].head.name, "Mine");
    std::ifstream in(path(), std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), before);

    // A section whose first key is empty lists nothing: it is filled, and
    // the other settings stay.
    std::ofstream(path(), std::ios::binary) << "[Settings]\r\nZoom=3\r\n[Displays]\r\nD001=\r\n";
    const DisplayCatalogue filled = DisplayCatalogue::readOrSeed(settings);
    EXPECT_EQ(filled.entries().size(), starterDisplays().size());
    EXPECT_EQ(settings.getString("Settings", "Zoom"), "3");
    // Seeding twice adds nothing.
    EXPECT_EQ(DisplayCatalogue::readOrSeed(settings).keyCount(), filled.keyCount());
}

TEST_F(StarterCatalogue, AFileThatCannotBeWrittenStaysEmpty) {
    std::ofstream(dir_ / "not-a-folder") << "x";
    vexil::ProfileFile settings(dir_ / "not-a-folder" / "vexilsim.ini");
    EXPECT_TRUE(DisplayCatalogue::readOrSeed(settings).empty());
}

}  // namespace
}  // namespace vexil::sim
