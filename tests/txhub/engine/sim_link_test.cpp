/*
 * Checks how a job folder becomes one message to the simulator and what happens to the folder
 * afterwards. Most tests call sendToSimulator on a folder filled by the fixture and then look at
 * the message, the folder or both. The simulator is played by a PortReceiver in this process, by a
 * finder that returns no program, or by a separate program that writes what it receives to a file.
 * The folder is deleted after a hand-over and also when no simulator can be found, but kept when
 * the payload is too large.
 */
#include "txhub/engine/sim_link.h"

#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/poll_loop.h"
#include "tests/txhub/port_receiver.h"
#include "tests/txhub/txhub_fixtures.h"
#include "txhub/jobs/commands.h"

namespace vexil::txhub {
namespace {

using test::PortReceiver;
using test::readFile;
using test::TempDir;
using test::writeFile;

// The files are written out of name order, b before a and 2 before 1, so a payload in the right
// order shows that SimLink sorts them. The .tbl and .bp files must stay out of it.
class SimLinkTest : public ::testing::Test {
protected:
    SimLinkTest() {
        // Message ports of this test live in a folder of its own.
        ::setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);
        writeFile(job / "b.ezt", "TEXT-B");
        writeFile(job / "a.ezt", "TEXT-A");
        writeFile(job / "2.ezg", "G2");
        writeFile(job / "1.ezg", std::string("G1\0\x01", 4));
        writeFile(job / "config.tbl", "cfg");
        writeFile(job / "receipt.bp", "r");
    }
    TempDir runtime;
    TempDir home;
    // Built from home, so it must be declared after it.
    std::filesystem::path job = home / "5";
    PollLoop loop;
};

TEST_F(SimLinkTest, PayloadIsTheFirstTextFileThenEveryGraphicsFile) {
    // The length is given because the data holds a zero byte: 6 bytes of TEXT-A, 4 of the first
    // graphics file and 2 of the second make 12.
    EXPECT_EQ(SimLink::buildPayload(job), std::string("TEXT-AG1\0\x01G2", 12));
    EXPECT_EQ(SimLink::buildPayload(home / "none"), "");
}

TEST_F(SimLinkTest, ARunningSimulatorGetsThePayloadWithCode586) {
    PortReceiver simulator(kSimulatorClassName);
    ASSERT_TRUE(simulator.registered());
    bool searched = false;
    SimLink link(loop, 77, [&] {
        searched = true;
        return std::optional<std::filesystem::path>();
    });
    link.sendToSimulator(job);
    EXPECT_FALSE(searched) << "a running simulator is not started again";
    EXPECT_FALSE(std::filesystem::exists(job)) << "the job's files and folder are deleted";
    const auto messages = simulator.messages();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].kind, MessageKind::CopyData);
    EXPECT_EQ(messages[0].dwData, 586u);
    EXPECT_EQ(messages[0].wParam, 77u);
    EXPECT_EQ(messages[0].data, std::string("TEXT-AG1\0\x01G2", 12));
    EXPECT_EQ(messages[1].kind, MessageKind::Show);
}

TEST_F(SimLinkTest, AJobWithoutMessageFilesSendsAnEmptyPayload) {
    TempDir other;
    writeFile(other / "9" / "config.tbl", "x");
    PortReceiver simulator(kSimulatorClassName);
    SimLink link(loop, 0);
    link.sendToSimulator(other / "9");
    const auto messages = simulator.messages();
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages[0].data, "");
    EXPECT_FALSE(std::filesystem::exists(other / "9"));
}

// The file is 2 GiB against a limit of 67108864 bytes, which is 64 MiB. Nothing is sent, the
// handler is called once and the folder stays.
TEST_F(SimLinkTest, AJobTooLargeForOneMessageIsKeptAndReported) {
    // Sparse: its size costs no disk and is never read.
    std::filesystem::resize_file(job / "1.ezg", std::uintmax_t{2} * 1024 * 1024 * 1024);
    PortReceiver simulator(kSimulatorClassName);
    std::vector<std::string> reasons;
    SimLink link(loop, 0);
    link.setFailureHandler([&](const std::filesystem::path& folder, const std::string& reason) {
        EXPECT_EQ(folder, job);
        reasons.push_back(reason);
    });
    link.sendToSimulator(job);
    ASSERT_EQ(reasons.size(), 1u);
    EXPECT_NE(reasons[0].find("more than the 67108864 bytes"), std::string::npos) << reasons[0];
    EXPECT_TRUE(std::filesystem::exists(job / "a.ezt"));
    EXPECT_TRUE(std::filesystem::exists(job / "1.ezg"));
    EXPECT_TRUE(simulator.messages().empty());
}

TEST_F(SimLinkTest, AMissingSimulatorProgramDropsThePayloadSilently) {
    SimLink link(loop, 0, [] { return std::optional<std::filesystem::path>(); });
    link.sendToSimulator(job);
    EXPECT_FALSE(std::filesystem::exists(job));
}

TEST_F(SimLinkTest, ASimulatorThatIsNotRunningIsStartedAndWaitedFor) {
    const char* bin = std::getenv("VEXIL_BIN_DIR");
    // Must be fatal: a path cannot be built from a null pointer.
    ASSERT_NE(bin, nullptr);
    const std::filesystem::path program = std::filesystem::path(bin) / "txhub_fake_simulator";
    ASSERT_TRUE(std::filesystem::exists(program));
    const auto out = runtime / "received";
    ::setenv("FAKE_SIMULATOR_OUT", out.c_str(), 1);
    SimLink link(loop, 0, [&] { return std::optional<std::filesystem::path>(program); });
    link.sendToSimulator(job);
    // Looked for right after the call, with no wait here, so sendToSimulator must not return
    // before the payload has been taken.
    ASSERT_TRUE(std::filesystem::exists(out));
    // The first line has 18 bytes with its newline and the payload 12, which makes 30.
    EXPECT_EQ(readFile(out), std::string("code=586 wParam=0\nTEXT-AG1\0\x01G2", 30));
}

}  // namespace
}  // namespace vexil::txhub
