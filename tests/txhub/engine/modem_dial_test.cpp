// Dialing and hanging up through a fake Hayes modem on a pty, with a fake
// sign behind it, in virtual time.
#include "txhub/engine/modem_dial.h"

#include <gmock/gmock.h>

#include "link_fixture.h"
#include "txhub/engine/sign_check.h"
#include "txhub/jobs/resources.h"

namespace vexil::txhub::engine_test {
namespace {

using test_peers::FakeModem;
using test_peers::FakeSign;
using ::testing::ElementsAre;

// Dials and hangs up over a fake modem with a fake sign behind it, on the fixture's virtual loop.
// The constructor attaches both peers, opens the serial port on the modem's pty and fills in a
// modem job; tests then script the modem, call dialModem and compare the outcome, the log and the
// commands the modem saw. The destructor detaches both peers while the loop still exists; the base
// class closes the port afterwards. The last test needs no link and checks the reply
// classification alone.
class ModemDial : public LinkFixture {
protected:
    ModemDial() : sign_(FakeSign::Transport::None), modem_(sign_) {
        sign_.attach(loop_);
        modem_.attach(loop_);
        openSerial(modem_.slavePath());
        job_.modem = 1;
        // The prefix goes straight in front of the address, so the dial command is "ATDT" + "9," +
        // "5551234".
        job_.dialPrefix = "9,";
        job_.address = "5551234";
    }
    ~ModemDial() override {
        modem_.detach();
        sign_.detach();
    }

    // Declared before modem_, which is constructed with it, and so destroyed after it.
    FakeSign sign_;
    FakeModem modem_;
};

TEST_F(ModemDial, ConnectsAfterTheSetUpCommandsAndLogsTheStatus) {
    job_.modemInitString = "AT&C1";
    const TickMs start = clock_.ticks();
    const DialOutcome out = dialModem(link_);
    EXPECT_TRUE(out.connected);
    EXPECT_EQ(out.textId, kStrConnected);
    EXPECT_EQ(out.reply, "CONNECT 9600");
    EXPECT_EQ(observer_.log, "Status:\tConnected\r\n");
    // ElementsAre fixes both order and count: the job's own init string comes after the four fixed
    // commands and before the dial, and an extra command would fail here.
    EXPECT_THAT(modem_.commands(), ElementsAre("ATZ", "ATE0", "ATF1", "ATS7=45", "AT&C1", "ATDT9,5551234"));
    EXPECT_TRUE(modem_.online());
    // Five commands each answered "OK" with the 500 ms settle pause, and the
    // 2-second wait before the dial.
    EXPECT_GE(clock_.ticks() - start, 5 * 500 + 2000u);
}

TEST_F(ModemDial, RepliesAreClassifiedAndOnlyConnectSucceeds) {
    struct Case {
        FakeModem::DialResult result;
        const char* text;  // in place of the result's own reply, when set
        int id;
    };
    // "busy" and "BUSY " differ only in case and a trailing blank: case is ignored, but the blank
    // makes the reply unknown. CONNECT may have more text after it.
    const Case cases[] = {
        {FakeModem::DialResult::Busy, nullptr, kStrBusy},
        {FakeModem::DialResult::NoCarrier, nullptr, kStrNoCarrier},
        {FakeModem::DialResult::NoAnswer, nullptr, kStrNoAnswer},
        {FakeModem::DialResult::Busy, "busy", kStrBusy},
        {FakeModem::DialResult::Busy, "BUSY ", kStrUnknownError},
        {FakeModem::DialResult::Busy, "no dialtone", kStrNoDialtone},
        {FakeModem::DialResult::Connect, "CONNECT 2400/ARQ", kStrConnected},
        {FakeModem::DialResult::Nothing, nullptr, kStrUnknownError},
    };
    for (const Case& c : cases) {
        modem_.setDialResult(c.result);
        // Set on each row, as the modem is shared and the text of an earlier row must not carry
        // over.
        modem_.setDialReplyText(c.text ? c.text : "");
        observer_.log.clear();
        const DialOutcome out = dialModem(link_);
        EXPECT_EQ(out.textId, c.id) << (c.text ? c.text : "(result)");
        EXPECT_EQ(out.connected, c.id == kStrConnected);
        // The resource text brings its own line end, so none is added here; the connect test
        // spells out the same line with "\r\n".
        EXPECT_EQ(observer_.log, "Status:\t" + std::string(resourceString(c.id)));
        // A connected modem has to be back in command mode before the next row can dial.
        if (out.connected) hangUpModem(link_);
    }
}

TEST_F(ModemDial, NoReplyToTheDialGivesUpAfterFiftySeconds) {
    modem_.setDialResult(FakeModem::DialResult::Nothing);
    const DialOutcome out = dialModem(link_);
    EXPECT_FALSE(out.connected);
    EXPECT_EQ(out.reply, "");
    EXPECT_EQ(observer_.log, "Status:\tUnknown error\r\n");
    // Only a lower bound: the dial must not give up early. The clock's reading also includes the
    // time spent on the set-up commands.
    EXPECT_GE(clock_.ticks(), static_cast<TickMs>(kDialReplyMs));
}

// The reply handed back must be the modem's result alone, without the echoed dial command, even
// when it comes 30 seconds after the dial.
TEST_F(ModemDial, AnEchoOfTheDialIsPassedOverAndALateConnectStillCounts) {
    modem_.setKeepEcho(true);
    modem_.setDialDelay(30'000);
    const DialOutcome out = dialModem(link_);
    EXPECT_TRUE(out.connected);
    EXPECT_EQ(out.reply, "CONNECT 9600");
}

TEST_F(ModemDial, AModemThatNeverSaysOkStillDials) {
    modem_.setMuteCommands(true);
    const DialOutcome out = dialModem(link_);
    EXPECT_TRUE(out.connected);
    // One dial: the missing answers to the set-up commands neither stop the run nor make it dial
    // again.
    EXPECT_EQ(modem_.dials(), 1);
}

TEST_F(ModemDial, TheConnectionCarriesTheSignsTrafficUntilTheHangUp) {
    ASSERT_TRUE(dialModem(link_).connected);
    SignCheck check;
    sign_.setStatus(0x01);
    // The literal is split after \x02 because a hex escape takes in every hex digit that follows,
    // and 'A' is one. The address 05 in this packet is the one the error text below starts with.
    check.clearErrors(link_, std::string("\x01Z05\x02"
                                         "AAx\x04"));
    const CheckOutcome out = check.checkErrors(link_, job_, true);
    EXPECT_EQ(out.text, "05:Parity error.  ");
    // One packet from clearing the errors and one from reading them back.
    ASSERT_EQ(sign_.packets().size(), 2u);

    EXPECT_EQ(hangUpModem(link_), 0);
    EXPECT_EQ(modem_.escapes(), 1);
    EXPECT_EQ(modem_.hangUps(), 1);
    EXPECT_FALSE(modem_.online());
    EXPECT_EQ(modem_.commands().back(), "ATH0");
    // Nothing of the escape or the hang-up reached the sign.
    EXPECT_EQ(sign_.bytes().find('+'), std::string::npos);
    EXPECT_EQ(sign_.bytes().find("ATH"), std::string::npos);
}

TEST(ModemReply, ClassificationTable) {
    struct Case {
        const char* reply;
        int id;
    };
    const Case cases[] = {
        {"CONNECT", kStrConnected},
        {"CONNECT 9600", kStrConnected},
        {"ATDT5551234 CONNECT", kStrConnected},
        {"NO ANSWER", kStrNoAnswer},
        {"No Answer", kStrNoAnswer},
        {"BUSY", kStrBusy},
        {"busy", kStrBusy},
        {"BUSY ", kStrUnknownError},
        {"NO DIALTONE", kStrNoDialtone},
        {"NO CARRIER", kStrNoCarrier},
        {"", kStrUnknownError},
        {"OK", kStrUnknownError},
    };
    // The reply is printed in quotes so that a trailing blank shows in a failure.
    for (const Case& c : cases) EXPECT_EQ(classifyModemReply(c.reply), c.id) << '"' << c.reply << '"';
}

}  // namespace
}  // namespace vexil::txhub::engine_test
