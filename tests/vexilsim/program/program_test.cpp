// The vexilsim program end to end: a real process on the offscreen
// platform, reached through its real message port in a runtime folder of
// the test's own, with its settings file in a temporary folder.
#include <chrono>
#include <csignal>
#include <thread>

#include <gtest/gtest.h>

#include "platform/message_port.h"
#include "platform/profile.h"
#include "tests/support/child_process.h"
#include "tests/support/programs.h"
#include "tests/vexilsim/sim_test_support.h"

namespace vexil::sim {
namespace {

using Program = test_support::ChildProcess;
using test::textPacket;

/// How long a started simulator may take to end.
constexpr std::chrono::seconds kEndLimit{30};

bool waitForClass(const std::string& name, std::chrono::milliseconds limit = std::chrono::seconds(30)) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!vexil::findClass(name)) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

class ProgramTest : public ::testing::Test {
protected:
    ProgramTest() { ::setenv("QT_QPA_PLATFORM", "offscreen", 1); }

    std::unique_ptr<Program> start(const std::vector<std::string>& args, const std::string& tag = "sim") {
        return std::make_unique<Program>(test_support::binDir() / "vexilsim", args, env.dir() / (tag + ".out"),
                                         env.dir() / (tag + ".err"));
    }

    test::PrivateEnvironment env;
    vexil::ProfileFile settings{env.settingsFile()};
};

TEST_F(ProgramTest, TakesTheThreeCodesThroughItsPortAndSavesOnSigterm) {
    // A saved display that the command line's title overrides.
    settings.writeString("Settings", "cmdInfo", "Saved,64,16,1,3FFF,3FF,77");
    settings.writeString("Settings", "Zoom", "2");
    auto sim = start({"-class", "SimUnderTest", "-title", "Demo", "-x", "160", "-y", "16"});
    ASSERT_TRUE(waitForClass("SimUnderTest")) << sim->stderrText();

    EXPECT_EQ(vexil::sendCopyData("SimUnderTest", 0, 586,
                                  textPacket('A', "\x1b"
                                                  "0b"
                                                  "HELLO")),
              1);
    EXPECT_EQ(vexil::sendCopyData("SimUnderTest", 0, 842, test::stringPacket('1', "WORLD")), 1);
    EXPECT_EQ(vexil::sendCopyData("SimUnderTest", 0, 4242, "x"), 0);  // not one of the codes
    EXPECT_EQ(vexil::sendCopyData("SimUnderTest", 0, 330, std::string("Test,96,16,1,3FFF,3FF,77") + '\0'), 1);
    EXPECT_EQ(vexil::sendShow("SimUnderTest"), 1);
    EXPECT_TRUE(sim->running());

    sim->signal(SIGTERM);
    EXPECT_EQ(sim->wait(kEndLimit), 0) << sim->stderrText();
    EXPECT_FALSE(vexil::findClass("SimUnderTest"));
    // The switched display and the zoom it kept; a position was written.
    EXPECT_EQ(settings.getString("Settings", "cmdInfo"), "Test,96,16,1,3FFF,3FF,77");
    EXPECT_EQ(settings.getString("Settings", "Zoom"), "2");
    EXPECT_TRUE(settings.hasKey("Settings", "left"));
    EXPECT_TRUE(settings.hasKey("Settings", "top"));
}

TEST_F(ProgramTest, CommandLineDisplayIsSavedWhenTheTitleIsGiven) {
    settings.writeString("Settings", "cmdInfo", "Saved,64,16,1,3FFF,3FF,77");
    auto sim = start({"-class", "SimTitle", "-title", "Demo", "-x", "160", "-y", "16"});
    ASSERT_TRUE(waitForClass("SimTitle")) << sim->stderrText();
    sim->signal(SIGINT);
    EXPECT_EQ(sim->wait(kEndLimit), 0) << sim->stderrText();
    EXPECT_EQ(settings.getString("Settings", "cmdInfo"), "Demo,160,16,3,3FFF,3FF,77");

    // Without a title the saved display wins over x.
    auto again = start({"-class", "SimTitle", "-x", "200"}, "again");
    ASSERT_TRUE(waitForClass("SimTitle")) << again->stderrText();
    again->signal(SIGTERM);
    EXPECT_EQ(again->wait(kEndLimit), 0);
    EXPECT_EQ(settings.getString("Settings", "cmdInfo"), "Demo,160,16,3,3FFF,3FF,77");
}

TEST_F(ProgramTest, ASecondStartWithTheSameClassShowsTheFirstAndExits) {
    // Without "-class" the simulator takes "VexilSimWnd", not the class that
    // senders look for: a copy started by hand takes no one's jobs.
    auto first = start({}, "first");
    ASSERT_TRUE(waitForClass("VexilSimWnd")) << first->stderrText();
    EXPECT_FALSE(vexil::findClass("NFWVexilSimWnd"));
    auto second = start({}, "second");
    EXPECT_EQ(second->wait(kEndLimit), 0) << second->stderrText();
    EXPECT_TRUE(first->running());

    // The senders' class is another window beside it.
    auto other = start({"-class", "NFWVexilSimWnd"}, "other");
    ASSERT_TRUE(waitForClass("NFWVexilSimWnd")) << other->stderrText();
    EXPECT_TRUE(other->running());
    auto again = start({"-class", "NFWVexilSimWnd"}, "again");
    EXPECT_EQ(again->wait(kEndLimit), 0) << again->stderrText();
    other->signal(SIGTERM);
    first->signal(SIGTERM);
    EXPECT_EQ(other->wait(kEndLimit), 0);
    EXPECT_EQ(first->wait(kEndLimit), 0);
}

TEST_F(ProgramTest, AClassNameThatCannotBeRegisteredEndsTheStart) {
    auto sim = start({"-class", "no/such"});
    EXPECT_EQ(sim->wait(kEndLimit), 1);
    EXPECT_NE(sim->stderrText().find("cannot register"), std::string::npos) << sim->stderrText();
}

}  // namespace
}  // namespace vexil::sim
