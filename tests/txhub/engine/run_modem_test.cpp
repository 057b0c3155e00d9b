// The run through a fake Hayes modem on a pty (COM1), with the fake sign
// behind it, in virtual time.
#include <gmock/gmock.h>

#include "run_fixture.h"

namespace vexil::txhub::run_test {
namespace {

using test_peers::FakeModem;
using test_peers::FakeSign;
using ::testing::HasSubstr;

// Every file of the job is a text packet of the same length.
const std::size_t kFileSize = textPacket("01", "a.ezt").size();

class ModemRun : public RunFixture {
protected:
    ModemRun() : sign_(FakeSign::Transport::None), modem_(sign_) {
        ports_.map("COM1", modem_.slavePath());
        sign_.attach(loop_);
        modem_.attach(loop_);
        site("[Dial]\r\nPort=COM1\r\nModem=1\r\nDial Prefix=9,\r\nModem Init String=AT&C1\r\n");
        for (const char* name : {"a.ezt", "b.ezt", "c.ezt"}) writeJobFile(50, name, textPacket("01", name));
    }
    ~ModemRun() override {
        modem_.detach();
        sign_.detach();
    }
    std::size_t filePackets() const {
        std::size_t n = 0;
        for (const auto& p : sign_.packets())
            if (!p.isClearErrors() && !p.isReadStatus() && !p.isClock()) ++n;
        return n;
    }

    FakeSign sign_;
    FakeModem modem_;
};

TEST_F(ModemRun, AJobOfThreeFilesDialsOnceAndHangsUpOnce) {
    submit("50 \"Farm\" \"Dial\" \"5551234\" 1 0 0 0");
    settle();

    EXPECT_EQ(modem_.dials(), 1);
    EXPECT_EQ(modem_.hangUps(), 1);
    EXPECT_EQ(modem_.escapes(), 1);
    EXPECT_THAT(modem_.commands(), ::testing::Contains("ATDT9,5551234"));
    EXPECT_EQ(filePackets(), 3u);
    EXPECT_TRUE(sign_.packets().back().isClock());
    const std::string text = log();
    EXPECT_THAT(text, HasSubstr("Status:\tConnected\r\n"));
    EXPECT_EQ(text.find("Status:"), text.rfind("Status:")) << "one dial, one status line";
    const std::string size = std::to_string(kFileSize);
    EXPECT_THAT(text, HasSubstr("a.ezt\t" + size + "\tOK\r\nb.ezt\t" + size + "\tOK\r\nc.ezt\t" + size + "\tOK\r\n"));
    EXPECT_FALSE(std::filesystem::exists(folder(50)));
    EXPECT_TRUE(contains(statuses_, "Dialing 5551234 . . ."));
    EXPECT_TRUE(contains(statuses_, "Disconnecting Modem . . ."));
}

TEST_F(ModemRun, AFailedDialSendsNothingKeepsTheFilesAndRecordsTheJob) {
    modem_.setDialResult(FakeModem::DialResult::Busy);
    submit("50 \"Farm\" \"Dial\" \"5551234\" 1 0 0 0");
    settle();

    EXPECT_EQ(modem_.dials(), 1);
    EXPECT_EQ(modem_.hangUps(), 0) << "no hang-up after a failed dial";
    EXPECT_TRUE(sign_.packets().empty());
    EXPECT_THAT(log(), HasSubstr("Status:\tBusy\r\n"));
    for (const char* name : {"a.ezt", "b.ezt", "c.ezt"}) EXPECT_TRUE(std::filesystem::exists(folder(50) / name));
    EXPECT_EQ(errorBoxes_, 1);
    EXPECT_EQ(ProfileFile(home_ / "resubmit.ini").getString("50", "Network"), "1");
    EXPECT_TRUE(app_->doc().empty());
    EXPECT_TRUE(app_->view().jobList().empty());
    EXPECT_EQ(frame_.links, (std::vector<std::string>{"lend COM1", "take back"}));
    EXPECT_EQ(frame_.failures,
              std::vector<std::string>{"Job 50 to Farm could not be sent; see the Error Log (Alt+E)."});
}

TEST_F(ModemRun, TheElapsedTimeRunsWhileTheModemDials) {
    // The modem answers the dial after 7 s; the panel's clock is already
    // counting when the first file starts.
    modem_.setDialDelay(7000);
    std::string elapsedAtSending;
    std::string elapsed;
    app_->view().panel().setListener([&](int id, const std::string& text) {
        if (id == kCtlElapsedTime) elapsed = text;
        if (id == kCtlStatus && text == "Sending . . ." && elapsedAtSending.empty()) elapsedAtSending = elapsed;
    });
    submit("50 \"Farm\" \"Dial\" \"5551234\" 0 0 0 0");
    settle();

    ASSERT_EQ(modem_.dials(), 1);
    EXPECT_GE(elapsedAtSending, "0:00:07") << elapsedAtSending;
}

TEST_F(ModemRun, ACarrierLostInTheMiddleOfAFileEndsTheJobWithItsFilesKept) {
    // The carrier drops within the second file; the error check is off, so
    // only the modem's "NO CARRIER" tells that the file did not arrive.
    // Each file goes behind its 20 zero bytes: the drop comes 5 bytes into
    // the second packet.
    modem_.dropCarrierAfter(20 + kFileSize + 20 + 5);
    submit("50 \"Farm\" \"Dial\" \"5551234\" 0 0 0 0");
    settle();

    EXPECT_FALSE(std::filesystem::exists(folder(50) / "a.ezt"));
    EXPECT_TRUE(std::filesystem::exists(folder(50) / "b.ezt"));
    EXPECT_TRUE(std::filesystem::exists(folder(50) / "c.ezt"));
    const std::string size = std::to_string(kFileSize);
    EXPECT_THAT(log(), HasSubstr("a.ezt\t" + size + "\tOK\r\nb.ezt\t" + size + "\tCarrier lost.  \r\n"));
    EXPECT_EQ(errorBoxes_, 1);
    EXPECT_EQ(ProfileFile(home_ / "resubmit.ini").getString("Resubmittals", "Resub1"), "50");
}

}  // namespace
}  // namespace vexil::txhub::run_test
