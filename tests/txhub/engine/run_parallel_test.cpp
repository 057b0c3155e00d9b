// Links side by side (Parallel Links 4), in virtual time: eight jobs over
// four links (two fake signs on ptys as COM2 and COM3, two on loopback
// sockets), two jobs a link. Each link keeps its jobs in queue order with
// the whole sequence of each, the links overlap, every job's log block is
// whole, a silent sign holds up no other link and a removal ends one job.
// Four links whose signs take no more bytes close side by side: each waits
// out its linger on the loop, none holds the thread.
#include <algorithm>
#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <nlohmann/json.hpp>

#include "ports/tcp/tcp_client.h"
#include "run_fixture.h"
#include "tests/support/loopback_socket.h"
#include "txhub/engine/parallel_run.h"
#include "txhub/web/console_api.h"
#include "txhub/web/console_prompt.h"

namespace vexil::txhub::run_test {
namespace {

using test_peers::FakeSign;
using test_peers::ReceivedPacket;
using ::testing::HasSubstr;

// A sign's network adapter that takes connections and then reads nothing:
// its small receive buffer fills and the rest of what is sent to it stays
// unsent, so a close lingers over it for the whole linger time.
class UnreadPeer {
public:
    UnreadPeer() {
        listen_ = test_support::listenLoopback(port_, 4, SOCK_NONBLOCK);
        if (listen_ < 0) ADD_FAILURE() << "no listening socket";
        const int small = 1;
        ::setsockopt(listen_, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    }
    ~UnreadPeer() {
        if (loop_) loop_->unwatchFd(watch_);
        for (const int fd : connections_) ::close(fd);
        ::close(listen_);
    }
    void attach(EventLoop& loop) {
        loop_ = &loop;
        watch_ = loop.watchFd(listen_, POLLIN, [this](short) {
            if (const int fd = ::accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC); fd >= 0) connections_.push_back(fd);
        });
    }
    std::uint16_t port() const { return port_; }

private:
    int listen_ = -1;
    std::uint16_t port_ = 0;
    EventLoop* loop_ = nullptr;
    EventLoop::Id watch_ = 0;
    std::vector<int> connections_;
};

std::string kindOf(const ReceivedPacket& p) {
    return p.isClearErrors() ? "clear" : p.isReadStatus() ? "status" : p.isClock() ? "clock" : p.decoded;
}

class ParallelRunTest : public RunFixture {
protected:
    static constexpr int kLinks = 4;

    ParallelRunTest()
        : com2_(FakeSign::Transport::Pty),
          com3_(FakeSign::Transport::Pty),
          netA_(FakeSign::Transport::Tcp),
          netB_(FakeSign::Transport::Tcp) {
        ports_.map("COM2", com2_.slavePath());
        ports_.map("COM3", com3_.slavePath());
        for (FakeSign* s : signs()) s->attach(loop_);
        site("[Com2]\r\nPort=COM2\r\nBaud Rate=9600\r\nData Format=8N1\r\n"
             "[Com3]\r\nPort=COM3\r\nBaud Rate=9600\r\nData Format=8N1\r\n"
             "[NetA]\r\nTCPIP=1\r\nIPPort=" +
             std::to_string(netA_.port()) + "\r\n[NetB]\r\nTCPIP=1\r\nIPPort=" + std::to_string(netB_.port()) + "\r\n");
        CommRunSettings settings;
        settings.printer.netuseFile = config_ / "netuse.ini";
        settings.errorBox = [this] { ++errorBoxes_; };
        parallel_ = std::make_unique<ParallelRun>(app_->view(), app_->view(), std::move(settings), kLinks);
        app_->setTransmissionRun(parallel_.get());
        app_->view().jobList().setListener([this] { noteRows(); });
    }
    ~ParallelRunTest() override {
        for (FakeSign* s : signs()) s->detach();
        app_->view().jobList().setListener({});
        app_->setTransmissionRun(nullptr);
        parallel_.reset();
    }

    std::vector<FakeSign*> signs() { return {&com2_, &com3_, &netA_, &netB_}; }
    static constexpr const char* kProfiles[] = {"Com2", "Com3", "NetA", "NetB"};

    /// Job `job` over profile `profile`: one message file named after the job.
    void queue(int job, const std::string& profile, int errorCheck = 1) {
        writeJobFile(job, "j" + std::to_string(job) + ".ezt", textPacket("01", "JOB" + std::to_string(job)));
        app_->queueSubmission(std::to_string(job) + " \"Site " + std::to_string(job) + "\" \"" + profile +
                              "\" \"127.0.0.1\" " + std::to_string(errorCheck) + " 0 0 0");
    }
    /// Runs what is queued to its end.
    void runAll() {
        loop_.dispatchPending();
        settle();
    }
    /// The tick at which each job's row left the list, and the most jobs
    /// marked active at once.
    void noteRows() {
        const JobList& list = app_->view().jobList();
        std::vector<int> now;
        std::size_t active = 0;
        for (std::size_t i = 0; i < list.size(); ++i) {
            now.push_back(JobList::jobNumberOf(list.row(i)));
            if (list.isActive(i)) ++active;
        }
        mostActive_ = std::max(mostActive_, active);
        for (int job : rows_)
            if (std::find(now.begin(), now.end(), job) == now.end()) ended_[job] = loop_.clock().ticks();
        rows_ = now;
    }
    /// The log's job blocks: each from its "Site:" line through its "Job Ended:" line.
    std::vector<std::string> blocks() const {
        std::vector<std::string> out;
        const std::string text = log();
        std::size_t at = 0;
        while ((at = text.find("Site:\t", at)) != std::string::npos) {
            const std::size_t end = text.find("Job Ended:", at);
            const std::size_t next = text.find("Site:\t", at + 1);
            out.push_back(text.substr(at, (end == std::string::npos ? text.size() : text.find("\n", end)) - at));
            at = next == std::string::npos ? text.size() : next;
            if (end != std::string::npos && next != std::string::npos && next < end)
                ADD_FAILURE() << "a block begins inside another";
        }
        return out;
    }

    FakeSign com2_, com3_, netA_, netB_;
    std::unique_ptr<ParallelRun> parallel_;
    std::vector<int> rows_;
    std::map<int, TickMs> ended_;
    std::size_t mostActive_ = 0;
};

TEST_F(ParallelRunTest, EightJobsOverFourLinksGoInOrderPerLinkSideBySideWithWholeLogBlocks) {
    // While four jobs are being sent, the panel shows the oldest link's job,
    // and the selected one's once a job being sent is selected.
    // The console's /api/active gives the oldest link's panel and every link's.
    std::vector<std::string> shown;
    std::size_t mostRecords = 0;
    nlohmann::json console;
    onStatus_ = [&](const std::string&) {
        CTxhubView& view = app_->view();
        const auto records = view.activeRecords();
        mostRecords = std::max(mostRecords, records.size());
        if (records.size() < 4 || !shown.empty()) return;
        web::ConsolePrompt consolePrompt(prompt_);
        console = nlohmann::json::parse(web::ConsoleApi(*app_, consolePrompt).handle("GET", "/api/active").body);
        for (const SendJob* r : records) console["expected"].push_back(r->jobNumberText);
        shown.push_back(view.panel().text(kCtlJobNumber));
        shown.push_back(records.front()->jobNumberText);
        JobList& list = view.jobList();
        for (std::size_t i = 0; i < list.size(); ++i)
            list.setSelected(i, JobList::jobNumberOf(list.row(i)) == records.back()->jobNumber);
        view.activeRunsChanged();
        shown.push_back(view.panel().text(kCtlJobNumber));
        shown.push_back(records.back()->jobNumberText);
        for (std::size_t i = 0; i < list.size(); ++i) list.setSelected(i, false);
    };
    // Queue order: 11 21 31 41 12 22 32 42; job 1N and 1(N+1) share link N.
    for (int round = 1; round <= 2; ++round)
        for (int link = 0; link < kLinks; ++link) queue(10 * (link + 1) + round, kProfiles[link]);
    runAll();

    EXPECT_EQ(mostRecords, 4u);
    ASSERT_EQ(shown.size(), 4u);
    EXPECT_EQ(shown[0], shown[1]) << "the oldest link's job";
    EXPECT_EQ(shown[2], shown[3]) << "the selected job";
    EXPECT_NE(shown[1], shown[3]);
    ASSERT_EQ(console["links"].size(), 4u) << console.dump();
    for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(console["links"][i]["job"], console["expected"][i]);
    EXPECT_EQ(console["job"], console["expected"][0]) << "the oldest link's panel on top";
    EXPECT_EQ(console["sending"], true);

    for (int link = 0; link < kLinks; ++link) {
        const int first = 10 * (link + 1) + 1, second = first + 1;
        std::vector<std::string> kinds;
        for (const ReceivedPacket& p : signs()[link]->packets()) kinds.push_back(kindOf(p));
        // Each job whole, with its error check and the sign's clock; the
        // earlier queued first.
        EXPECT_THAT(
            kinds, ::testing::ElementsAre("clear", textPacket("01", "JOB" + std::to_string(first)), "status", "clock",
                                          "clear", textPacket("01", "JOB" + std::to_string(second)), "status", "clock"))
            << "link " << kProfiles[link];
        EXPECT_LT(ended_[first], ended_[second]);
        EXPECT_FALSE(std::filesystem::exists(folder(first)));
        EXPECT_FALSE(std::filesystem::exists(folder(second)));
    }
    // The links overlap: every sign had its first packet before any had its last.
    TickMs latestFirst = 0, earliestLast = ~TickMs{0};
    for (FakeSign* s : signs()) {
        ASSERT_FALSE(s->packets().empty());
        latestFirst = std::max(latestFirst, s->packets().front().tick);
        earliestLast = std::min(earliestLast, s->packets().back().tick);
    }
    EXPECT_LT(latestFirst, earliestLast);
    EXPECT_EQ(mostActive_, 4u) << "the job list marked the four jobs being sent";

    // Eight blocks, each of one job: its site, its one file and its times.
    const std::vector<std::string> all = blocks();
    ASSERT_EQ(all.size(), 8u) << log();
    std::vector<int> seen;
    for (const std::string& b : all) {
        const int job = std::stoi(b.substr(std::string("Site:\tSite ").size()));
        seen.push_back(job);
        const std::string own = "j" + std::to_string(job) + ".ezt\t";
        EXPECT_THAT(b, HasSubstr(own + std::to_string(textPacket("01", "JOB" + std::to_string(job)).size()) + "\tOK"));
        for (int other : {11, 12, 21, 22, 31, 32, 41, 42})
            if (other != job) {
                EXPECT_THAT(b, ::testing::Not(HasSubstr("j" + std::to_string(other) + ".ezt"))) << b;
            }
        EXPECT_THAT(b, HasSubstr("Job Started:"));
    }
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(seen, (std::vector<int>{11, 12, 21, 22, 31, 32, 41, 42}));
    EXPECT_TRUE(app_->doc().empty());
    EXPECT_EQ(app_->view().panel().text(kCtlStatus), "Idle");
}

TEST_F(ParallelRunTest, ASilentSignHoldsUpNoOtherLink) {
    com2_.setSilent(true);
    for (int round = 1; round <= 2; ++round)
        for (int link = 0; link < kLinks; ++link) queue(10 * (link + 1) + round, kProfiles[link]);
    runAll();

    // COM2's jobs wait out the sign's silence; the other links are done long before.
    const TickMs silentDone = std::min(ended_[11], ended_[12]);
    for (int job : {21, 22, 31, 32, 41, 42}) {
        EXPECT_LT(ended_[job], silentDone) << "job " << job;
        EXPECT_FALSE(std::filesystem::exists(folder(job)));
    }
    EXPECT_LT(ended_[11], ended_[12]);
    EXPECT_TRUE(std::filesystem::exists(folder(11))) << "the silent sign's file stays";
    EXPECT_THAT(resubmit(), HasSubstr("[11]"));
    EXPECT_THAT(resubmit(), HasSubstr("[12]"));
    EXPECT_THAT(resubmit(), ::testing::Not(HasSubstr("[21]")));
}

TEST_F(ParallelRunTest, LingeringClosesWaitSideBySideOnTheLoop) {
    // Four signs that read nothing: each job's file (no error check) stays
    // partly unsent, so its close lingers the whole 5 s over it. The links
    // wait their lingers together in virtual time; a close that waited in
    // the system call would hold the thread 5 s of real time a link, one
    // link after another.
    std::vector<std::unique_ptr<UnreadPeer>> peers;
    std::string sites;
    for (int link = 1; link <= kLinks; ++link) {
        peers.push_back(std::make_unique<UnreadPeer>());
        peers.back()->attach(loop_);
        sites += "[Unread" + std::to_string(link) + "]\r\nTCPIP=1\r\nIPPort=" + std::to_string(peers.back()->port()) +
                 "\r\n";
    }
    site(sites);
    const std::string text(64 * 1024, 'A');
    for (int link = 1; link <= kLinks; ++link) {
        const int job = 60 + link;
        writeJobFile(job, "j.ezt", textPacket("01", text));
        app_->queueSubmission(std::to_string(job) + " \"Site " + std::to_string(job) + "\" \"Unread" +
                              std::to_string(link) + "\" \"127.0.0.1\" 0 0 0 0");
    }
    const TickMs start = loop_.clock().ticks();
    const auto realStart = std::chrono::steady_clock::now();
    runAll();
    const auto real = std::chrono::steady_clock::now() - realStart;

    EXPECT_LT(real, std::chrono::seconds(ports::TcpClient::kLingerSeconds)) << "a linger held the thread";
    ASSERT_EQ(ended_.size(), static_cast<std::size_t>(kLinks));
    const auto [first, last] = std::minmax_element(ended_.begin(), ended_.end(),
                                                   [](const auto& a, const auto& b) { return a.second < b.second; });
    EXPECT_GE(first->second - start, TickMs{ports::TcpClient::kLingerSeconds} * 1000) << "each waited its linger";
    EXPECT_LT(last->second - first->second, 1000) << "the lingers went side by side";
    EXPECT_EQ(mostActive_, static_cast<std::size_t>(kLinks));
}

TEST_F(ParallelRunTest, ARemovalEndsOnlyThatJob) {
    // The operator removes job 31 as soon as its sign has its first packet.
    bool removed = false;
    netA_.setReplyDelay(200);
    onStatus_ = [&](const std::string&) {
        if (removed || netA_.packets().empty()) return;
        removed = true;
        JobList& list = app_->view().jobList();
        for (std::size_t i = 0; i < list.size(); ++i) list.setSelected(i, JobList::jobNumberOf(list.row(i)) == 31);
        app_->sendCommand(kCmdRemoveSelected);
    };
    for (int round = 1; round <= 2; ++round)
        for (int link = 0; link < kLinks; ++link) queue(10 * (link + 1) + round, kProfiles[link]);
    runAll();

    ASSERT_TRUE(removed);
    std::string terminated;
    for (const std::string& b : blocks())
        if (b.find("Job Terminated By User") != std::string::npos) terminated += b;
    EXPECT_THAT(terminated, HasSubstr("Site:\tSite 31"));
    EXPECT_EQ(log().find("Job Terminated By User"), log().rfind("Job Terminated By User")) << "one job ended";
    EXPECT_FALSE(std::filesystem::exists(folder(31)));
    for (int job : {11, 12, 21, 22, 32, 41, 42}) EXPECT_FALSE(std::filesystem::exists(folder(job))) << job;
    // The link's next job went after it, whole.
    std::vector<std::string> kinds;
    for (const ReceivedPacket& p : netA_.packets()) kinds.push_back(kindOf(p));
    ASSERT_GE(kinds.size(), 4u);
    EXPECT_THAT(std::vector<std::string>(kinds.end() - 4, kinds.end()),
                ::testing::ElementsAre("clear", textPacket("01", "JOB32"), "status", "clock"));
    EXPECT_EQ(resubmit(), "");
    EXPECT_TRUE(app_->doc().empty());
}

TEST_F(ParallelRunTest, ExitEndsEveryJobBeingSentAndTheWindowCloses) {
    // The operator closes the window while four jobs are being sent and
    // answers Yes to the removal: each ends as a removed job, the others go
    // unsent, and the window closes once the run is over.
    for (FakeSign* s : signs()) s->setReplyDelay(300);
    bool asked = false;
    onStatus_ = [&](const std::string&) {
        if (asked || app_->view().activeRecords().size() < 4) return;
        asked = true;
        EXPECT_FALSE(app_->closeRequest());
    };
    for (int round = 1; round <= 2; ++round)
        for (int link = 0; link < kLinks; ++link) queue(10 * (link + 1) + round, kProfiles[link]);
    runAll();

    ASSERT_TRUE(asked);
    const std::string text = log();
    std::size_t terminated = 0;
    for (std::size_t at = 0; (at = text.find("Job Terminated By User", at)) != std::string::npos; ++at) ++terminated;
    EXPECT_EQ(terminated, 4u) << text;
    for (int job : {11, 12, 21, 22, 31, 32, 41, 42}) EXPECT_FALSE(std::filesystem::exists(folder(job))) << job;
    for (int job : {12, 22, 32, 42}) EXPECT_EQ(ended_.count(job), 1u) << job;
    EXPECT_TRUE(app_->doc().empty());
    EXPECT_EQ(resubmit(), "");
    // (Each of the eight commands 2000 posted by the submissions ends a run
    // that asks for the exit again; the stand-in window does not end the loop.)
    EXPECT_GE(frame_.closed, 1);
}

TEST_F(ParallelRunTest, TheServicesStopLeavesEveryJobBeingSentQueued) {
    // The service manager stops the program while four jobs are being sent:
    // each stops after its block with its files and its journal entry kept,
    // no other starts, and the stop is told once all have stopped.
    for (FakeSign* s : signs()) s->setReplyDelay(300);
    int left = 0;
    bool stopped = false;
    onStatus_ = [&](const std::string&) {
        if (stopped || app_->view().activeRecords().size() < 4) return;
        stopped = true;
        parallel_->stopAfterBlock([&] { ++left; });
    };
    for (int round = 1; round <= 2; ++round)
        for (int link = 0; link < kLinks; ++link) queue(10 * (link + 1) + round, kProfiles[link]);
    runAll();

    ASSERT_TRUE(stopped);
    EXPECT_EQ(left, 1);
    const std::string text = log();
    std::size_t kept = 0;
    for (std::size_t at = 0; (at = text.find("Job Stopped With The Program", at)) != std::string::npos; ++at) ++kept;
    EXPECT_EQ(kept, 4u) << text;
    // (A job whose file went before the stop keeps its emptied folder: the
    // next start takes that as delivered.)
    for (int job : {11, 12, 21, 22, 31, 32, 41, 42}) {
        EXPECT_TRUE(std::filesystem::exists(folder(job))) << job;
        EXPECT_TRUE(app_->doc().holdsJob(job)) << job;
    }
    for (int job : {12, 22, 32, 42})
        EXPECT_TRUE(std::filesystem::exists(folder(job) / ("j" + std::to_string(job) + ".ezt")))
            << "not begun: " << job;
    EXPECT_EQ(app_->doc().journal().load().size(), 8u);
    EXPECT_EQ(resubmit(), "");
}

TEST_F(ParallelRunTest, ModemCallsGoOneAtATimeBesideTheOtherLinks) {
    // Two modems on COM1 and COM4, each with a sign behind it, and a job over
    // NetA queued between their jobs.
    FakeSign behindA(FakeSign::Transport::None), behindB(FakeSign::Transport::None);
    test_peers::FakeModem modemA(behindA), modemB(behindB);
    ports_.map("COM1", modemA.slavePath());
    ports_.map("COM4", modemB.slavePath());
    for (FakeSign* s : {&behindA, &behindB}) s->attach(loop_);
    modemA.attach(loop_);
    modemB.attach(loop_);
    site("[DialA]\r\nPort=COM1\r\nModem=1\r\n[DialB]\r\nPort=COM4\r\nModem=1\r\n"
         "[NetA]\r\nTCPIP=1\r\nIPPort=" +
         std::to_string(netA_.port()) + "\r\n");
    queue(51, "DialA");
    queue(31, "NetA");
    queue(52, "DialB");
    runAll();

    ASSERT_FALSE(behindA.packets().empty());
    ASSERT_FALSE(behindB.packets().empty());
    ASSERT_FALSE(netA_.packets().empty());
    EXPECT_EQ(modemA.dials(), 1);
    EXPECT_EQ(modemB.dials(), 1);
    EXPECT_LT(behindA.packets().back().tick, behindB.packets().front().tick) << "the second call after the first";
    EXPECT_LT(netA_.packets().front().tick, behindA.packets().back().tick) << "the network job beside the call";
    EXPECT_LT(ended_[51], ended_[52]);
    for (int job : {51, 31, 52}) EXPECT_FALSE(std::filesystem::exists(folder(job))) << job;
    modemA.detach();
    modemB.detach();
    for (FakeSign* s : {&behindA, &behindB}) s->detach();
}

}  // namespace
}  // namespace vexil::txhub::run_test
