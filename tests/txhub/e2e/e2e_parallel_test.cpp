// The real `txhub --headless --parallel-links 4` with eight jobs over four
// links (fake signs on two ptys and two loopback sockets, on a peer thread),
// two of whose signs never answer: the answering links deliver their jobs in
// queue order, each job's log block whole, while the silent ones wait; a
// kill -9 then leaves every unfinished job to the queue's journal, and the
// next start sends them all. Real processes, real time, generous limits.
#include <gmock/gmock.h>

#include "e2e_fixture.h"

namespace vexil::txhub::e2e {
namespace {

using test_peers::FakeSign;
using test_peers::PeerThread;
using ::testing::HasSubstr;

class ParallelE2e : public E2eTest {
protected:
    ParallelE2e()
        : com2_(FakeSign::Transport::Pty),
          com3_(FakeSign::Transport::Pty),
          netA_(FakeSign::Transport::Tcp),
          netB_(FakeSign::Transport::Tcp) {
        ports_.map("COM2", com2_.slavePath());
        ports_.map("COM3", com3_.slavePath());
        for (FakeSign* s : {&com2_, &com3_, &netA_, &netB_}) peers_.attach(*s);
        site("[Com2]\r\nPort=COM2\r\nBaud Rate=19200\r\nData Format=8N1\r\n"
             "[Com3]\r\nPort=COM3\r\nBaud Rate=19200\r\nData Format=8N1\r\n"
             "[NetA]\r\nTCPIP=1\r\nIPPort=" +
             std::to_string(netA_.port()) + "\r\n[NetB]\r\nTCPIP=1\r\nIPPort=" + std::to_string(netB_.port()) + "\r\n");
    }
    ~ParallelE2e() override {
        peers_.call([this] {
            for (FakeSign* s : {&com2_, &com3_, &netA_, &netB_}) s->detach();
        });
    }
    std::unique_ptr<Process> hub(std::vector<std::string> extra) {
        const auto program = tools_ / "txhub";
        if (!std::filesystem::exists(program)) std::filesystem::copy_file(binFolder() / "txhub", program);
        std::vector<std::string> argv{program.string(), "--headless",         "--parallel-links", "4",
                                      "--home",         home_.path().string()};
        argv.insert(argv.end(), extra.begin(), extra.end());
        ++runs_;
        return std::make_unique<Process>(argv, tools_ / ("out" + std::to_string(runs_)),
                                         tools_ / ("err" + std::to_string(runs_)));
    }
    std::string journal() const { return readFile(home_ / "queue.journal"); }

    FakeSign com2_, com3_, netA_, netB_;
    PeerThread peers_;
};

TEST_F(ParallelE2e, SilentLinksHoldUpNoneAndAKillLeavesEveryUnfinishedJobToTheJournal) {
    // The queue of an earlier run, in order 11 21 31 41 12 22 32 42: jobs
    // 1N over COM2, 2N over COM3, 3N over NetA, 4N over NetB.
    const char* profiles[] = {"Com2", "Com3", "NetA", "NetB"};
    std::string queued;
    for (int round = 1; round <= 2; ++round) {
        for (int link = 0; link < 4; ++link) {
            const int job = 10 * (link + 1) + round;
            jobFile(job, "j" + std::to_string(job) + ".ezt",
                    "\x01Z01\x02"
                    "AAJOB" +
                        std::to_string(job) + "\x04");
            queued += std::to_string(job) + "\t" + std::to_string(job) + " \"Site " + std::to_string(job) + "\" \"" +
                      profiles[link] + "\" \"127.0.0.1\" 1 0 0 0\n";
        }
    }
    writeFile(home_ / "queue.journal", queued);
    peers_.call([this] {
        com3_.setSilent(true);
        netB_.setSilent(true);
    });

    auto first = hub({});
    // The answering links deliver both their jobs while the silent ones still wait.
    // (A job's folder goes before its end reaches the journal and the log:
    // the kill comes after all three.)
    const auto delivered = [&] {
        for (int job : {11, 12, 31, 32}) {
            if (std::filesystem::exists(folder(job))) return false;
            if (journal().find(std::to_string(job) + "\t") != std::string::npos) return false;
        }
        const std::string text = log();
        std::size_t ended = 0;
        for (std::size_t at = 0; (at = text.find("Job Ended:", at)) != std::string::npos; ++at) ++ended;
        return ended == 4;
    };
    const auto limit = std::chrono::steady_clock::now() + 60s;
    while (!delivered() && std::chrono::steady_clock::now() < limit) std::this_thread::sleep_for(20ms);
    ASSERT_TRUE(delivered()) << first->err();
    for (int job : {21, 41}) EXPECT_TRUE(std::filesystem::exists(folder(job) / ("j" + std::to_string(job) + ".ezt")));
    first->signal(SIGKILL);
    EXPECT_EQ(first->wait(), 128 + SIGKILL);

    // Every job not yet through, and only those, in queue order.
    std::vector<int> left;
    const std::string entries = journal();
    for (std::size_t at = 0; at < entries.size(); at = entries.find('\n', at) + 1) {
        left.push_back(std::stoi(entries.substr(at)));
        if (entries.find('\n', at) == std::string::npos) break;
    }
    EXPECT_EQ(left, (std::vector<int>{21, 41, 22, 42}));
    // The delivered jobs' blocks: whole, in queue order per link.
    const std::string text = log();
    for (int job : {11, 12, 31, 32}) {
        const std::size_t site = text.find("Site:\tSite " + std::to_string(job));
        ASSERT_NE(site, std::string::npos) << text;
        const std::size_t end = text.find("Job Ended:", site);
        const std::string block = text.substr(site, end - site);
        EXPECT_THAT(block, HasSubstr("j" + std::to_string(job) + ".ezt\t"));
        EXPECT_EQ(block.find("Site:", 1), std::string::npos) << "another job's lines inside\n" << block;
    }
    EXPECT_LT(text.find("Site 11"), text.find("Site 12"));
    EXPECT_LT(text.find("Site 31"), text.find("Site 32"));

    // The next start, with every sign answering, sends what was left and ends.
    peers_.call([this] {
        com3_.setSilent(false);
        netB_.setSilent(false);
    });
    auto next = hub({"--exit-when-idle"});
    EXPECT_EQ(next->wait(120s), 0) << next->err();
    for (int job : {21, 22, 41, 42}) EXPECT_FALSE(std::filesystem::exists(folder(job))) << job;
    EXPECT_EQ(journal(), "");
}

}  // namespace
}  // namespace vexil::txhub::e2e
