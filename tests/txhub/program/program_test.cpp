// The txhub program end to end: real processes, real message ports in a
// runtime folder of the test's own, the window under the offscreen platform.
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <thread>

#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/message_port.h"
#include "tests/support/child_process.h"
#include "tests/txhub/port_receiver.h"
#include "tests/txhub/program/txhub_process.h"
#include "tests/txhub/txhub_fixtures.h"
#include "txhub/jobs/commands.h"

namespace vexil::txhub {
namespace {

using test::PortReceiver;
using test::TempDir;
using test::writeFile;

using namespace std::chrono_literals;

using test::Txhub;

bool waitForClass(const char* name, std::chrono::milliseconds limit = 15s) {
    return test::waitFor([name] { return findClass(name); }, limit);
}

class ProgramTest : public ::testing::Test {
protected:
    ProgramTest() {
        ::setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", config.path().c_str(), 1);
        ::setenv("TXHUB_ERRORBOX", "", 1);  // failed jobs start no notifier window here
        ::unsetenv("TXHUB_HOME");
        ::unsetenv("NOTIFY_SOCKET");                  // no service manager: SIGTERM is the close request of a window
        ::setenv("QT_QPA_PLATFORM", "offscreen", 0);  // the window runs without a display
        writeFile(home / "locbook.ini", "[Shop]\r\nPort=COM2\r\n");
        for (int job : {12, 13}) {
            writeFile(home / std::to_string(job) / "config.tbl", "cfg");
            writeFile(home / std::to_string(job) / "m.ezt", "msg");
        }
        writeFile(home / "5" / "a.ezt", "SIMTEXT");
        writeFile(home / "5" / "b.ezg", "GRAPHIC");
        writeFile(home / "5" / "run.seq", "seq");
    }
    std::vector<std::string> withHome(std::vector<std::string> args) {
        args.insert(args.begin(), {"--home", home.path().string()});
        return args;
    }
    std::filesystem::path errFile(const std::string& name) { return logs / name; }

    TempDir runtime;
    TempDir config;
    TempDir home;
    TempDir logs;
};

// The Site Manager's submission, as the words of a command line.
const std::vector<std::string> kJob13 = {"13", "\"Main", "St\"", "\"Shop\"", "\"5551234\"", "1", "0", "0", "0"};

// Job 13 with a send window that opens only two hours from now: it stays queued.
std::vector<std::string> waitingJob13() {
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    std::vector<std::string> words = kJob13;
    words[6] = std::to_string((tm.tm_hour + 2) % 24);
    words[7] = std::to_string((tm.tm_hour + 3) % 24);
    return words;
}

TEST_F(ProgramTest, ASecondStartHandsItsSubmissionToTheFirstCopy) {
    Txhub first(withHome({"--headless"}), errFile("first"));
    ASSERT_TRUE(waitForClass(kMainClassName)) << first.stderrText();

    Txhub second(withHome(waitingJob13()), errFile("second"));
    EXPECT_EQ(second.wait(), 0) << second.stderrText();

    // A start without a submission sends nothing and leaves quietly (one
    // with a window would show the service window beside this copy).
    Txhub third(withHome({"--headless"}), errFile("third"));
    EXPECT_EQ(third.wait(), 0);
    EXPECT_EQ(third.stderrText(), "");

    // SIGINT is a close request (SIGTERM stops a copy without a window, as a
    // service). Only the handed-over job can be in the job list: the removal
    // question proves it was queued, and without a window it gets "No", so
    // the program keeps running with its job.
    first.signal(SIGINT);
    EXPECT_TRUE(first.waitForStderr("Remove Jobs: Are you sure you want to remove the selected jobs from the job list, "
                                    "including the current Active Job? -- answered No"))
        << first.stderrText();
    // Still serving its port after the close request: the show request is
    // answered by the loop that handled the close.
    EXPECT_EQ(sendShow(kMainClassName), 1);
    EXPECT_TRUE(first.running());
    EXPECT_TRUE(std::filesystem::exists(home / "13" / "config.tbl"));
}

// With --remove-on-close a close request removes jobs that only wait for
// their send window; no run is left to end, so the program exits at once.
TEST_F(ProgramTest, RemoveOnCloseExitsOnceWaitingJobsAreRemoved) {
    Txhub hub(withHome({"--headless", "--remove-on-close"}), errFile("hub"));
    ASSERT_TRUE(waitForClass(kMainClassName)) << hub.stderrText();
    std::string text;
    for (const std::string& word : waitingJob13()) text += (text.empty() ? "" : " ") + word;
    ASSERT_EQ(sendCopyData(kMainClassName, 1, 0, text), 1) << "queued before the reply";
    // The posted run finds nothing due and ends before the loop serves the
    // next request: once the show request is answered, the job only waits.
    // (A SIGTERM during that run would exit through the run's end instead.)
    ASSERT_EQ(sendShow(kMainClassName), 1);
    hub.signal(SIGTERM);
    EXPECT_EQ(hub.wait(10s), 0) << hub.stderrText();
    EXPECT_NE(hub.stderrText().find("answered Yes"), std::string::npos) << hub.stderrText();
    EXPECT_FALSE(std::filesystem::exists(home / "13"));
}

TEST_F(ProgramTest, ASimulatorJobReachesTheSimulatorAndItsFolderGoes) {
    PortReceiver simulator(kSimulatorClassName);
    ASSERT_TRUE(simulator.registered());
    Txhub hub(withHome({"--headless", "--exit-when-idle", "--", "5", "\"Sim\"", "\"VexilSimulator\"", "\"\"", "0", "0",
                        "0", "0"}),
              errFile("hub"));
    EXPECT_EQ(hub.wait(), 0) << hub.stderrText();
    const auto messages = simulator.messages();
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages[0].kind, MessageKind::CopyData);
    EXPECT_EQ(messages[0].dwData, 586u);
    EXPECT_EQ(messages[0].data, "SIMTEXTGRAPHIC");
    EXPECT_FALSE(std::filesystem::exists(home / "5"));
}

TEST_F(ProgramTest, ASecondStartThatIsNotTakenFails) {
    PortReceiver refusing(kMainClassName, 0);
    ASSERT_TRUE(refusing.registered());
    Txhub second(withHome(kJob13), errFile("second"));
    EXPECT_EQ(second.wait(), 1);
    EXPECT_NE(second.stderrText().find("did not take the submission"), std::string::npos);
    // The home question first (a receiver that answers it 0 is asked no
    // further), then the submission.
    ASSERT_EQ(refusing.messages().size(), 2u);
    EXPECT_EQ(refusing.messages()[0].wParam, 2u);
    EXPECT_EQ(refusing.messages()[1].wParam, 1u);
    EXPECT_EQ(refusing.messages()[1].data, "13 \"Main St\" \"Shop\" \"5551234\" 1 0 0 0");

    Txhub tooLong(withHome({std::string(1024, '1')}), errFile("long"));
    EXPECT_EQ(tooLong.wait(), 1);
    EXPECT_NE(tooLong.stderrText().find("at most 1023"), std::string::npos);
    EXPECT_EQ(refusing.messages().size(), 2u) << "nothing is sent";
}

TEST_F(ProgramTest, TheWindowTakesHandOversAndClosesWhenEmpty) {
    PortReceiver simulator(kSimulatorClassName);
    Txhub hub(withHome({}), errFile("window"));
    ASSERT_TRUE(waitForClass(kMainClassName)) << hub.stderrText();
    EXPECT_EQ(sendCopyData(kMainClassName, 1, 0, "5 \"Sim\" \"VexilSimulator\" \"\" 0 0 0 0"), 1);
    // The hand-over runs after the reply.
    for (int i = 0; i < 500 && simulator.messages().empty(); ++i) std::this_thread::sleep_for(20ms);
    ASSERT_FALSE(simulator.messages().empty());
    EXPECT_EQ(simulator.messages()[0].data, "SIMTEXTGRAPHIC");
    EXPECT_EQ(sendShow(kMainClassName), 1);
    hub.signal(SIGTERM);
    EXPECT_EQ(hub.wait(), 0) << hub.stderrText();
    EXPECT_FALSE(findClass(kMainClassName)) << "the class is gone with the program";
}

TEST_F(ProgramTest, OptionsHelpVersionAndErrors) {
    struct Case {
        std::vector<std::string> args;
        int status;
    };
    const Case cases[] = {
        {{"--help"}, 0},
        {{"--version"}, 0},
        {{"--bogus"}, 2},
        {{"--home"}, 2},
    };
    for (const Case& c : cases) {
        Txhub run(c.args, errFile("options"));
        EXPECT_EQ(run.wait(), c.status) << c.args[0];
    }
}

}  // namespace
}  // namespace vexil::txhub
