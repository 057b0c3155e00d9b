// Clearing, checking and clock setting against a fake sign on a pty (serial
// sites) and on a loopback TCP port (TCP/IP sites), in virtual time.
#include "txhub/engine/sign_check.h"

#include <sstream>

#include <gmock/gmock.h>

#include "link_fixture.h"
#include "signproto/packet_writer.h"
#include "txhub/engine/tcp_link.h"
#include "txhub/jobs/resources.h"

namespace vexil::txhub::engine_test {
namespace {

using test_peers::FakeSign;
using test_peers::ReceivedPacket;
using ::testing::ElementsAre;

// The head of a job file that names three signs, in each notation.
const std::string kRawHead = std::string("\x01") + "Z01,Z02,Z03" + "\x02" + "AA" + "hello" + "\x04";
// The control bytes are spelled out as text: _01, _02 and _04 stand for 0x01, 0x02 and 0x04. The
// bracket form below writes ] and then the byte plus 0x20, so 0x01 becomes ]! and 0x04 becomes ]$.
const std::string kUnderscoreHead = "_01Z01,Z02,Z03_02AAhello_04";
const std::string kBracketHead = "]!Z01,Z02,Z03]\"AAhello]$";

// Keeps the order of arrival, so ElementsAre on the result also proves the order of sending.
std::vector<ReceivedPacket> ofKind(const std::vector<ReceivedPacket>& all, bool (ReceivedPacket::*is)() const) {
    std::vector<ReceivedPacket> out;
    for (const auto& p : all)
        if ((p.*is)()) out.push_back(p);
    return out;
}

std::vector<std::string> addresses(const std::vector<ReceivedPacket>& packets) {
    std::vector<std::string> out;
    for (const auto& p : packets) out.push_back(p.addressText());
    return out;
}

// Puts the fake sign at the far end of the serial link. The sign reads on the same loop as the
// code under test, so it sees bytes only while that loop runs. The destructor's detach may be the
// second one, since a test can detach the sign itself.
class SerialCheck : public LinkFixture {
protected:
    SerialCheck() : sign_(FakeSign::Transport::Pty) {
        sign_.attach(loop_);
        openSerial(sign_.slavePath());
    }
    ~SerialCheck() override { sign_.detach(); }

    // clearErrors leaves the address list in the SignCheck and checkErrors asks those signs, so
    // both calls must go to one object. With the check off, the clear is skipped and only the
    // file's result is produced.
    CheckOutcome clearAndCheck(const std::string& head, bool errorCheck = true) {
        SignCheck check;
        if (errorCheck) check.clearErrors(link_, head);
        return check.checkErrors(link_, job_, errorCheck);
    }

    FakeSign sign_;
};

TEST_F(SerialCheck, ThreeSignsAreClearedAndCheckedInHeaderOrderBehindThePreamble) {
    const CheckOutcome out = clearAndCheck(kRawHead);

    EXPECT_FALSE(out.error);
    EXPECT_EQ(out.text, "OK");
    EXPECT_EQ(observer_.log, "message.ezt\t321\tOK\r\n");
    EXPECT_THAT(observer_.statuses, ElementsAre("Clearing Errors . . .", "Checking for Errors . . ."));

    const auto packets = sign_.packets();
    // Fatal, because the loop below indexes the first three packets.
    ASSERT_EQ(packets.size(), 6u);
    const auto clears = ofKind(packets, &ReceivedPacket::isClearErrors);
    const auto reads = ofKind(packets, &ReceivedPacket::isReadStatus);
    EXPECT_THAT(addresses(clears), ElementsAre("Z01", "Z02", "Z03"));
    EXPECT_THAT(addresses(reads), ElementsAre("Z01", "Z02", "Z03"));
    // Every clear comes first; raw packets carry the preamble, both kinds.
    for (std::size_t i = 0; i < 3; ++i) EXPECT_TRUE(packets[i].isClearErrors());
    for (const auto& p : packets) {
        EXPECT_EQ(p.zerosBefore, 20u);
        EXPECT_EQ(p.notation, signproto::Notation::Raw);
    }
    // The literal is split because a hex escape takes every hex digit after it: \x02E4 in one
    // piece would be a single escape, not 0x02 followed by E4.
    EXPECT_EQ(clears[0].decoded, std::string("\x01Z01\x02"
                                             "E4\x04"));
}

TEST_F(SerialCheck, NotationsOfTheHeaderAreKeptAndOnlyRawReadsGetThePreamble) {
    struct Case {
        const std::string* head;
        signproto::Notation notation;
        const char* firstClear;
    };
    const Case cases[] = {
        {&kUnderscoreHead, signproto::Notation::Underscore, "_01Z01_02E4_04"},
        {&kBracketHead, signproto::Notation::Bracket, "]!Z01]\"E4]$"},
    };
    for (const Case& c : cases) {
        // Drops the packets of the case before; otherwise the second case would count twelve
        // instead of six.
        sign_.clear();
        observer_.log.clear();
        const CheckOutcome out = clearAndCheck(*c.head);
        EXPECT_EQ(out.text, "OK") << *c.head;
        const auto packets = sign_.packets();
        ASSERT_EQ(packets.size(), 6u) << *c.head;
        EXPECT_EQ(packets[0].encoded, c.firstClear);
        for (std::size_t i = 0; i < packets.size(); ++i) {
            EXPECT_EQ(packets[i].notation, c.notation);
            // Packets 0 to 2 are the clears, which carry the 20 zeros in these notations too; 3 to
            // 5 are the status reads, which do not.
            EXPECT_EQ(packets[i].zerosBefore, i < 3 ? 20u : 0u) << "packet " << i << " of " << *c.head;
        }
    }
}

// Texts run from the highest bit down: 0x0E is 0x08, 0x04 and 0x02, and the framing error of 0x02
// comes last. 0x40 yields no text, so a status other than zero can still be OK. The prefix is the
// address without its Z.
TEST_F(SerialCheck, StatusBytesGiveTheirTextsPerAddressInBitOrder) {
    struct Case {
        std::uint8_t status;
        const char* text;
    };
    const Case cases[] = {
        {0x11, "01:Serial checksum error.  01:Parity error.  "},
        {0x20, "01:Illegal command code, file label or illegal read or write SPECIAL FUNCTION.  "},
        {0x0E, "01:Insufficient buffer space (overflow).  01:Serial time-out (time-out period exceeded).  "
               "01:Bit framing error (incorrect baud rate).  "},
        {0x40, "OK"},
    };
    const std::string head = std::string("\x01") + "Z01" + "\x02" + "AAx" + "\x04";
    for (const Case& c : cases) {
        sign_.setStatus(c.status);
        observer_.log.clear();
        const CheckOutcome out = clearAndCheck(head);
        EXPECT_EQ(out.text, c.text) << int{c.status};
        EXPECT_EQ(out.error, std::string(c.text) != "OK");
        EXPECT_EQ(observer_.log, std::string("message.ezt\t321\t") + c.text + "\r\n");
    }
}

TEST_F(SerialCheck, EachSignOfTheListAnswersForItself) {
    // The key is the address without its Z. Signs 01 and 03 report no error and add nothing to the
    // text, not even an OK.
    sign_.setStatusFor("02", 0x02);
    const CheckOutcome out = clearAndCheck(kRawHead);
    EXPECT_TRUE(out.error);
    EXPECT_EQ(out.text, "02:Bit framing error (incorrect baud rate).  ");
}

// The sign has five seconds to answer: 4500 ms is in time, while 6000 ms is too late and reads the
// same as silence.
TEST_F(SerialCheck, ASilentOrTooLateSignIsNoResponseAndALateOneWithinFiveSecondsCounts) {
    const std::string head = std::string("\x01") + "Z01" + "\x02" + "AAx" + "\x04";
    struct Case {
        bool silent;
        TickMs delay;
        const char* text;
    };
    const Case cases[] = {
        {true, 0, "01:No response from sign.  "},
        {false, 6000, "01:No response from sign.  "},
        {false, 4500, "OK"},
    };
    for (const Case& c : cases) {
        sign_.setSilent(c.silent);
        sign_.setReplyDelay(c.delay);
        const TickMs start = clock_.ticks();
        const CheckOutcome out = clearAndCheck(head);
        EXPECT_EQ(out.text, c.text) << c.delay;
        // The 300 ms pause comes before the request, then the answer's wait.
        EXPECT_GE(clock_.ticks() - start, kCheckPauseMs);
        // With no answer at all the whole wait must pass: 300 ms of pause plus 5000 ms for the
        // sign, so at least 5300 ms.
        if (c.silent) {
            EXPECT_GE(clock_.ticks() - start, kCheckPauseMs + 5000);
        }
        // A late answer still on its way is not left for the next check.
        loop_.delay(3000);
    }
}

TEST_F(SerialCheck, WithTheCheckOffOrOnAPagerSiteNothingIsSentAndTheFileIsOk) {
    CheckOutcome out = clearAndCheck(kRawHead, false);
    EXPECT_EQ(out.text, "OK");
    job_.wireless = 1;
    SignCheck check;
    out = check.checkErrors(link_, job_, true);
    EXPECT_EQ(out.text, "OK");
    // Gives a packet sent by mistake time to reach the sign; without this run of the loop an empty
    // list would prove nothing.
    loop_.delay(100);
    EXPECT_TRUE(sign_.packets().empty());
    EXPECT_EQ(observer_.log, "message.ezt\t321\tOK\r\nmessage.ezt\t321\tOK\r\n");
}

// The clears go out while the line is up, so the three addresses are already known. After the
// hang-up each of them still gets its own text.
TEST_F(SerialCheck, ALineThatGoesAwayMidJobIsAnErrorNotOk) {
    SignCheck check;
    check.clearErrors(link_, kRawHead);
    sign_.detach();
    sign_.pty()->hangUp();  // the far end is unplugged
    const CheckOutcome out = check.checkErrors(link_, job_, true);
    EXPECT_TRUE(out.error);
    EXPECT_EQ(out.text, "01:No response from sign.  02:No response from sign.  03:No response from sign.  ");
}

TEST_F(SerialCheck, TheAddressListIsReadFromAnOpenFileWhichIsReturnedToItsStart) {
    std::istringstream file(kRawHead);
    // Offset 5 is the start of Z02, so all three addresses are found only if clearErrors goes back
    // to the start before it reads.
    file.seekg(5);
    SignCheck check;
    check.clearErrors(link_, file);
    EXPECT_EQ(check.addresses().size(), 3u);
    // tellg gives -1 on a failed stream, so 0 shows both the position and a stream that can still
    // be read.
    EXPECT_EQ(file.tellg(), 0);
    std::string all((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_EQ(all, kRawHead);
    check.checkErrors(link_, job_, true);
    // checkErrors uses up the list, so the addresses of one file are not asked again for the next.
    EXPECT_TRUE(check.addresses().empty());
}

// The clock packet: 24-hour format, offset 2, 23:30 on Saturday 31 December
// 2005 gives 01:30 on Sunday 1 January 2006.
TEST_F(SerialCheck, ClockPacketCarriesTheShiftedTimeAfterThePreamble) {
    clock_.setNow(utcTime(2005, 12, 31, 23, 30));
    // The last argument picks the 24-hour format, command E'M. The two hours are added before
    // time, weekday and date are formed, so all three pass midnight together.
    setClock(link_, std::string("\x01") + "Z00" + "\x02", 2, true);
    loop_.delay(100);  // the sign reads on this loop
    const auto packets = sign_.packets();
    ASSERT_EQ(packets.size(), 1u);
    EXPECT_EQ(packets[0].zerosBefore, 20u);
    // The weekday counts Sunday as 1. The date is month, day and two-digit year, as 030203 for 2
    // March 2003 shows in the pager test.
    EXPECT_THAT(packets[0].commands(), ElementsAre("E'M", "E 0130", "E&1", "E;010106"));
    // Each of the first three commands is closed by ETX and its checksum.
    const std::string& d = packets[0].decoded;
    // The date command comes last and is closed by 0x04 instead, so there is no checksum to look
    // for after it.
    EXPECT_NE(d.find(std::string("E'M\x03") + signproto::checksumText(signproto::checksum("E'M"))), std::string::npos);
    EXPECT_NE(d.find(std::string("E 0130\x03") + signproto::checksumText(signproto::checksum("E 0130"))),
              std::string::npos);
}

TEST_F(SerialCheck, PagerSitesGetTheClockInBracketNotationBetweenHeaderAndTrailer) {
    clock_.setNow(utcTime(2003, 3, 2, 7, 5));
    job_.wireless = 1;
    job_.pagerHeaderBytes = "HDR\x02";
    job_.pagerTrailerBytes = "TRL";
    // The header is given in underscore notation, yet the packet goes out in brackets: on a pager
    // site the job's wireless setting decides, not the header.
    setClock(link_, "_01Z00_02", 0, true);
    loop_.delay(100);
    const auto packets = sign_.packets();
    ASSERT_EQ(packets.size(), 1u);
    EXPECT_EQ(packets[0].notation, signproto::Notation::Bracket);
    EXPECT_EQ(packets[0].zerosBefore, 0u);
    EXPECT_EQ(packets[0].between, "HDR\x02");
    EXPECT_THAT(packets[0].commands(), ElementsAre("E'M", "E 0705", "E&1", "E;030203"));
    // The trailer comes after the closing ]$ and belongs to no packet, so the sign still holds it
    // as pending bytes.
    EXPECT_EQ(sign_.pending(), "TRL");
}

TEST(ClockPacket, UnderscoreHeaderGivesUnderscoreSeparatorsAndTwelveHourFormat) {
    // This test has no fixture to set the time zone, and the expected 0705 holds only in UTC.
    useUtc();
    const std::string p = clockPacketFor("_01Z00_02", utcTime(2003, 3, 2, 7, 5), 0, false, false);
    EXPECT_EQ(p, "_01Z00_02E'S_03" + signproto::checksumText(signproto::checksum("E'S")) + "_02E 0705_03" +
                     signproto::checksumText(signproto::checksum("E 0705")) + "_02E&1_03" +
                     signproto::checksumText(signproto::checksum("E&1")) + "_02E;030203_04");
}

// The captured header includes the STX itself, so a command can be put straight behind it. Zeros
// in front are dropped, and text without a header gives an empty string.
TEST(PacketHeader, IsCapturedUpToTheFirstStxInTheFilesNotation) {
    EXPECT_EQ(capturePacketHeader(std::string(20, '\0') + "\x01Z00\x02"
                                                          "AAx\x04"),
              "\x01Z00\x02");
    EXPECT_EQ(capturePacketHeader("_01Z00_02AAx_04"), "_01Z00_02");
    EXPECT_EQ(capturePacketHeader("]!Z00]\"AAx]$"), "]!Z00]\"");
    EXPECT_EQ(capturePacketHeader("no packet"), "");
}

// The sign must be attached and its port copied into the job before beginFile connects. The
// constructor uses EXPECT because the fatal ASSERT macros cannot be used there. Teardown closes
// the client before the sign goes away.
class TcpCheck : public LinkFixture {
protected:
    TcpCheck() : sign_(FakeSign::Transport::Tcp), tcp_(loop_, prompt_) {
        sign_.attach(loop_);
        job_.tcpip = 1;
        job_.ipAddress = "127.0.0.1";
        job_.ipPort = sign_.port();
        link_.link = &tcp_;
        EXPECT_TRUE(tcp_.open(job_));       // makes the client and its socket
        EXPECT_TRUE(tcp_.beginFile(job_));  // the run's lead-in: connects
    }
    ~TcpCheck() override {
        tcp_.close();
        sign_.detach();
    }

    FakeSign sign_;
    TcpLink tcp_;
};

TEST_F(TcpCheck, ClearAndCheckGoOverTheConnectionWithoutPreamble) {
    sign_.setStatus(0x11);
    SignCheck check;
    check.clearErrors(link_, "]!Z01]\"AAx]$");
    const CheckOutcome out = check.checkErrors(link_, job_, true);
    EXPECT_EQ(out.text, "01:Serial checksum error.  01:Parity error.  ");
    const auto packets = sign_.packets();
    ASSERT_EQ(packets.size(), 2u);
    EXPECT_EQ(packets[0].encoded, "]!Z01]\"E4]$");
    EXPECT_EQ(packets[1].encoded, "]!Z01]\"F*]$");
    for (const auto& p : packets) EXPECT_EQ(p.zerosBefore, 0u);
    // The connection made in the fixture's constructor serves both the clear and the status read.
    EXPECT_EQ(sign_.connections(), 1u);
}

// A kept failure outranks the sign's answer and is reported even with the check off, where the
// file would otherwise be OK.
TEST_F(TcpCheck, AKeptSocketErrorIsReportedInsteadOfTheSignAndCleared) {
    for (bool errorCheck : {false, true}) {
        tcp_.keepFailure(ports::LinkError::system(104));
        SignCheck check;
        if (errorCheck) check.clearErrors(link_, "]!Z01]\"AAx]$");
        const CheckOutcome out = check.checkErrors(link_, job_, errorCheck);
        EXPECT_TRUE(out.error);
        EXPECT_EQ(out.text, "Socket Error: 104");
        EXPECT_FALSE(tcp_.lastFailure().failed());
        // Cleared: the next file is judged on its own.
        EXPECT_EQ(check.checkErrors(link_, job_, false).text, "OK");
    }
}

TEST_F(TcpCheck, ASignThatClosesTheConnectionLeavesASocketErrorOrNoResponseButNeverOk) {
    sign_.detach();  // closes the accepted connection
    // Lets the loop run so that the close can reach the client before anything is sent. Either
    // error text is accepted afterwards; only OK would be wrong.
    loop_.delay(50);
    SignCheck check;
    check.clearErrors(link_, "]!Z01]\"AAx]$");
    const CheckOutcome out = check.checkErrors(link_, job_, true);
    EXPECT_TRUE(out.error);
    EXPECT_NE(out.text, "OK");
}

}  // namespace
}  // namespace vexil::txhub::engine_test
