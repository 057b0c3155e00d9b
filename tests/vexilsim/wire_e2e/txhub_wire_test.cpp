// The Communications Manager's full transmission run (clear errors, blocks,
// error check, clock) into the simulator over TCP/IP and over a
// pseudo-terminal named in the device map.
#include <cstdlib>
#include <ctime>

#include <gmock/gmock.h>

#include "signproto/packet_writer.h"
#include "tests/support/device_map.h"
#include "tests/support/ipv6_only_name.h"
#include "wire_e2e_fixture.h"

namespace vexil::sim::wire_e2e {
namespace {

using ::testing::HasSubstr;

std::string configFile() {
    const std::string command = "E$AAU0100E010";
    return "_01Z00_02" + command + "_03" + signproto::checksumText(signproto::checksum(command)) + "_04";
}
const std::string kSequence = "_01Z00_02E.SA_04";
const std::string kMessage = "_01Z00_02AA_1B0b_1C1WIRE_0D_1C2TEST_04";

class TxhubWire : public WireE2e {
protected:
    void threeFileJob(int job) {
        jobFile(job, "config.tbl", configFile());
        jobFile(job, "run.seq", kSequence);
        jobFile(job, "message.ezt", kMessage);
    }
    void expectDelivered(int job, const test_support::RunResult& run) {
        ASSERT_EQ(run.status, 0) << run.err;
        const std::string text = log();
        EXPECT_THAT(text, HasSubstr("config.tbl\t" + std::to_string(configFile().size()) + "\tOK\r\n")) << text;
        EXPECT_THAT(text, HasSubstr("run.seq\t" + std::to_string(kSequence.size()) + "\tOK\r\n"));
        EXPECT_THAT(text, HasSubstr("message.ezt\t" + std::to_string(kMessage.size()) + "\tOK\r\n"));
        EXPECT_THAT(text, HasSubstr("Job Ended:\t"));
        EXPECT_FALSE(std::filesystem::exists(jobFolder(job))) << "the job went through whole";
    }
};

TEST_F(TxhubWire, AJobOverTcpIsCheckedOkAndTheSignShowsItsFirstPage) {
    HeadlessSim sim(dir_, {"--listen", "127.0.0.1:0"});
    ASSERT_TRUE(sim.ready()) << sim.output();
    ASSERT_NE(sim.port(), 0) << sim.output();
    site("[Net]\r\nTCPIP=1\r\nIPPort=" + std::to_string(sim.port()) + "\r\n");
    threeFileJob(71);
    expectDelivered(71, txhub("71 \"Harbour\" \"Net\" \"127.0.0.1\" 1 0 0 0"));
    const std::string want = rendered({kMessage});
    EXPECT_EQ(sim.showsEventually(want), want);
}

// The site's address is IPv6 loopback, and the simulator listens there
// only: no IPv4 road leads to it.
TEST_F(TxhubWire, AnIPv6LoopbackSiteGetsItsJob) {
    HeadlessSim sim(dir_, {"--listen", "[::1]:0"});
    ASSERT_TRUE(sim.ready()) << sim.output();
    ASSERT_NE(sim.port(), 0) << sim.output();
    site("[Net]\r\nTCPIP=1\r\nIPPort=" + std::to_string(sim.port()) + "\r\n");
    threeFileJob(74);
    expectDelivered(74, txhub("74 \"Harbour\" \"Net\" \"::1\" 1 0 0 0"));
    const std::string want = rendered({kMessage});
    EXPECT_EQ(sim.showsEventually(want), want);
}

// The site is named by a host name that resolves to ::1 only: the look-up
// finds no IPv4 address and takes the IPv6 one.
TEST_F(TxhubWire, ASiteNamedByAHostWithOnlyAnIPv6AddressGetsItsJob) {
    const test_support::Ipv6OnlyName name;
    if (!name.ready()) GTEST_SKIP() << name.whyNot();
    HeadlessSim sim(dir_, {"--listen", "[::1]:0"});
    ASSERT_TRUE(sim.ready()) << sim.output();
    ASSERT_NE(sim.port(), 0) << sim.output();
    site("[Net]\r\nTCPIP=1\r\nIPPort=" + std::to_string(sim.port()) + "\r\n");
    threeFileJob(75);
    expectDelivered(75, txhub("75 \"Harbour\" \"Net\" \"" + std::string(name.kName) + "\" 1 0 0 0"));
    const std::string want = rendered({kMessage});
    EXPECT_EQ(sim.showsEventually(want), want);
}

/// The live process other than the simulator that holds the shared lock
/// file of `device` (/run/lock/LCK..pts_N), or 0. Programs in another
/// pseudo-terminal namespace of the machine share that folder and may hold
/// a lock of the same name for a device of their own.
int foreignLockHolder(const std::string& device, int simulator) {
    std::string name = device.substr(device.rfind("/dev/") == 0 ? 5 : 0);
    for (char& ch : name)
        if (ch == '/') ch = '_';
    const auto text = readFile("/run/lock/LCK.." + name);
    if (!text) return 0;
    const int pid = std::atoi(text->c_str());
    return (pid > 0 && pid != simulator && std::filesystem::exists("/proc/" + std::to_string(pid))) ? pid : 0;
}

TEST_F(TxhubWire, AJobOverAPseudoTerminalInTheDeviceMapIsCheckedOk) {
    const auto link = dir_ / "com3";
    HeadlessSim sim(dir_, {"--pty", link.string()});
    ASSERT_TRUE(sim.ready()) << sim.output();
    ASSERT_TRUE(std::filesystem::is_symlink(link)) << sim.output();
    test_support::DeviceMap ports;
    ports.map("COM3", link.string());
    site("[Shop]\r\nPort=COM3\r\nBaud Rate=9600\r\nData Format=8N1\r\n");
    threeFileJob(72);
    const auto run = txhub("72 \"Main St\" \"Shop\" \"5551234\" 1 0 0 0");
    const std::string device = std::filesystem::read_symlink(link).string();
    if (run.err.find("Unable to open port") != std::string::npos)
        if (const int holder = foreignLockHolder(device, sim.process().pid()))
            GTEST_SKIP() << "process " << holder << " holds the lock file of " << device
                         << " for a device of another pseudo-terminal namespace";
    expectDelivered(72, run);
    const std::string want = rendered({kMessage});
    EXPECT_EQ(sim.showsEventually(want), want);
}

TEST_F(TxhubWire, ABadChecksumIsTheErrorTheCheckReports) {
    HeadlessSim sim(dir_, {"--listen", "127.0.0.1:0"});
    ASSERT_TRUE(sim.ready()) << sim.output();
    site("[Net]\r\nTCPIP=1\r\nIPPort=" + std::to_string(sim.port()) + "\r\n");
    const std::string good = "_01Z00_02AAGOOD_04";
    const std::string damaged = "_01Z00_02ABDAMAGED_030000_02E4_04";
    jobFile(73, "a.ezt", good);
    jobFile(73, "b.ezt", damaged);
    const auto run = txhub("73 \"Harbour\" \"Net\" \"127.0.0.1\" 1 0 0 0");
    ASSERT_EQ(run.status, 1) << run.err << "a job of the run failed";
    const std::string text = log();
    EXPECT_THAT(text, HasSubstr("a.ezt\t" + std::to_string(good.size()) + "\tOK\r\n")) << text;
    EXPECT_THAT(text, HasSubstr("b.ezt\t" + std::to_string(damaged.size()) + "\t00:Serial checksum error.  \r\n"));
    EXPECT_TRUE(std::filesystem::exists(jobFolder(73) / "b.ezt")) << "the damaged file stays for resubmission";
}

/// Local time in vexilsim-render's --time form.
std::string timeText(std::time_t t) {
    std::tm tm{};
    localtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &tm);
    return buf;
}

TEST_F(TxhubWire, SetTimeMovesTheSimulatedClockThatTheTimeInsertionShows) {
    HeadlessSim sim(dir_, {"--listen", "127.0.0.1:0"});
    ASSERT_TRUE(sim.ready()) << sim.output();
    site("[Net]\r\nTCPIP=1\r\nIPPort=" + std::to_string(sim.port()) + "\r\n");
    const std::string clockText = "_01Z00_02AA_1B0b_1C1_13_04";
    jobFile(74, "clock.ezt", clockText);
    // The last field: the sign's clock runs 5 hours ahead of this machine.
    const std::time_t sent = std::time(nullptr) + 5 * 3600;
    ASSERT_EQ(txhub("74 \"Harbour\" \"Net\" \"127.0.0.1\" 0 0 0 5").status, 0);
    // The minute may turn between the setting and the look.
    const std::string atSent = rendered({clockText}, {"--time", timeText(sent)});
    const std::string aMinuteOn = rendered({clockText}, {"--time", timeText(sent + 60)});
    const std::string machine = rendered({clockText}, {"--time", timeText(sent - 5 * 3600)});
    ASSERT_NE(atSent, machine) << "five hours on, the time reads otherwise";
    std::string shown;
    waitFor([&] { return (shown = sim.shows()) == atSent || shown == aMinuteOn; }, 15s);
    EXPECT_TRUE(shown == atSent || shown == aMinuteOn) << shown << "\nwanted\n" << atSent;
}

}  // namespace
}  // namespace vexil::sim::wire_e2e
