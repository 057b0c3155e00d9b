// The test message's four writes, the pass number sequence and the settings
// text, against bytes written out by hand.
#include <gtest/gtest.h>

#include "linkprobe/core/line_settings.h"
#include "linkprobe/core/pass_number.h"
#include "linkprobe/core/test_message.h"
#include "linkprobe/core/tester.h"
#include "probe_fixture.h"

namespace vexil::probe {
namespace {

TEST(TestMessage, FourWritesForBroadcastAndForOneAddress) {
    struct Case {
        std::optional<int> address;
        std::string number;
        std::array<std::string, 4> writes;
    };
    const Case cases[] = {
        {std::nullopt,
         "",
         {"\x01Z0004\x02", "E$AAU0100FF00\x04", "\x01Z0002\x02",
          "AA\x1b b\x1c"
          "1\x1a"
          "3\x09 Message:\x04"}},
        {std::nullopt,
         "17",
         {"\x01Z0004\x02", "E$AAU0100FF00\x04", "\x01Z0002\x02",
          "AA\x1b b\x1c"
          "1\x1a"
          "3\x09 Message:17\x04"}},
        {1,
         "",
         {"\x01Z0104\x02", "E$AAU0100FF00\x04", "\x01Z0102\x02",
          "AA\x1b b\x1c"
          "1\x1a"
          "3\x09Sign Addr:01 Msg:\x04"}},
        {10,
         "5",
         {"\x01Z0A04\x02", "E$AAU0100FF00\x04", "\x01Z0A02\x02",
          "AA\x1b b\x1c"
          "1\x1a"
          "3\x09Sign Addr:0A Msg:5\x04"}},
        {255,
         "999",
         {"\x01Z"
          "FF04\x02",
          "E$AAU0100FF00\x04",
          "\x01Z"
          "FF02\x02",
          "AA\x1b b\x1c"
          "1\x1a"
          "3\x09Sign Addr:FF Msg:999\x04"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address ? std::to_string(*c.address) : "broadcast");
        EXPECT_EQ(testMessage(c.address, c.number), c.writes);
        // What a pass hands the link in one buffer: the same four writes.
        EXPECT_EQ(testMessageBytes(c.address, c.number), c.writes[0] + c.writes[1] + c.writes[2] + c.writes[3]);
    }
    EXPECT_EQ(addressText(0xAB), "AB");
}

TEST(TestMessage, OneBufferHoldsTheFourWritesForEveryTargetAndPassNumber) {
    // The buffer a pass hands the link keeps the part before the pass number
    // from one pass to the next: every target with several numbers in turn
    // still gets the four writes of its own number.
    for (const char* number : {"", "1", "42", "999", "0"}) {
        for (int a = kFirstAddress - 1; a <= kLastAddress; ++a) {
            const std::optional<int> address = a < kFirstAddress ? std::nullopt : std::optional<int>(a);
            const auto writes = testMessage(address, number);
            ASSERT_EQ(testMessageBytes(address, number), writes[0] + writes[1] + writes[2] + writes[3])
                << "address " << a << ", pass " << number;
        }
    }
}

TEST(PassNumber, StartsEmptyThenCountsToNineNineNineAndWrapsToZero) {
    PassNumber n;
    EXPECT_EQ(n.text(), "");
    n.advance();
    EXPECT_EQ(n.text(), "1");
    n.advance();
    EXPECT_EQ(n.text(), "2");
    PassNumber high(998);
    high.advance();
    EXPECT_EQ(high.text(), "999");
    high.advance();
    EXPECT_EQ(high.text(), "0");
    high.advance();
    EXPECT_EQ(high.text(), "1");
}

TEST(LineSettings, SettingsTextAndItsReading) {
    EXPECT_EQ(settingsText(LineSettings{}), "9600,N,8,1");
    EXPECT_EQ(settingsText({2400, parityLetter("Odd"), 7, 1}), "2400,O,7,1");
    EXPECT_EQ(parityLetter("Marked"), 'M');
    EXPECT_EQ(parseSettingsText("2400,O,7,1"), (LineSettings{2400, 'O', 7, 1}));
    EXPECT_EQ(parseSettingsText("115200,s,8,2"), (LineSettings{115200, 'S', 8, 2}));
    for (const char* bad : {"", "9600", "9600,N,8", "9600,X,8,1", "9600,NO,8,1", "96x0,N,8,1", "9600,N,8,1,1"})
        EXPECT_FALSE(parseSettingsText(bad)) << bad;
}

TEST(PassReport, CompleteLineCarriesBytesAndTime) {
    PassReport r;
    r.number = "12";
    r.bytes = 14790;
    r.elapsedMs = 1234;
    EXPECT_EQ(completeText(r), "Broadcast # 12 Complete (14790 bytes in 1.23 s)");
}

}  // namespace
}  // namespace vexil::probe
