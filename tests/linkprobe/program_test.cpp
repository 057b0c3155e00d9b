// The linkprobe program as a real process: runs without a window against a
// loopback sink, a pseudo-terminal and a closed port, its exit codes, and
// the window on the offscreen platform ending on SIGTERM. Real time: the
// pass timer takes its 5 s between passes.
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <thread>

#include <gtest/gtest.h>

#include "probe_fixture.h"
#include "tests/support/child_process.h"
#include "tests/support/device_map.h"
#include "tests/support/files.h"
#include "tests/support/loopback_peer.h"

namespace vexil::probe {
namespace {

using namespace std::chrono_literals;
using test_support::ChildProcess;

// Each test gets a new fixture, and so its own directory for the program's output.
class ProgramTest : public ::testing::Test {
protected:
    std::unique_ptr<ChildProcess> start(const std::vector<std::string>& args) {
        const char* bin = std::getenv("VEXIL_BIN_DIR");
        const std::filesystem::path program = std::filesystem::path(bin ? bin : ".") / "linkprobe";
        // Both output files have fixed names, so a test that starts several programs must check
        // one program's text before starting the next.
        return std::make_unique<ChildProcess>(program, args, dir / "out.txt", dir / "err.txt");
    }
    test_support::TempDir dir{"linkprobe-test"};
};

TEST_F(ProgramTest, HeadlessTcpPrintsOneLinePerPassAndEndsAfterThePassesAskedFor) {
    test_support::LoopbackPeer sink(test_support::LoopbackPeer::Mode::Collect);
    // The sink exists before the program starts because its port number goes into the arguments.
    auto p = start({"--tcp", "127.0.0.1:" + std::to_string(sink.port()), "--broadcast", "--passes", "2"});
    ASSERT_EQ(p->wait(20s), 0) << p->stderrText();
    const std::string out = p->stdoutText();
    // The first pass has an empty number and the second has "1", so the second message is one byte
    // longer.
    const std::size_t first = test::broadcastBytes("").size(), second = test::broadcastBytes("1").size();
    // Searching back from position 0 makes this a prefix check; the elapsed time after it varies
    // and is left out.
    EXPECT_EQ(out.rfind("Broadcast #  Complete (" + std::to_string(first) + " bytes in ", 0), 0u) << out;
    EXPECT_NE(out.find("\nBroadcast # 1 Complete (" + std::to_string(second) + " bytes in "), std::string::npos) << out;
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 2);
    const auto ended = sink.waitEnded(1, 5s);
    ASSERT_EQ(ended.size(), 1u);
    // Both passes must arrive in order on the one connection that ended.
    EXPECT_TRUE(test::sameBytes(ended[0], test::broadcastBytes("") + test::broadcastBytes("1")));
}

TEST_F(ProgramTest, HeadlessSerialSendsEveryAddressAndStopsOnSigterm) {
    test_support::DeviceMap map;  // VEXIL_PORTS, inherited by the program
    test_support::PtyPair com2;
    // Index 1 is COM2, as the map counts ports from zero.
    map.map(1, com2.slavePath());
    // The far end must be reading before the program sends, or the line could fill up and hold the
    // pass.
    test::LineCollector far(com2);
    auto p = start({"--serial", "COM2", "--baud", "19200"});
    // No --passes is given, so the program would go on sending. Its first output line marks the
    // end of pass one, and the signal then falls in the 5 s before the next, which is why exactly
    // one pass is expected below.
    const auto until = std::chrono::steady_clock::now() + 10s;
    while (p->stdoutText().empty() && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(20ms);
    p->signal(SIGTERM);
    ASSERT_EQ(p->wait(10s), 0) << p->stderrText();
    EXPECT_EQ(p->stdoutText().rfind(
                  "Broadcast #  Complete (" + std::to_string(test::allAddressBytes("").size()) + " bytes in ", 0),
              0u)
        << p->stdoutText();
    EXPECT_TRUE(test::sameBytes(far.bytes(), test::allAddressBytes("")));
}

// Exit code 1 means the run itself failed; 2 means the command line was refused.
TEST_F(ProgramTest, HeadlessErrorsGoToStandardErrorWithExitCodeOne) {
    test_support::DeviceMap map;  // COM1 names a missing device
    auto serial = start({"--serial", "COM1"});
    EXPECT_EQ(serial->wait(10s), 1);
    EXPECT_EQ(serial->stderrText(),
              "linkprobe: Network Tester: COM1 (" + map.missing(0) + "): port hardware not present\n");

    // Nothing listens on this port, so the connection attempt fails.
    auto tcp = start({"--tcp", "127.0.0.1:" + std::to_string(test_support::unusedPort())});
    EXPECT_EQ(tcp->wait(20s), 1);
    EXPECT_EQ(tcp->stderrText(), "linkprobe: Socket Error: Error connecting to IP Address and/or Port\n");

    // COM99 is above the highest port, so the parser refuses it and the usage text is printed.
    auto usage = start({"--serial", "COM99"});
    EXPECT_EQ(usage->wait(10s), 2);
    EXPECT_NE(usage->stderrText().find("usage: linkprobe"), std::string::npos);
}

TEST_F(ProgramTest, TheWindowEndsOnSigterm) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // No arguments selects the window, and the child inherits the platform setting made above.
    auto p = start({});
    std::this_thread::sleep_for(500ms);
    // Still running after half a second shows that the later exit code 0 comes from the signal and
    // not from an early end.
    EXPECT_TRUE(p->running()) << p->stderrText();
    p->signal(SIGTERM);
    EXPECT_EQ(p->wait(10s), 0) << p->stderrText();
}

}  // namespace
}  // namespace vexil::probe
