// The job's files as the run finds them at their turn, not as they were when
// the job was queued: replaced by a FIFO, a symbolic link, or renamed over
// during the send; the configuration too, which is rewritten before it goes.
#include <atomic>
#include <chrono>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gmock/gmock.h>

#include "run_fixture.h"
#include "tests/support/fifo_guard.h"

namespace vexil::txhub::run_test {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

class FilesRun : public RunFixture {
protected:
    FilesRun() {
        recorder_.attach(loop_);
        ports_.map("COM3", line_.slavePath());
        site("[Line]\r\nPort=COM3\r\n");
    }
    ~FilesRun() override { recorder_.detach(); }
    std::string resubIndex(int n) const {
        return ProfileFile(home_ / "resubmit.ini").getString("Resubmittals", "Resub" + std::to_string(n));
    }

    test_peers::Pty line_;
    LineRecorder recorder_{line_};
};

// Feeds a FIFO to whoever opens it for reading within a few seconds, so that
// a run that opens it blocking gets its bytes instead of hanging the test.
class FifoFeeder {
public:
    FifoFeeder(std::filesystem::path fifo, std::string bytes)
        : thread_([this, fifo = std::move(fifo), bytes = std::move(bytes)] {
              const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
              while (!stop_ && std::chrono::steady_clock::now() < end) {
                  const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
                  if (fd >= 0) {
                      [[maybe_unused]] const auto n = ::write(fd, bytes.data(), bytes.size());
                      ::close(fd);
                      return;
                  }
                  std::this_thread::sleep_for(std::chrono::milliseconds(20));
              }
          }) {}
    ~FifoFeeder() {
        stop_ = true;
        thread_.join();
    }

private:
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

TEST_F(FilesRun, AFifoOrALinkSwappedInAfterQueueingIsNotSentAndTheJobIsKept) {
    test::TempDir outside;
    test::writeFile(outside / "secret", "SECRET-BYTES");
    writeJobFile(21, "a.ezt", textPacket("01", "FIRST"));
    writeJobFile(21, "b.ezt", textPacket("01", "SECOND"));
    writeJobFile(21, "c.ezt", textPacket("01", "THIRD"));
    app_->queueSubmission("21 \"North\" \"Line\" \"555\" 0 0 0 0");
    // Before their turn, b.ezt becomes a FIFO and c.ezt a link out of the folder.
    std::filesystem::remove(folder(21) / "b.ezt");
    ASSERT_EQ(::mkfifo((folder(21) / "b.ezt").c_str(), 0600), 0);
    std::filesystem::remove(folder(21) / "c.ezt");
    std::filesystem::create_symlink(outside / "secret", folder(21) / "c.ezt");
    {
        FifoFeeder feeder(folder(21) / "b.ezt", "FIFO-BYTES");
        loop_.dispatchPending();
        settle();
    }

    EXPECT_THAT(recorder_.all(), HasSubstr("FIRST"));
    EXPECT_THAT(recorder_.all(), Not(HasSubstr("FIFO-BYTES")));
    EXPECT_THAT(recorder_.all(), Not(HasSubstr("SECRET-BYTES")));
    EXPECT_TRUE(contains(prompt_.errors, "Unable to open " + (folder(21) / "b.ezt").string() + "."));
    EXPECT_TRUE(contains(prompt_.errors, "Unable to open " + (folder(21) / "c.ezt").string() + "."));
    // Nothing of the job is lost: the FIFO and the link stay, the job is recorded.
    EXPECT_TRUE(std::filesystem::is_symlink(folder(21) / "c.ezt"));
    EXPECT_TRUE(std::filesystem::is_fifo(folder(21) / "b.ezt"));
    EXPECT_TRUE(std::filesystem::exists(outside / "secret"));
    EXPECT_EQ(resubIndex(1), "21");
    EXPECT_TRUE(app_->doc().empty());
}

TEST_F(FilesRun, AConfigurationSwappedForAFifoOrALinkIsRefusedAndTheKeptOneStays) {
    // Each job runs a sequence, so its configuration is rewritten before it
    // goes; before its turn the configuration moves to config.old (as a
    // rewrite that could not write leaves it) and config.tbl becomes a FIFO
    // (job 31) or a link out of the folder (job 32).
    test::TempDir outside;
    const std::string config = "\x01Z01\x02E$AAU0100E010\x04";
    test::writeFile(outside / "config", config);
    for (int job : {31, 32}) {
        writeJobFile(job, "config.tbl", config);
        writeJobFile(job, "run.seq",
                     "\x01Z01\x02"
                     "ESEQ\x04");
        writeJobFile(job, "a.ezt", textPacket("01", "AFTER" + std::to_string(job)));
        app_->queueSubmission(std::to_string(job) + " \"North\" \"Line\" \"555\" 0 0 0 0");
        std::filesystem::rename(folder(job) / "config.tbl", folder(job) / "config.old");
    }
    std::filesystem::create_symlink(outside / "config", folder(32) / "config.tbl");
    test_support::FifoGuard fifo(folder(31) / "config.tbl");
    ASSERT_TRUE(fifo.made());
    const auto start = std::chrono::steady_clock::now();
    loop_.dispatchPending();
    settle();
    const auto took = std::chrono::steady_clock::now() - start;

    EXPECT_FALSE(fifo.released()) << "the run waited on the FIFO";
    EXPECT_LT(took, std::chrono::milliseconds(1500));
    for (int job : {31, 32}) {
        SCOPED_TRACE(job);
        EXPECT_TRUE(contains(prompt_.errors, "Unable to open " + (folder(job) / "config.tbl").string() + "."));
        EXPECT_THAT(recorder_.all(), HasSubstr("AFTER" + std::to_string(job)));
        EXPECT_EQ(test::readFile(folder(job) / "config.old"), config) << "the job's configuration is kept";
    }
    EXPECT_THAT(recorder_.all(), Not(HasSubstr("AAU01"))) << "no configuration went out";
    EXPECT_TRUE(std::filesystem::is_fifo(folder(31) / "config.tbl"));
    EXPECT_TRUE(std::filesystem::is_symlink(folder(32) / "config.tbl"));
    EXPECT_EQ(test::readFile(outside / "config"), config) << "nothing is written through the link";
    EXPECT_EQ(resubIndex(1), "31");
    EXPECT_EQ(resubIndex(2), "32");
}

TEST_F(FilesRun, ALastFileThatVanishedStillRecordsTheJob) {
    writeJobFile(23, "a.ezt", textPacket("01", "FIRST"));
    writeJobFile(23, "b.ezt", textPacket("01", "SECOND"));
    app_->queueSubmission("23 \"North\" \"Line\" \"555\" 0 0 0 0");
    std::filesystem::remove(folder(23) / "b.ezt");
    loop_.dispatchPending();
    settle();

    EXPECT_THAT(recorder_.all(), HasSubstr("FIRST"));
    EXPECT_EQ(resubIndex(1), "23") << "the emptied folder does not hide the file that never went";
}

TEST_F(FilesRun, AJobWhoseFolderWentBeforeItsTurnIsDroppedWithoutARecord) {
    writeJobFile(27, "a.ezt", textPacket("01", "GONE"));
    writeJobFile(28, "a.ezt", textPacket("01", "BEHIND"));
    app_->queueSubmission("27 \"North\" \"Line\" \"555\" 0 0 0 0");
    app_->queueSubmission("28 \"South\" \"Line\" \"556\" 0 0 0 0");
    std::filesystem::remove_all(folder(27));
    loop_.dispatchPending();
    settle();

    EXPECT_THAT(recorder_.all(), HasSubstr("BEHIND"));
    EXPECT_EQ(resubIndex(1), "") << "a job with nothing left is no failure";
    EXPECT_TRUE(contains(prompt_.errors, "Job 27 has no job folder (" + folder(27).string() +
                                             ") any more; it is dropped with nothing to send."));
    EXPECT_TRUE(app_->doc().empty());
    EXPECT_TRUE(app_->view().jobList().empty());
    EXPECT_FALSE(std::filesystem::exists(folder(28)));
}

TEST_F(FilesRun, AFileRenamedOverDuringItsSendIsKept) {
    const std::string first = textPacket("01", std::string(64 * 1024, 'o'));
    const std::string fresh = textPacket("01", "NEW VERSION");
    writeJobFile(22, "a.ezt", first);
    test::writeFile(home_ / "incoming.ezt", fresh);
    bool renamed = false;
    recorder_.onBytes = [&](const std::string&) {
        if (renamed) return;
        renamed = true;
        std::filesystem::rename(home_ / "incoming.ezt", folder(22) / "a.ezt");
    };
    submit("22 \"North\" \"Line\" \"555\" 0 0 0 0");
    settle();

    ASSERT_TRUE(renamed);
    EXPECT_EQ(test::readFile(folder(22) / "a.ezt"), fresh) << "the new version waits for its own send";
    EXPECT_EQ(resubIndex(1), "22");
    EXPECT_THAT(log(), HasSubstr("a.ezt was replaced while it was sent"));
}

TEST_F(FilesRun, ASiteNameOrAddressCannotForgeLogLines) {
    writeJobFile(24, "a.ezt", textPacket("01", "FIRST"));
    submit("24 \"North\r\nJob Ended:\tforged\" \"Line\" \"555\n\x01x\" 0 0 0 0");
    settle();
    EXPECT_THAT(log(), HasSubstr("Site:\tNorth\\r\\nJob Ended:\\tforged\r\nPhone:\t555\\n\\x01x\r\n"));
    EXPECT_THAT(log(), Not(HasSubstr("\r\nJob Ended:\tforged")));
}

TEST_F(FilesRun, AJobDroppedAtItsEndLeavesNoPacketHeaderForTheNextJobOfItsNumber) {
    // Job 26 reaches its sign at address 01, then its last file is missing.
    writeJobFile(26, "a.ezt", textPacket("01", "FIRST"));
    writeJobFile(26, "b.ezt", textPacket("01", "SECOND"));
    app_->queueSubmission("26 \"North\" \"Line\" \"555\" 0 0 0 0");
    std::filesystem::remove(folder(26) / "b.ezt");
    loop_.dispatchPending();
    settle();
    // A later job 26 for the sign at address 07 sets that sign's clock.
    std::filesystem::remove_all(folder(26));
    recorder_.bursts.clear();
    writeJobFile(26, "c.ezt", textPacket("07", "LATER"));
    submit("26 \"North\" \"Line\" \"555\" 0 0 0 0");
    settle();
    const std::string bytes = recorder_.all();
    EXPECT_THAT(bytes, HasSubstr("LATER"));
    EXPECT_THAT(bytes, HasSubstr("\x01Z07\x02"
                                 "E'S"));
    EXPECT_THAT(bytes, Not(HasSubstr("Z01"))) << "the clock went to the earlier job's address";
}

TEST_F(FilesRun, TheTwentyFourHourSettingReachesTheSignsClock) {
    // Read by the run when it sets the clock: the setting as it is then.
    for (const auto& [setting, format] : {std::pair{"0", "E'S"}, std::pair{"1", "E'M"}}) {
        test::writeFile(settingsFile(), std::string("[Settings]\r\n24HourClock=") + setting + "\r\n");
        recorder_.bursts.clear();
        writeJobFile(27, "a.ezt", textPacket("01", "CLOCK"));
        submit("27 \"North\" \"Line\" \"555\" 0 0 0 0");
        settle();
        EXPECT_THAT(recorder_.all(), HasSubstr(std::string("\x01Z01\x02") + format + "\x03")) << setting;
    }
}

}  // namespace
}  // namespace vexil::txhub::run_test
