// Button presses against real programs: recording scripts in the install and
// paint folders, on PATH or nowhere, with the operator's answers scripted.
#include "dunmorabar/core/launcher.h"

#include <sstream>

#include <gtest/gtest.h>

#include "dunmorabar/core/bar_texts.h"
#include "tests/dunmorabar/bar_fixtures.h"

namespace vexil::dunmorabar {
namespace {

using test::waitForRecord;
using test::writeRecorder;

// Presses bar buttons through a real Launcher and checks which program started, in which working
// folder, and what was asked or kept. The fixture gives the launcher dialogs that answer from
// preset fields and note what they were asked, and gives the tests an empty BarState and private
// folders. A started script leaves a record of its path and working folder, which the test waits
// for. Where a test starts more than one program, it removes the record in between, so an old
// record cannot pass for a new start.
class ScriptedDialogs final : public LaunchDialogs {
public:
    bool askYesNo(std::string_view question) override {
        asked.emplace_back(question);
        return answerYes;
    }
    std::optional<std::filesystem::path> chooseProgram(const ProgramEntry& entry) override {
        chosenFor.emplace_back(entry.program);
        return choice;
    }
    bool answerYes = false;
    std::optional<std::filesystem::path> choice;
    std::vector<std::string> asked;
    std::vector<std::string> chosenFor;
};

// The order of the members matters: the folders are built from env.dir(), and the launcher is
// built from dialogs and log, so those have to be declared before it.
class LauncherTest : public ::testing::Test {
protected:
    test::PrivateEnvironment env;
    std::filesystem::path install = env.dir() / "suite";
    std::filesystem::path paint = env.dir() / "paint";
    std::filesystem::path barFolder = env.dir() / "bar folder";
    std::filesystem::path record = env.dir() / "record.txt";
    ScriptedDialogs dialogs;
    std::ostringstream log;
    Launcher launcher{dialogs, log};
    BarState state;

    void SetUp() override {
        std::filesystem::create_directories(install);
        std::filesystem::create_directories(paint);
        std::filesystem::create_directories(barFolder);
    }
};

TEST_F(LauncherTest, ButtonsStartTheirProgramsFromTheKnownFolders) {
    struct Case {
        ButtonId id;
        std::string program;
        bool inInstall;
        bool startsInItsFolder;
    };
    // Editor and Locbook must run in their own folder, while txhub, psp and anim keep the working
    // folder the bar has at the press.
    const Case cases[] = {
        {ButtonId::Editor, "Editor", true, true},      {ButtonId::SiteManager, "Locbook", true, true},
        {ButtonId::CommManager, "txhub", true, false}, {ButtonId::PaintShopPro, "psp", false, false},
        {ButtonId::Animation, "anim", false, false},
    };
    state.installPath = install.string();
    state.paintPath = paint.string();
    // The working folder is neither of the two program folders, so an inherited folder and a
    // program's own folder give different records.
    test::ScopedWorkingFolder cwd(barFolder);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        std::filesystem::remove(record);
        const auto folder = c.inInstall ? install : paint;
        const auto program = writeRecorder(folder, c.program, record);
        EXPECT_EQ(launcher.press(c.id, state), LaunchOutcome::Started);
        const auto seen = waitForRecord(record);
        ASSERT_TRUE(seen);
        EXPECT_EQ(seen->at("program"), program.string());
        EXPECT_EQ(seen->at("cwd"), (c.startsInItsFolder ? folder : barFolder).string());
        EXPECT_EQ(seen->count("arg"), 0u);
    }
    EXPECT_TRUE(dialogs.asked.empty());
    EXPECT_FALSE(state.pathsChanged);
    EXPECT_EQ(log.str(), "");
}

TEST_F(LauncherTest, MissingProgramInAKnownFolderIsLoggedNotAsked) {
    state.installPath = install.string();
    // The install folder exists but holds no Locbook. A folder that is already known leads to a
    // failed start and a log line, without a question.
    EXPECT_EQ(launcher.press(ButtonId::SiteManager, state), LaunchOutcome::StartFailed);
    EXPECT_NE(log.str().find((install / "Locbook").string()), std::string::npos) << log.str();
    EXPECT_EQ(log.str().back(), '\n');
    EXPECT_TRUE(dialogs.asked.empty());
    EXPECT_FALSE(state.pathsChanged);
}

TEST_F(LauncherTest, UnknownFolderAsksAndTheOperatorMayDeclineOrCancel) {
    const std::pair<ButtonId, std::string_view> questions[] = {
        {ButtonId::Editor, texts::kAskEditor},           {ButtonId::SiteManager, texts::kAskSiteManager},
        {ButtonId::CommManager, texts::kAskCommManager}, {ButtonId::PaintShopPro, texts::kAskPaintShopPro},
        {ButtonId::Animation, texts::kAskAnimation},
    };
    // The state is shared by the five buttons, so a refused or cancelled press must leave both
    // folders empty, or a later button would start from a folder instead of asking.
    for (const auto& [id, question] : questions) {
        SCOPED_TRACE(question);
        dialogs.asked.clear();
        dialogs.answerYes = false;
        EXPECT_EQ(launcher.press(id, state), LaunchOutcome::Declined);
        EXPECT_EQ(dialogs.asked, std::vector<std::string>{std::string(question)});
        dialogs.answerYes = true;
        dialogs.choice.reset();
        EXPECT_EQ(launcher.press(id, state), LaunchOutcome::Cancelled);
        // A choice that is present but holds an empty path counts as cancelled, just like no
        // choice at all.
        dialogs.choice = std::filesystem::path();
        EXPECT_EQ(launcher.press(id, state), LaunchOutcome::Cancelled);
    }
    EXPECT_TRUE(state.installPath.empty());
    EXPECT_TRUE(state.paintPath.empty());
    EXPECT_FALSE(state.pathsChanged);
}

TEST_F(LauncherTest, ChosenProgramFileGivesTheFolderAndStartsFromIt) {
    const auto program = writeRecorder(install, "Editor", record);
    dialogs.answerYes = true;
    dialogs.choice = program;
    EXPECT_EQ(launcher.press(ButtonId::Editor, state), LaunchOutcome::Started);
    // The kept folder is the parent of the chosen file, and pathsChanged marks it for the next
    // save.
    EXPECT_EQ(state.installPath, install.string());
    EXPECT_TRUE(state.pathsChanged);
    EXPECT_EQ(dialogs.chosenFor, std::vector<std::string>{"Editor"});
    const auto seen = waitForRecord(record);
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->at("cwd"), install.string());

    // The paint programs' choice keeps the paint folder.
    std::filesystem::remove(record);
    writeRecorder(paint, "anim", record);
    // The install folder is known by now, yet the paint button still needs a choice, because the
    // two folders are kept apart.
    dialogs.choice = paint / "anim";
    EXPECT_EQ(launcher.press(ButtonId::Animation, state), LaunchOutcome::Started);
    EXPECT_EQ(state.paintPath, paint.string());
    EXPECT_TRUE(waitForRecord(record));
}

TEST_F(LauncherTest, PaintProgramOnPathIsKeptAsTheBuiltInFolder) {
    const auto program = writeRecorder(env.bin(), "psp", record);
    EXPECT_EQ(launcher.press(ButtonId::PaintShopPro, state), LaunchOutcome::Started);
    // The state starts without a paint folder. The one where psp was found on PATH is kept and
    // marked as changed, with no question asked.
    EXPECT_EQ(state.paintPath, env.bin().string());
    EXPECT_TRUE(state.pathsChanged);
    EXPECT_TRUE(dialogs.asked.empty());
    const auto seen = waitForRecord(record);
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->at("program"), program.string());
}

TEST_F(LauncherTest, WithoutPaintProgramTheDesktopsImageEditorStartsAndNoFolderIsKept) {
    const auto gimp = writeRecorder(env.bin(), "gimp", record);
    // Neither psp nor anim is on the private PATH. The first press keeps no folder, so the second
    // has to find gimp again by the same search.
    for (ButtonId id : {ButtonId::PaintShopPro, ButtonId::Animation}) {
        std::filesystem::remove(record);
        EXPECT_EQ(launcher.press(id, state), LaunchOutcome::Started);
        const auto seen = waitForRecord(record);
        ASSERT_TRUE(seen);
        EXPECT_EQ(seen->at("program"), gimp.string());
    }
    EXPECT_TRUE(state.paintPath.empty());
    EXPECT_FALSE(state.pathsChanged);
    EXPECT_TRUE(dialogs.asked.empty());
    // The suite's own programs have no such fallback.
    EXPECT_EQ(launcher.press(ButtonId::Editor, state), LaunchOutcome::Declined);
}

}  // namespace
}  // namespace vexil::dunmorabar
