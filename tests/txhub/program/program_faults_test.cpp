// The txhub program under faults: a crash in the middle of a send, many
// failures at once, second starts that cannot be served, headless copies
// that must end. Real processes, message ports in a runtime folder of the
// test's own, a serial sign on a pseudo-terminal.
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <memory>
#include <mutex>
#include <set>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/message_port.h"
#include "platform/poll_loop.h"
#include "platform/profile.h"
#include "tests/support/child_process.h"
#include "tests/support/device_map.h"
#include "tests/support/pty_pair.h"
#include "tests/txhub/program/txhub_process.h"
#include "tests/txhub/txhub_fixtures.h"
#include "txhub/jobs/commands.h"

namespace vexil::txhub {
namespace {

using test::TempDir;
using test::writeFile;
using namespace std::chrono_literals;

using test::Txhub;
using test::waitFor;

/// Reads the far end of a pty on a thread of its own once started.
class LineReader {
public:
    // Starts no thread: until start() runs the far end stays unread, which some tests use to make
    // a sender stall. The pty is held by reference and must outlive the reader.
    explicit LineReader(test_support::PtyPair& pty) : pty_(pty) {}
    ~LineReader() { stop(); }
    void start() {
        thread_ = std::thread([this] {
            // The stop flag is looked at between calls to received(), so stop() may have to wait
            // for the call in progress. That call runs outside the lock, which is held just for
            // the append, so bytes() isn't blocked by a quiet line.
            while (!stop_) {
                const std::string got = pty_.received(50);
                std::lock_guard lock(mutex_);
                bytes_ += got;
            }
        });
    }
    void stop() {
        stop_ = true;
        // The joinable() test lets stop() run on a reader that was not started, or twice, as when
        // the destructor follows an explicit stop. A thread still joinable at its destruction
        // would terminate the test program.
        if (thread_.joinable()) thread_.join();
    }
    // Returns a copy made under the lock, since the thread may still be appending. Two calls can
    // give different lengths; take one copy when several checks must agree.
    std::string bytes() {
        std::lock_guard lock(mutex_);
        return bytes_;
    }

private:
    test_support::PtyPair& pty_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
    std::mutex mutex_;
    std::string bytes_;
};

class ProgramFaults : public ::testing::Test {
protected:
    // The folders are members, so they exist before this body puts their paths into the
    // environment. The variables must be set before a test starts a copy or looks for a port class
    // from its own process.
    ProgramFaults() {
        ::setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", config.path().c_str(), 1);
        ::setenv("TXHUB_ERRORBOX", "", 1);  // failed jobs start no notifier window here
        ::unsetenv("TXHUB_HOME");
        ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
        // The third field of a submission picks a section of locbook.ini: "Line" leads through
        // COM3 to the pty, while "Missing" leads to COM9, which is not mapped and so makes a job
        // fail.
        ports.map("COM3", line.slavePath());
        writeFile(home / "locbook.ini", "[Line]\r\nPort=COM3\r\n[Missing]\r\nPort=COM9\r\n");
    }
    std::vector<std::string> withHome(std::vector<std::string> args) {
        // The option goes to the front because many callers pass "--" followed by submission
        // words; placed after that it would count as part of the submission.
        args.insert(args.begin(), {"--home", home.path().string()});
        return args;
    }
    std::filesystem::path errFile(const std::string& name) { return logs / name; }
    std::string todaysLog() const {
        const std::time_t now = std::time(nullptr);
        std::tm tm{};
        localtime_r(&now, &tm);
        // Keeps leading zeros: 7 gives "07" and 24 gives "24". The % 10 on the tens keeps the
        // result at two digits.
        const auto two = [](int n) {
            return std::string(1, static_cast<char>('0' + n / 10 % 10)) + char('0' + n % 10);
        };
        // The name is month, day and two-digit year. For 5 March 2024, tm_mon is 2, tm_mday 5 and
        // tm_year 124, which gives "030524.log".
        return test::readFile(home / (two(tm.tm_mon + 1) + two(tm.tm_mday) + two(tm.tm_year % 100) + ".log"));
    }

    // Members are destroyed in reverse order, after the locals of the test body, so the processes
    // and readers of a test go first, then the pty, and the folders last.
    TempDir runtime;
    TempDir config;
    TempDir home;
    TempDir logs;
    test_support::DeviceMap ports;
    test_support::PtyPair line{test_support::PtyPair::SendPolicy::FarEnd};
};

TEST_F(ProgramFaults, AJobCutShortByACrashIsSentAtTheNextStart) {
    // The line is not read: the first copy stalls in the middle of the file.
    const std::string big = "\x01Z00\x02"
                            "AA" +
                            std::string(512 * 1024, 'q') + "\x04";
    // Short enough to go out although nobody reads the line, so its removal shows that the copy
    // has moved on to b.ezt.
    writeFile(home / "31" / "a.ezt", "\x01Z00\x02"
                                     "AAFIRST\x04");
    writeFile(home / "31" / "b.ezt", big);
    {
        Txhub first(withHome({"--headless", "--", "31", "\"North\"", "\"Line\"", "\"555\"", "0", "0", "0", "0"}),
                    errFile("first"));
        // A file is deleted once it is sent, so a.ezt being gone marks the point where b.ezt is
        // next. The pause after it gives the copy time to get into b.ezt and stall there.
        ASSERT_TRUE(waitFor([&] { return !std::filesystem::exists(home / "31" / "a.ezt"); })) << first.stderrText();
        std::this_thread::sleep_for(300ms);
        // SIGKILL can't be caught, so the copy has no chance to tidy its queue or folder. The
        // expected status is 128 + 9 = 137.
        first.signal(SIGKILL);
        EXPECT_EQ(first.wait(), 128 + SIGKILL);
    }
    // The file cut short must still be there, or the next start would have nothing to send.
    ASSERT_TRUE(std::filesystem::exists(home / "31" / "b.ezt"));

    // The next start, with nothing on its command line, sends what is left.
    LineReader reader(line);
    // Reading begins only now; earlier it would have drained the line and let the first copy
    // finish.
    reader.start();
    Txhub next(withHome({"--headless", "--exit-when-idle"}), errFile("next"));
    EXPECT_EQ(next.wait(30s), 0) << next.stderrText();
    // The line may still hold the part of b.ezt that the killed copy wrote, so the whole message
    // is searched for anywhere in the bytes. The wait covers output the reader has yet to collect
    // after the program has ended.
    EXPECT_TRUE(waitFor([&] { return reader.bytes().find(big) != std::string::npos; }, 5s));
    EXPECT_FALSE(std::filesystem::exists(home / "31"));
    EXPECT_NE(todaysLog().find("Job 31 recovered"), std::string::npos) << todaysLog();
    EXPECT_EQ(next.stderrText(), "txhub: Job 31 recovered from the queue of an earlier run\n")
        << "the recovery is told on standard error too, and nothing else went wrong";
}

TEST_F(ProgramFaults, TheSiteManagersBatchIsDeliveredWholeAndNothingIsRecordedAsFailed) {
    // An earlier run kept a journal; the Site Manager then writes both job
    // folders first and hands the jobs over one by one.
    writeFile(home / "queue.journal", "");
    writeFile(home / "305" / "a.ezt", "\x01Z00\x02"
                                      "AAJOB305\x04");
    writeFile(home / "306" / "a.ezt", "\x01Z00\x02"
                                      "AAJOB306\x04");
    LineReader reader(line);
    reader.start();
    Txhub hub(withHome({"--headless", "--exit-when-idle", "--", "305", "\"North\"", "\"Line\"", "\"555\"", "0", "0",
                        "0", "0"}),
              errFile("hub"));
    // The second start must find the class registered; otherwise it could become the main copy
    // itself instead of handing job 306 over.
    ASSERT_TRUE(waitFor([] { return findClass(kMainClassName); })) << hub.stderrText();
    Txhub second(withHome({"306", "\"South\"", "\"Line\"", "\"556\"", "0", "0", "0", "0"}), errFile("second"));
    EXPECT_EQ(second.wait(), 0) << second.stderrText();
    EXPECT_EQ(hub.wait(30s), 0) << hub.stderrText();
    EXPECT_TRUE(waitFor([&] { return reader.bytes().find("JOB306") != std::string::npos; }, 5s));
    EXPECT_NE(reader.bytes().find("JOB305"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(home / "305"));
    EXPECT_FALSE(std::filesystem::exists(home / "306"));
    // Failed jobs are listed as Resub1, Resub2 and so on, so an empty first entry means that no
    // failure was recorded.
    EXPECT_EQ(ProfileFile(home / "resubmit.ini").getString("Resubmittals", "Resub1"), "");
    EXPECT_EQ(todaysLog().find("recorded as failed"), std::string::npos) << todaysLog();
}

TEST_F(ProgramFaults, AFolderNobodyQueuedIsLeftAloneAndAJournalJobOnTheCommandLineGoesOnce) {
    // Job 44's folder is in no journal; job 46 is both in the journal and on
    // the command line.
    writeFile(home / "44" / "a.ezt", "LEFT");
    writeFile(home / "46" / "a.ezt", "\x01Z00\x02"
                                     "AAONCE\x04");
    const std::string job46 = "46 \"East\" \"Line\" \"557\" 0 0 0 0";
    // A journal line is the job number, a tab and the full submission text, ended by a newline.
    writeFile(home / "queue.journal", "46\t" + job46 + "\n");
    LineReader reader(line);
    reader.start();
    // The submission is passed as one argument here, not word by word, so it is the same text as
    // in the journal.
    Txhub hub(withHome({"--headless", "--exit-when-idle", "--", job46}), errFile("hub"));
    EXPECT_EQ(hub.wait(30s), 0) << hub.stderrText();
    EXPECT_TRUE(waitFor([&] { return reader.bytes().find("ONCE") != std::string::npos; }, 5s));
    std::this_thread::sleep_for(200ms);
    const std::string sent = reader.bytes();
    // The second search starts one past the first hit. If there was no hit at all, npos + 1 wraps
    // to 0 and the search again finds nothing, so a lost job is reported by the wait above and not
    // as a double send.
    EXPECT_EQ(sent.find("ONCE", sent.find("ONCE") + 1), std::string::npos) << "job 46 went twice";
    EXPECT_EQ(hub.stderrText().find("error"), std::string::npos) << hub.stderrText();
    EXPECT_FALSE(std::filesystem::exists(home / "46"));
    EXPECT_TRUE(std::filesystem::exists(home / "44" / "a.ezt"));
    EXPECT_EQ(ProfileFile(home / "resubmit.ini").getString("Resubmittals", "Resub1"), "");
}

// How often `text` occurs in `bytes`.
std::size_t occurrences(const std::string& bytes, const std::string& text) {
    std::size_t count = 0;
    // Moving on by one character would count overlapping hits too ("aa" occurs twice in "aaa");
    // the job markers searched for can't overlap themselves.
    for (auto at = bytes.find(text); at != std::string::npos; at = bytes.find(text, at + 1)) ++count;
    return count;
}

TEST_F(ProgramFaults, AJobListedTwiceInTheJournalGoesOnceAndTheJobBehindItGoes) {
    writeFile(home / "11" / "a.ezt", "\x01Z00\x02"
                                     "AAJOB11\x04");
    writeFile(home / "12" / "a.ezt", "\x01Z00\x02"
                                     "AAJOB12\x04");
    const std::string job11 = "11 \"North\" \"Line\" \"555\" 0 0 0 0";
    const std::string job12 = "12 \"South\" \"Line\" \"556\" 0 0 0 0";
    // Job 11 stands twice ahead of job 12, so a second attempt at 11, whose folder is gone by
    // then, would show before 12 is reached. The checks below look for its traces: a second JOB11,
    // an open error, a resubmit record.
    writeFile(home / "queue.journal", "11\t" + job11 + "\n11\t" + job11 + "\n12\t" + job12 + "\n");
    LineReader reader(line);
    reader.start();
    Txhub hub(withHome({"--headless", "--exit-when-idle"}), errFile("hub"));
    EXPECT_EQ(hub.wait(30s), 0) << hub.stderrText();
    EXPECT_TRUE(waitFor([&] { return reader.bytes().find("JOB12") != std::string::npos; }, 5s));
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(occurrences(reader.bytes(), "JOB11"), 1u);
    EXPECT_EQ(hub.stderrText().find("Unable to open"), std::string::npos) << hub.stderrText();
    EXPECT_FALSE(std::filesystem::exists(home / "11"));
    EXPECT_FALSE(std::filesystem::exists(home / "12"));
    EXPECT_EQ(ProfileFile(home / "resubmit.ini").getString("Resubmittals", "Resub1"), "");
}

TEST_F(ProgramFaults, AJobHandedOverTwiceWhileAnotherIsSendingGoesOnce) {
    // Job 10 stalls on the unread line while job 11 is handed over twice.
    const std::string big = "\x01Z00\x02"
                            "AA" +
                            std::string(512 * 1024, 'q') + "\x04";
    writeFile(home / "10" / "a.ezt", big);
    writeFile(home / "11" / "a.ezt", "\x01Z00\x02"
                                     "AAJOB11\x04");
    Txhub hub(
        withHome({"--headless", "--exit-when-idle", "--", "10", "\"West\"", "\"Line\"", "\"554\"", "0", "0", "0", "0"}),
        errFile("hub"));
    ASSERT_TRUE(waitFor([] { return findClass(kMainClassName); })) << hub.stderrText();
    // Both starts end before the reader begins, so both hand-overs reach a copy still busy with
    // job 10. The repeated one must also exit with 0: a job already queued is not an error for the
    // sender.
    for (const char* name : {"second", "third"}) {
        Txhub again(withHome({"11", "\"North\"", "\"Line\"", "\"555\"", "0", "0", "0", "0"}), errFile(name));
        EXPECT_EQ(again.wait(), 0) << again.stderrText();
    }
    LineReader reader(line);
    reader.start();
    EXPECT_EQ(hub.wait(30s), 0) << hub.stderrText();
    EXPECT_TRUE(waitFor([&] { return reader.bytes().find("JOB11") != std::string::npos; }, 5s));
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(occurrences(reader.bytes(), "JOB11"), 1u);
    // Job 10 must arrive in one unbroken piece, which shows that the hand-overs did not disturb
    // the send in progress.
    EXPECT_NE(reader.bytes().find(big), std::string::npos);
    EXPECT_EQ(hub.stderrText().find("Unable to open"), std::string::npos) << hub.stderrText();
    EXPECT_FALSE(std::filesystem::exists(home / "11"));
    EXPECT_EQ(ProfileFile(home / "resubmit.ini").getString("Resubmittals", "Resub1"), "");
}

TEST_F(ProgramFaults, AJournalThatIsAFifoIsRefusedWithAMessageAndTheStartGoesOn) {
    // Opening a FIFO for reading normally blocks until a writer appears, and none does here. A
    // start that simply opened the journal would hang, which the 10 s wait below turns into a
    // failure.
    ASSERT_EQ(::mkfifo((home / "queue.journal").c_str(), 0600), 0);
    writeFile(home / "5" / "a.ezt", "\x01Z00\x02"
                                    "AAJOB5\x04");
    LineReader reader(line);
    reader.start();
    Txhub hub(
        withHome({"--headless", "--exit-when-idle", "--", "5", "\"North\"", "\"Line\"", "\"555\"", "0", "0", "0", "0"}),
        errFile("hub"));
    EXPECT_EQ(hub.wait(10s), 0) << "held by the FIFO: " << hub.stderrText();
    EXPECT_NE(hub.stderrText().find("queue.journal is not a regular file"), std::string::npos) << hub.stderrText();
    EXPECT_TRUE(waitFor([&] { return reader.bytes().find("JOB5") != std::string::npos; }, 5s));
    EXPECT_FALSE(std::filesystem::exists(home / "5"));
    // symlink_status does not follow links, so this demands that a regular file itself now stands
    // in place of the FIFO.
    EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(home / "queue.journal")));
}

TEST_F(ProgramFaults, ABurstOfFailuresOnTopOfManyRecordsIsAllRecordedAndAllSecondStartsSucceed) {
    // 2000 earlier failures, each with a whole section.
    constexpr int kEarlier = 2000;
    constexpr int kBurst = 300;
    std::string index = "[Resubmittals]\r\n";
    std::string sections;
    // The earlier records use job numbers 10001 to 12000, clear of the burst's 1 to 300, so the
    // distinct numbers can be counted at the end.
    for (int i = 1; i <= kEarlier; ++i) {
        index += "Resub" + std::to_string(i) + "=" + std::to_string(10000 + i) + "\r\n";
        sections += "\r\n[" + std::to_string(10000 + i) + "]\r\n";
        for (int k = 0; k < 22; ++k) sections += "Key" + std::to_string(k) + "=value of the earlier record\r\n";
    }
    writeFile(home / "resubmit.ini", index + sections);
    for (int job = 1; job <= kBurst; ++job) writeFile(home / std::to_string(job) / "a.ezt", "MSG");

    Txhub hub(withHome({"--headless"}), errFile("hub"));
    ASSERT_TRUE(waitFor([] { return findClass(kMainClassName); })) << test::readFile(errFile("hub"));
    // The second starts go in waves of 50 at once; COM9 leads to no device.
    int failed = 0;
    // 300 / 50 gives 6 waves: wave 0 starts jobs 1 to 50, wave 5 jobs 251 to 300. kBurst must stay
    // a multiple of 50, or the last jobs would not be started.
    for (int wave = 0; wave < kBurst / 50; ++wave) {
        std::vector<std::unique_ptr<Txhub>> starts;
        for (int i = 1; i <= 50; ++i) {
            const std::string job = std::to_string(wave * 50 + i);
            starts.push_back(std::make_unique<Txhub>(
                withHome({job, "\"Gone\"", "\"Missing\"", "\"555\"", "0", "0", "0", "0"}), errFile("start")));
        }
        // Waiting begins after all 50 are started, so that they compete for the running copy.
        // Status 0 means the job was taken, not that it was sent.
        for (auto& start : starts)
            if (start->wait(60s) != 0) ++failed;
    }
    EXPECT_EQ(failed, 0);
    const ProfileFile resubmit(home / "resubmit.ini");
    // The sends fail after the second starts have had their answer, so the records may lag behind.
    // Entry 2000 + 300 = Resub2300 is the last one expected.
    EXPECT_TRUE(waitFor(
        [&] { return !resubmit.getString("Resubmittals", "Resub" + std::to_string(kEarlier + kBurst)).empty(); }, 60s));
    // A set drops repeated numbers, so a size of 2300 shows that no job was lost or overwritten by
    // another in the index.
    std::set<std::string> recorded;
    for (const auto& [key, value] : resubmit.entries("Resubmittals")) recorded.insert(value);
    EXPECT_EQ(recorded.size(), static_cast<std::size_t>(kEarlier + kBurst));
    for (int job = 1; job <= kBurst; ++job)
        EXPECT_EQ(resubmit.getString(std::to_string(job), "Driver Name"), "Missing") << job;
    // Without --exit-when-idle the copy would go on serving its port, so the test ends it.
    hub.signal(SIGKILL);
}

TEST_F(ProgramFaults, HeadlessCopiesThatExitWhenIdleEndWithNothingQueued) {
    writeFile(home / "8" / "notes.txt", "no job files");
    writeFile(home / "9" / "a.ezt", "MSG");
    std::vector<std::vector<std::string>> starts = {
        {"--headless", "--exit-when-idle"},
        {"--headless", "--exit-when-idle", "--", "77", "\"A\"", "\"Line\"", "\"\"", "0", "0", "0", "0"},
        {"--headless", "--exit-when-idle", "--", "8", "\"A\"", "\"Line\"", "\"\"", "0", "0", "0", "0"},
        {"--headless", "--exit-when-idle", "--", "007", "\"A\"", "\"Line\"", "\"\"", "0", "0", "0", "0"},
    };
    // A submission over the length limit, of a job that could otherwise go.
    for (const std::size_t size : {1024u, 1100u, 2000u}) {
        // The site name is padded to reach the exact size: head has 3 characters and tail 19, so
        // 1024 takes 1002 times 'x'. The limit is 1023, which makes 1024 the shortest text
        // refused.
        const std::string head = "9 \"", tail = "\" \"Line\" \"\" 0 0 0 0";
        starts.push_back(
            {"--headless", "--exit-when-idle", "--", head + std::string(size - head.size() - tail.size(), 'x') + tail});
    }
    for (const auto& args : starts) {
        Txhub hub(withHome(args), errFile("idle"));
        EXPECT_EQ(hub.wait(10s), 0) << args.size() << ": " << test::readFile(errFile("idle"));
    }
    EXPECT_TRUE(std::filesystem::exists(home / "8" / "notes.txt"));
    // Job 9 has a file that could be sent, so its survival shows that the overlong submissions
    // were refused and not cut to fit.
    EXPECT_TRUE(std::filesystem::exists(home / "9" / "a.ezt"));
}

TEST_F(ProgramFaults, ASecondStartIsToldWhenTheRunningCopyCannotQueueItsJob) {
    Txhub hub(withHome({"--headless"}), errFile("hub"));
    ASSERT_TRUE(waitFor([] { return findClass(kMainClassName); })) << test::readFile(errFile("hub"));

    // Another home: the running copy would look for the job in its own.
    TempDir other;
    writeFile(other / "31" / "a.ezt", "MSG");
    // Built without withHome(), since this start must name the other folder. The port class is
    // still shared, because both copies use the same runtime folder.
    Txhub elsewhere({"--home", other.path().string(), "31", "\"A\"", "\"Line\"", "\"\"", "0", "20", "21", "0"},
                    errFile("elsewhere"));
    EXPECT_EQ(elsewhere.wait(), 1);
    EXPECT_NE(test::readFile(errFile("elsewhere")).find("does not use the home folder"), std::string::npos)
        << test::readFile(errFile("elsewhere"));

    // Job numbers the copy refuses, and a job without a folder.
    writeFile(home / "7" / "a.ezt", "MSG");
    // "007" and "+7" are refused even though folder 7 exists, because a job number must be plain
    // decimal with no sign or leading zero. "70" is well formed but has no folder.
    for (const char* job : {"007", "+7", "70"}) {
        Txhub second(withHome({job, "\"A\"", "\"Line\"", "\"\"", "0", "20", "21", "0"}), errFile("second"));
        EXPECT_EQ(second.wait(), 1) << job;
        EXPECT_NE(test::readFile(errFile("second")).find("did not take the submission:"), std::string::npos)
            << test::readFile(errFile("second"));
    }
    EXPECT_TRUE(std::filesystem::exists(other / "31" / "a.ezt"));
    hub.signal(SIGKILL);
}

/// A simulator that takes its time: its handler waits until released.
class SlowSimulator {
public:
    SlowSimulator() {
        std::promise<bool> registered;
        auto ready = registered.get_future();
        // The thread starts in the constructor body, when the members declared after it are
        // already initialized. It holds the local promise by reference, so the constructor has to
        // wait for the result before it returns.
        thread_ = std::thread([this, &registered] {
            // The handler runs on the loop's own thread, so while it waits the loop serves nothing
            // else and the sender gets no reply.
            auto port = MessagePort::registerClass(kSimulatorClassName, loop_, [this](const PortMessage&) {
                while (!released_) std::this_thread::sleep_for(10ms);
                // Counted after the release, so messages() stays 0 while the handler is held.
                ++messages_;
                return std::int64_t{1};
            });
            registered.set_value(port != nullptr);
            if (port) loop_.run();
        });
        ok_ = ready.get();
    }
    ~SlowSimulator() {
        // Must come before the posted quit: a handler still waiting would keep the loop from
        // reaching it, and join() would hang.
        released_ = true;
        loop_.post([this] { loop_.quit(0); });
        thread_.join();
    }
    bool registered() const { return ok_; }
    void release() { released_ = true; }
    int messages() const { return messages_; }

private:
    PollLoop loop_;
    std::thread thread_;
    // Atomic because the test's thread writes it while the loop's thread polls it; messages_ is
    // shared the other way round.
    std::atomic<bool> released_{false};
    std::atomic<int> messages_{0};
    bool ok_ = false;
};

TEST_F(ProgramFaults, ASimulatorJobIsAnsweredBeforeItsHandOver) {
    // Declared before the hub so that it outlives it.
    SlowSimulator simulator;
    ASSERT_TRUE(simulator.registered());
    writeFile(home / "5" / "a.ezt", "SIMTEXT");
    Txhub hub(withHome({"--headless"}), errFile("hub"));
    ASSERT_TRUE(waitFor([] { return findClass(kMainClassName); }));
    // The simulator is still held at this point, so a reply of 1 can only come from a copy that
    // queues the job, answers, and hands the text over afterwards.
    EXPECT_EQ(sendCopyData(kMainClassName, kHandOverWParam, 0, "5 \"Sim\" \"VexilSimulator\" \"\" 0 0 0 0", 3000), 1)
        << "the reply does not wait for the simulator";
    simulator.release();
    // The release must follow the reply check above; done earlier, it would let a copy that
    // answers after the hand-over pass as well.
    EXPECT_TRUE(waitFor([&] { return simulator.messages() >= 1; })) << test::readFile(errFile("hub"));
    EXPECT_FALSE(std::filesystem::exists(home / "5"));
    hub.signal(SIGKILL);
}

}  // namespace
}  // namespace vexil::txhub
