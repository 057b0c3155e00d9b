// What the bar reads from and writes to VexilNET2.0.ini, through the real
// profile file.
#include <sstream>

#include <gtest/gtest.h>

#include "dunmorabar/core/bar_keys.h"
#include "dunmorabar/core/bar_state.h"
#include "dunmorabar/core/geometry.h"
#include "dunmorabar/core/launcher.h"
#include "tests/dunmorabar/bar_fixtures.h"

namespace vexil::dunmorabar {
namespace {

// Loads a BarState from a private profile file, saves it and checks which keys were written. The
// position is written at every save here, but the folders and the skin only when the state marks
// them as changed, so edits made by others while the bar runs survive. Stored edges that hold no
// usable number load as absent values. The last test checks the conversion between twips and
// pixels separately, without a profile file.
class SettingsTest : public ::testing::Test {
protected:
    test::PrivateEnvironment env;
    ProfileFile settings{env.settingsFile()};
};

TEST_F(SettingsTest, CloseWithoutChangesWritesOnlyThePosition) {
    // A fresh file gets the position and nothing else.
    BarState fresh = BarState::load(settings);
    // The pair is left, then top, and save() writes both numbers as given, without converting
    // them.
    ASSERT_TRUE(fresh.save(settings, {4215, 5190}));
    EXPECT_EQ(test::fileText(env.settingsFile()),
              "[FormPosition]\r\nFormLeftPosition=4215\r\nFormTopPosition=5190\r\n");

    settings.writeString(kSectionPaths, kKeyInstallPath, "/opt/suite");
    settings.writeString(kSectionPaths, kKeyPaintShopProPath, "/opt/paint");
    settings.writeString(kSectionPaths, kKeySkinPath, "/skins/blue.bmp");
    // The state keeps what it read here, so the later edits to the file are unknown to it. Had
    // save() written its folders back, "/elsewhere" would turn into "/opt/suite" again.
    BarState state = BarState::load(settings);
    EXPECT_EQ(state.installPath, "/opt/suite");
    EXPECT_EQ(state.paintPath, "/opt/paint");
    EXPECT_EQ(state.skinPath, "/skins/blue.bmp");
    EXPECT_EQ(state.storedLeft, 4215);
    EXPECT_EQ(state.storedTop, 5190);
    // Someone changes the folders and the skin while the bar runs: a bar
    // that changed none of them leaves them alone.
    settings.writeString(kSectionPaths, kKeyInstallPath, "/elsewhere");
    settings.writeString(kSectionPaths, kKeySkinPath, "/skins/red.bmp");
    ASSERT_TRUE(state.save(settings, {-150, 30}));
    EXPECT_EQ(settings.getString(kSectionPaths, kKeyInstallPath), "/elsewhere");
    EXPECT_EQ(settings.getString(kSectionPaths, kKeySkinPath), "/skins/red.bmp");
    EXPECT_EQ(settings.getString(kSectionFormPosition, kKeyFormLeft), "-150");
    EXPECT_EQ(settings.getString(kSectionFormPosition, kKeyFormTop), "30");
}

TEST_F(SettingsTest, ChoosingAProgramsFileSavesTheFolders) {
    struct Choose final : LaunchDialogs {
        bool askYesNo(std::string_view) override { return true; }
        std::optional<std::filesystem::path> chooseProgram(const ProgramEntry&) override {
            return std::filesystem::path("/nonexistent/Suite/Editor");
        }
    } dialogs;
    std::ostringstream log;
    BarState state = BarState::load(settings);
    // The chosen file does not exist, so the start fails, but its folder is kept and saved all the
    // same.
    EXPECT_EQ(Launcher(dialogs, log).press(ButtonId::Editor, state), LaunchOutcome::StartFailed);
    EXPECT_EQ(state.installPath, "/nonexistent/Suite");
    ASSERT_TRUE(state.save(settings, {0, 0}));
    EXPECT_EQ(settings.getString(kSectionPaths, kKeyInstallPath), "/nonexistent/Suite");
    // The two folder keys are saved together, so the paint key appears although no paint folder
    // was chosen.
    EXPECT_TRUE(settings.hasKey(kSectionPaths, kKeyPaintShopProPath));
    EXPECT_EQ(BarState::load(settings).installPath, "/nonexistent/Suite");
}

TEST_F(SettingsTest, SkinIsSavedOnlyWhenChangedAndNotEmpty) {
    struct Case {
        bool changed;
        std::string skin;
        std::string expected;
    };
    for (const Case& c : {Case{true, "/skins/blue.bmp", "/skins/blue.bmp"}, Case{true, "", "/stored.bmp"},
                          Case{false, "/skins/blue.bmp", "/stored.bmp"}}) {
        settings.writeString(kSectionPaths, kKeySkinPath, "/stored.bmp");
        // A new state instead of a loaded one, so only the two fields set below decide whether
        // "/stored.bmp" is replaced.
        BarState state;
        state.skinChanged = c.changed;
        state.skinPath = c.skin;
        ASSERT_TRUE(state.save(settings, {0, 0}));
        EXPECT_EQ(settings.getString(kSectionPaths, kKeySkinPath), c.expected) << c.changed << " " << c.skin;
    }
}

TEST_F(SettingsTest, StoredEdgesAreReadAsNumbersOrNotAtAll) {
    // Surrounding blanks and a plus sign are accepted, and digits count up to the first other
    // character, so "12abc" gives 12. Text without leading digits gives no value, and neither does
    // a number too large for the type, which is not clamped.
    const std::pair<std::string, std::optional<long>> cases[] = {
        {"1500", 1500},     {" -300 ", -300},      {"+45", 45},         {"12abc", 12},
        {"", std::nullopt}, {"abc", std::nullopt}, {"-", std::nullopt}, {"99999999999999999999999", std::nullopt},
    };
    for (const auto& [text, expected] : cases) {
        settings.writeString(kSectionFormPosition, kKeyFormLeft, text);
        // A valid top beside each left text shows that an unusable left edge does not spoil the
        // top.
        settings.writeString(kSectionFormPosition, kKeyFormTop, "7");
        const BarState state = BarState::load(settings);
        EXPECT_EQ(state.storedLeft, expected) << '"' << text << '"';
        EXPECT_EQ(state.storedTop, 7);
    }
    settings.deleteKey(kSectionFormPosition, kKeyFormTop);
    EXPECT_FALSE(BarState::load(settings).storedTop);
}

// An inch has 1440 twips, so pixels are twips * dpi / 1440, rounded to the nearest: 20 twips at
// 192 dpi give 2.67, hence 3. The way back is pixels * 1440 / dpi: 281 at 120 dpi give 3372.
TEST(Twips, ConvertAtTheScreensResolution) {
    EXPECT_EQ(twipsToPixels(1900, 96), 127);  // 126.67
    EXPECT_EQ(twipsToPixels(930, 96), 62);
    EXPECT_EQ(twipsToPixels(20, 96), 1);
    EXPECT_EQ(twipsToPixels(1900, 120), 158);  // 158.33
    EXPECT_EQ(twipsToPixels(20, 192), 3);      // 2.67
    EXPECT_EQ(twipsToPixels(-300, 96), -20);
    EXPECT_EQ(pixelsToTwips(281, 96), 4215);
    EXPECT_EQ(pixelsToTwips(281, 120), 3372);
    EXPECT_EQ(pixelsToTwips(-20, 96), -300);
}

}  // namespace
}  // namespace vexil::dunmorabar
