// txhub --headless over networks: a TCP sign on 127.0.0.1, the same sign on
// a pty behind ser2net (as sites behind a terminal server are reached), and a
// printer port whose queue is on a private cupsd.
#include <fstream>
#include <regex>
#include <set>

#include <sys/stat.h>

#include <gmock/gmock.h>

#include "e2e_fixture.h"
#include "tests/support/loopback_peer.h"
#include "tests/support/private_cupsd.h"
#include "tests/support/scoped_env.h"

namespace vexil::txhub::e2e {
namespace {

using test_peers::FakeSign;
using test_peers::PeerThread;
using ::testing::HasSubstr;

// Sends whole jobs through the headless program over TCP and through a print queue, then compares
// what the far end received with the exit status, the daily log and the job folder. A test writes
// the site entry and the job files, starts the program on that home folder and waits for its exit
// before judging the delivery. The direct sign and the one behind ser2net share tcpSite() and
// expectDelivered(), so both must see the same packet sequence.
constexpr const char* kSer2netPath = "/usr/sbin/ser2net";

/// ser2net started with a configuration of its own: a raw TCP port on
/// 127.0.0.1 (port 0: the system picks it) in front of `device`. Stopped by
/// its pid.
class Ser2net {
public:
    // Returns once the server listens or after 15 s. In the second case port() is still 0, so a
    // caller must check it first.
    Ser2net(const std::filesystem::path& folder, const std::string& device) {
        const auto config = folder / "ser2net.yaml";
        writeFile(config, "connection: &sign\n"
                          "  accepter: tcp,127.0.0.1,0\n"
                          "  connector: serialdev," +
                              device + ",9600n81,local\n");
        // -n keeps ser2net in the foreground. If it detached, listeningPort() and the destructor
        // would hold the pid of a process that has already gone.
        process_ = std::make_unique<Process>(std::vector<std::string>{kSer2netPath, "-n", "-u", "-c", config.string(),
                                                                      "-P", (folder / "ser2net.pid").string()},
                                             folder / "ser2net.out", folder / "ser2net.err");
        const auto end = std::chrono::steady_clock::now() + 15s;
        while (port_ == 0 && std::chrono::steady_clock::now() < end) {
            port_ = listeningPort(process_->pid());
            if (port_ == 0) std::this_thread::sleep_for(20ms);
        }
    }
    ~Ser2net() {
        process_->signal(SIGTERM);
        if (process_->wait(10s) < 0) process_->signal(SIGKILL);
    }
    std::uint16_t port() const { return port_; }
    std::string output() const { return process_->err() + process_->out(); }

private:
    // The port the process listens on: its sockets' inodes looked up in
    // the kernel's table of TCP sockets.
    static std::uint16_t listeningPort(pid_t pid) {
        std::set<std::string> inodes;
        std::error_code ec;
        const std::filesystem::path fds = "/proc/" + std::to_string(pid) + "/fd";
        // With `ec`, a folder that cannot be opened gives an empty range instead of an exception;
        // the result is then 0 and the constructor's loop tries again.
        for (const auto& e : std::filesystem::directory_iterator(fds, ec)) {
            const std::string target = std::filesystem::read_symlink(e.path(), ec).string();
            // A socket descriptor is a link with a target such as socket:[48213]. The number is
            // the inode, which the TCP table prints in decimal too, so both can be compared as
            // text.
            static const std::regex socket(R"(socket:\[(\d+)\])");
            std::smatch m;
            if (std::regex_match(target, m, socket)) inodes.insert(m[1]);
        }
        std::ifstream table("/proc/net/tcp");
        std::string line;
        std::getline(table, line);
        while (std::getline(table, line)) {
            // The two queue sizes share one word, as do the timer's two values, which makes the
            // inode the tenth word of a row.
            std::istringstream fields(line);
            std::string slot, local, remote, state, queues, timer, retrans, uid, timeout, inode;
            fields >> slot >> local >> remote >> state >> queues >> timer >> retrans >> uid >> timeout >> inode;
            // State 0A is LISTEN. The local address is hexadecimal: 0100007F:1F90 gives 1F90, port
            // 8080. The inode check keeps out listeners of other processes.
            if (state == "0A" && inodes.count(inode))
                return static_cast<std::uint16_t>(std::stoul(local.substr(local.find(':') + 1), nullptr, 16));
        }
        return 0;
    }
    std::unique_ptr<Process> process_;
    std::uint16_t port_ = 0;
};

class NetworkE2e : public E2eTest {
protected:
    // The packets are 13 and 14 bytes long: 7 before the text, 5 or 6 of text and the end byte.
    // expectDelivered() looks for these sizes in the log.
    void tcpSite(std::uint16_t port) {
        site("[Net]\r\nTCPIP=1\r\nIPPort=" + std::to_string(port) + "\r\n");
        jobFile(51, "a.ezt", textPacket("01", "FIRST"));
        jobFile(51, "b.ezt", textPacket("01", "SECOND"));
    }
    // The job reached the sign whole, checked and clocked, over one connection.
    void expectDelivered(const FakeSign& sign, const Process& hub) {
        // Two files at three packets each plus one clock packet make seven. A failed ASSERT leaves
        // only this helper, not the test that called it.
        ASSERT_GE(sign.waitPackets(7, 10s), 7u) << hub.err();
        std::vector<std::string> kinds;
        for (const auto& p : sign.packets()) {
            kinds.push_back(p.isClearErrors() ? "clear" : p.isReadStatus() ? "status" : p.isClock() ? "clock" : "file");
            EXPECT_EQ(p.zerosBefore, 0u);
        }
        EXPECT_THAT(kinds, ::testing::ElementsAre("clear", "file", "status", "clear", "file", "status", "clock"));
        EXPECT_THAT(log(), HasSubstr("a.ezt\t13\tOK\r\nb.ezt\t14\tOK\r\n"));
        EXPECT_FALSE(std::filesystem::exists(folder(51)));
        EXPECT_EQ(resubmit(), "");
    }
};

TEST_F(NetworkE2e, ATcpSignGetsTheJobOverOneConnection) {
    FakeSign sign(FakeSign::Transport::Tcp);
    PeerThread peers;
    peers.attach(sign);
    tcpSite(sign.port());
    auto hub = start("51 \"Harbour\" \"Net\" \"127.0.0.1\" 1 0 0 0");
    ASSERT_EQ(hub->wait(), 0) << hub->err();
    expectDelivered(sign, *hub);
    EXPECT_EQ(sign.connections(), 1u);
    // The sign is served on the peer thread, so it is detached there too, while that thread still
    // runs.
    peers.call([&] { sign.detach(); });
}

TEST_F(NetworkE2e, ARefusedJobUnderTheJournalIsAnErrorLineWithItsCauseAndTheExitIsNonZero) {
    std::uint16_t port = test_support::unusedPort();
    tcpSite(port);
    // Standard error is the journal's stream when JOURNAL_STREAM names it;
    // standard output is not.
    const auto errFile = tools_ / "err1";
    // The file must exist before the start, because its inode goes into JOURNAL_STREAM. The name
    // must be the one start() gives to its first run, "err1"; an earlier start() in this test
    // would break the match.
    writeFile(errFile, "");
    struct stat st {};
    ASSERT_EQ(::stat(errFile.c_str(), &st), 0);
    test_support::ScopedEnv journal;
    journal.set("JOURNAL_STREAM", std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino));
    auto hub = start("51 \"Harbour\" \"Net\" \"127.0.0.1\" 1 0 0 0");
    EXPECT_EQ(hub->wait(), 1) << hub->err();

    const std::string peer = "127.0.0.1:" + std::to_string(port);
    // 111 is Linux's ECONNREFUSED, and <3> is the journal's prefix for priority "error". Comparing
    // the whole text also proves that no progress line reached this stream.
    EXPECT_EQ(hub->err(), "<3>txhub: error: job 51, a.ezt: Socket Error: 111; Cause: connection refused by " + peer +
                              "\n"
                              "<3>txhub: error: job 51, b.ezt: Socket Error: 111; Cause: connection refused by " +
                              peer +
                              "\n"
                              "<3>txhub: error: Job 51 to Harbour could not be sent; see the Error Log (Alt+E).\n");
    EXPECT_EQ(hub->out().rfind("File: a.ezt (job 51)\n", 0), 0u) << "progress, on a stream the journal does not read";
    EXPECT_THAT(log(), HasSubstr("a.ezt\t13\tSocket Error: 111\r\n\t\tCause: connection refused by " + peer + "\r\n"));
    EXPECT_TRUE(std::filesystem::exists(folder(51) / "a.ezt"));
}

TEST_F(NetworkE2e, TheSameSignBehindSer2netGetsTheJob) {
    if (!std::filesystem::exists(kSer2netPath)) GTEST_SKIP() << "ser2net is not installed";
    FakeSign sign(FakeSign::Transport::Pty);
    PeerThread peers;
    peers.attach(sign);
    // Declared after the sign and its thread, so the server is stopped before the pty behind it
    // goes away.
    Ser2net server(tools_.path(), sign.slavePath());
    ASSERT_NE(server.port(), 0) << server.output();
    tcpSite(server.port());
    auto hub = start("51 \"Harbour\" \"Net\" \"127.0.0.1\" 1 0 0 0");
    ASSERT_EQ(hub->wait(), 0) << hub->err();
    expectDelivered(sign, *hub);
    peers.call([&] { sign.detach(); });
}

TEST_F(NetworkE2e, APrinterSiteSendsEachBlockAsARawJobOfItsQueue) {
    if (!test_support::PrivateCupsd::installed()) GTEST_SKIP() << "cupsd is not installed";
    test_support::PrivateCupsd cupsd;
    std::string error;
    ASSERT_TRUE(cupsd.start(&error)) << error;
    test_support::LoopbackPeer sink(test_support::LoopbackPeer::Mode::Collect);
    ASSERT_TRUE(cupsd.addRawQueue("vexilq", "socket://127.0.0.1:" + std::to_string(sink.port()), &error)) << error;
    ports_.map("LPT1", "cups:vexilq");
    ::setenv("CUPS_SERVER", cupsd.socketPath().c_str(), 1);
    site("[Print]\r\nPort=LPT1\r\n");
    // 5008 bytes with the framing, so the file splits into blocks of 4096 and 912 bytes.
    std::string data = textPacket("01", std::string(5000, 'p'));
    jobFile(61, "m.ezt", data);
    auto hub = start("61 \"Depot\" \"Print\" \"\" 0 0 0 0");
    ASSERT_EQ(hub->wait(90s), 0) << hub->err();

    // Two blocks of the file, then the clock packet: three jobs.
    const auto jobs = sink.waitEnded(3, 60s);
    ASSERT_EQ(jobs.size(), 3u);
    EXPECT_EQ(jobs[0] + jobs[1], data);
    EXPECT_EQ(jobs[0].size(), 4096u);
    // The literal is split because \x02E would be read as a single hexadecimal escape.
    EXPECT_EQ(jobs[2].substr(0, 7), "\x01Z01\x02"
                                    "E'");
    EXPECT_THAT(log(), HasSubstr("m.ezt\t" + std::to_string(data.size()) + "\tOK\r\n"));
    EXPECT_FALSE(std::filesystem::exists(folder(61)));
}

}  // namespace
}  // namespace vexil::txhub::e2e
