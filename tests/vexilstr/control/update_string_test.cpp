/*
 * Follows a string update from its arguments to the bytes on the link. The packet builder is
 * checked alone against exact bytes, then UpdateString on a control: it checks the arguments,
 * gives the simulator its copy, opens the link if it is closed and sends. Failures of the link are
 * switched on through the shared log to show that the control reports them and can work again on a
 * later call. Initialize must come first wherever a packet is meant to reach the link.
 */
#include <gtest/gtest.h>

#include "control_fixture.h"
#include "vexilstr/control/control_texts.h"
#include "vexilstr/control/string_update_packet.h"

namespace vexil::str {
namespace {

using test::ControlFixture;

// Takes ints so that values above 7F and character literals can stand in one list; zero bytes
// would be kept too.
std::string bytes(std::initializer_list<int> values) {
    std::string s;
    for (int v : values) s += static_cast<char>(v);
    return s;
}

// The text is a std::string because it stands for converted bytes, which need not be readable
// characters.
struct PacketCase {
    std::int16_t address;
    const char* label;
    std::int16_t colour, flash;
    std::string text;
    std::string expected;
};

TEST(StringUpdatePacket, BytesAsTheProtocolGivesThem) {
    // Nine bytes over the limit of 121, so that the cut shows.
    const std::string longText(130, 'x');
    // The address becomes two upper-case hex digits: 255 gives FF and 10 gives 0A. Of the label
    // only the first character is sent, L for Label. The flash digit follows 07 and the colour
    // digit follows 1C, the reverse of their order in the constructor. Text bytes pass unchanged,
    // even 01.
    const PacketCase cases[] = {
        {1, "A", 2, 0, "HELLO",
         bytes({0x01, 0x5A, 0x30, 0x31, 0x02, 0x47, 0x41, 0x07, 0x30, 0x1C, 0x32, 0x48, 0x45, 0x4C, 0x4C, 0x4F, 0x04})},
        {255, "Label", 3, 1, "", bytes({0x01, 'Z', 'F', 'F', 0x02, 'G', 'L', 0x07, '1', 0x1C, '3', 0x04})},
        {10, "9", 1, 0, "\x80\x01",
         bytes({0x01, 'Z', '0', 'A', 0x02, 'G', '9', 0x07, '0', 0x1C, '1', 0x80, 0x01, 0x04})},
        {0, "b", 1, 1, longText,
         bytes({0x01, 'Z', '0', '0', 0x02, 'G', 'b', 0x07, '1', 0x1C, '1'}) + std::string(121, 'x') + "\x04"},
    };
    for (const PacketCase& c : cases) {
        const StringUpdatePacket p(c.label, c.text, c.address, c.colour, c.flash);
        EXPECT_EQ(p.bytes(), c.expected) << c.label;
    }
    // 11 bytes before the text, 121 of text and the closing 04 make 133.
    EXPECT_EQ(StringUpdatePacket("b", longText, 0, 1, 1).bytes().size(), 133u);
}

TEST(UpdateString, ArgumentsAreCheckedInOrderAndNothingIsSentOnRefusal) {
    struct Bad {
        std::optional<std::u16string_view> label;
        std::int16_t colour, flash;
    };
    // Each entry breaks one rule. The label is judged by its first character, so a leading space
    // is refused although an A follows. Colours run from 1 to 3, and flash is 0 or 1.
    const Bad cases[] = {
        {std::nullopt, 1, 0}, {u"", 1, 0},  {u" A", 1, 0}, {u"!", 1, 0},  {u"\u00E9", 1, 0},
        {u"A", 0, 0},         {u"A", 4, 0}, {u"A", 1, 2},  {u"A", 1, -1},
    };
    for (const Bad& b : cases) {
        ControlFixture f;
        // With a link in place, the refusal can only come from the arguments and not from a
        // missing sign.
        ASSERT_TRUE(f.control.Initialize().ok());
        EXPECT_EQ(f.control.UpdateString(b.label, u"x", b.colour, b.flash),
                  (Result{Status::InvalidArgument, text::kBadUpdateArgument}));
        // The check has to stand before the delivery to the simulator, which gets its copy even
        // when there is no link.
        EXPECT_TRUE(f.simulator.packets.empty());
        EXPECT_EQ(f.links.log.opens, 0);
    }
}

TEST(UpdateString, SendsThePacketToTheSimulatorAndTheLink) {
    ControlFixture f;
    ASSERT_TRUE(f.control.setSignAddress(1).ok());
    // Without a link the simulator still gets its copy.
    EXPECT_EQ(f.control.UpdateString(u"Apple", u"HELLO", 2, 0), (Result{Status::Failed, text::kNoSign}));
    const std::string hello = bytes({0x01, 'Z', '0', '1', 0x02, 'G', 'A', 0x07, '0', 0x1C, '2'}) + "HELLO\x04";
    ASSERT_EQ(f.simulator.packets.size(), 1u);
    EXPECT_EQ(f.simulator.packets[0], hello);

    ASSERT_TRUE(f.control.Initialize().ok());
    ASSERT_TRUE(f.control.UpdateString(u"Apple", u"HELLO", 2, 0).ok());
    ASSERT_TRUE(f.control.UpdateString(u"Apple", std::nullopt, 2, 0).ok());
    EXPECT_EQ(f.links.log.opens, 1);  // the second call does not reopen
    ASSERT_EQ(f.links.log.sent.size(), 2u);
    EXPECT_EQ(f.links.log.sent[0], hello);
    // A missing text counts as empty, unlike a missing label: 11 + 0 + 1 bytes.
    EXPECT_EQ(f.links.log.sent[1].size(), 12u);
    // One copy from the call without a link and two from the calls that were sent.
    EXPECT_EQ(f.simulator.packets.size(), 3u);
}

TEST(UpdateString, AFailedOpenIsTriedAgainNextTime) {
    ControlFixture f;
    ASSERT_TRUE(f.control.Initialize().ok());
    f.links.log.openFails = true;
    EXPECT_EQ(f.control.UpdateString(u"A", u"x", 1, 0), (Result{Status::Failed, text::kNoSign}));
    EXPECT_FALSE(f.control.link()->IsOpen());
    f.links.log.openFails = false;
    ASSERT_TRUE(f.control.UpdateString(u"A", u"x", 1, 0).ok());
    // The failed attempt and the successful one. The link object was kept, so no second Initialize
    // was needed.
    EXPECT_EQ(f.links.log.opens, 2);
}

TEST(UpdateString, AFailedSendClosesTheLinkAndIsReported) {
    ControlFixture f;
    ASSERT_TRUE(f.control.Initialize().ok());
    ASSERT_TRUE(f.control.UpdateString(u"A", u"one", 1, 0).ok());
    f.links.log.sendFails = true;
    EXPECT_EQ(f.control.UpdateString(u"A", u"two", 1, 0), (Result{Status::Failed, text::kNoSign}));
    EXPECT_FALSE(f.control.link()->IsOpen());
    // Closing after a failed send is what makes the next call open the link afresh, which brings
    // opens to 2 below.
    EXPECT_EQ(f.links.log.closes, 1);
    f.links.log.sendFails = false;
    ASSERT_TRUE(f.control.UpdateString(u"A", u"three", 1, 0).ok());
    EXPECT_EQ(f.links.log.opens, 2);
}

TEST(UpdateString, AnExceptionIsCaughtWithItsOwnTextAndTheLinkIsUnlocked) {
    ControlFixture f;
    ASSERT_TRUE(f.control.Initialize().ok());
    f.links.log.sendThrows = true;
    // The exception does not leave the control, and its status sets it apart from a send that
    // merely returned false.
    EXPECT_EQ(f.control.UpdateString(u"A", u"x", 1, 0), (Result{Status::Unexpected, text::kUpdateStringFault}));
    f.links.log.sendThrows = false;
    // The lock was given back: a second call does not deadlock.
    EXPECT_TRUE(f.control.UpdateString(u"A", u"x", 1, 0).ok());
}

TEST(UpdateString, TextIsCutAt121BytesAndStopsAtANul) {
    ControlFixture f;
    ASSERT_TRUE(f.control.Initialize().ok());
    const std::u16string longText(200, u'y');
    ASSERT_TRUE(f.control.UpdateString(u"A", longText, 1, 0).ok());
    // 200 characters are cut to 121, and 11 + 121 + 1 is 133.
    EXPECT_EQ(f.links.log.sent.back().size(), 133u);
    const char16_t withNul[] = {u'a', u'\0', u'b'};
    // The explicit length of 3 puts the NUL inside the view, so it is the control that must stop
    // there.
    ASSERT_TRUE(f.control.UpdateString(u"A", std::u16string_view(withNul, 3), 1, 0).ok());
    // Skips the 11 bytes before the text; what is left is the one character and the closing 04,
    // without the b.
    EXPECT_EQ(f.links.log.sent.back().substr(11), "a\x04");
}

}  // namespace
}  // namespace vexil::str
