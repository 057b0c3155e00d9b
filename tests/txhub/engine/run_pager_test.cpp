// Pager (wireless) jobs on a recorded line as COM1: packets framed by the
// pager header and trailer, paced by the packet delay in virtual time; and
// the operator removing the active job in the middle of its file.
#include <gmock/gmock.h>

#include "run_fixture.h"

namespace vexil::txhub::run_test {
namespace {

using ::testing::HasSubstr;

const std::string kHeader = "{PG 777}";
const std::string kTrailer = "{END}";

class PagerRun : public RunFixture {
protected:
    PagerRun() : recorder_(line_) {
        ports_.map("COM1", line_.slavePath());
        recorder_.attach(loop_);
        site("[Pager]\r\nPort=COM1\r\nWireless=1\r\nPacketSize=150\r\nPacketDelay=3\r\n"
             "Pager Header={PG [CAP CODE]}\r\nPager Trailer={END}\r\n");
        // A text packet of 400 bytes in all.
        std::string text(392, ' ');
        for (std::size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char>('A' + i % 26);
        data_ = textPacket("01", text);
        writeJobFile(60, "m.ezt", data_);
    }

    test_peers::Pty line_;
    LineRecorder recorder_;
    std::string data_;
};

TEST_F(PagerRun, FourHundredBytesGoInThreePacketsPacedByThePacketDelay) {
    ASSERT_EQ(data_.size(), 400u);
    submit("60 \"Route 9\" \"Pager\" \"777\" 1 0 0 0");
    settle();

    const std::string packets = kHeader + data_.substr(0, 150) + kTrailer + kHeader + data_.substr(150, 150) +
                                kTrailer + kHeader + data_.substr(300) + kTrailer;
    const std::string all = recorder_.all();
    ASSERT_GE(all.size(), packets.size());
    EXPECT_EQ(all.substr(0, packets.size()), packets);
    // The clock follows behind its own header, in bracket notation, and the trailer.
    const std::string clock = all.substr(packets.size());
    EXPECT_EQ(clock.substr(0, kHeader.size() + 3), kHeader + "]!Z");
    EXPECT_EQ(clock.substr(clock.size() - kTrailer.size() - 2), "]$" + kTrailer);

    // Each packet waits for the delay counted down by the one-second tick:
    // at least two and at most three seconds after the previous trailer.
    const std::size_t packet = kHeader.size() + 150 + kTrailer.size();
    for (std::size_t n = 1; n <= 2; ++n) {
        const TickMs gap = recorder_.tickOf(n * packet) - recorder_.tickOf(n * packet - 1);
        EXPECT_GE(gap, 2000u) << "packet " << n + 1;
        EXPECT_LE(gap, 3000u + 100u) << "packet " << n + 1;
    }
    EXPECT_FALSE(std::filesystem::exists(folder(60)));
    EXPECT_EQ(std::count(statuses_.begin(), statuses_.end(), "Clearing Errors . . ."), 0)
        << "pager sites are neither cleared nor checked";
}

TEST_F(PagerRun, RemovingTheActiveJobMidFileEndsItWithoutARecord) {
    // The operator removes the job while the first packet's delay runs.
    EventLoop::Id timer = 0;
    timer = loop_.startTimer(1500, [&] {
        loop_.stopTimer(timer);
        app_->view().jobList().setSelected(0, true);
        app_->sendCommand(kCmdRemoveSelected);
    });
    submit("60 \"Route 9\" \"Pager\" \"777\" 0 0 0 0");
    settle();

    EXPECT_EQ(recorder_.all(), kHeader + data_.substr(0, 150) + kTrailer) << "no further packet, no clock";
    EXPECT_TRUE(contains(statuses_, "Terminating . . ."));
    EXPECT_THAT(log(), HasSubstr("Job Terminated By User\r\nJob Started:\t"));
    EXPECT_EQ(resubmit(), "");
    EXPECT_EQ(errorBoxes_, 0);
    EXPECT_FALSE(std::filesystem::exists(folder(60))) << "a job the operator removed is emptied";
    EXPECT_TRUE(app_->doc().empty());
    EXPECT_TRUE(app_->view().jobList().empty());
}

}  // namespace
}  // namespace vexil::txhub::run_test
