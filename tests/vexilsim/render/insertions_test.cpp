// Time, date and temperature insertions: their texts with strings 128-148,
// and as drawn from the renderer's injected clock.
#include "vexilsim/render/insertions.h"

#include <gtest/gtest.h>

#include "render_fixture.h"

namespace vexil::sim::testing {
namespace {

// Goes through time_t and back so that localtime_r fills in the derived fields as well. The
// weekday texts need tm_wday, which the arguments don't contain. Months count from 1 here.
std::tm at(int y, int m, int d, int h, int mi) {
    const std::time_t t = localTime(y, m, d, h, mi);
    std::tm out{};
    localtime_r(&t, &out);
    return out;
}

TEST(Insertions, TextsOfEveryKind) {
    struct Case {
        int kind;
        std::tm time;
        bool hours24;
        std::string text;
    };
    const std::tm jan3 = at(2004, 1, 3, 13, 5);
    // Kind 0 is the time and differs from the character '0', a date form. The 12-hour form keeps 0
    // for the hour after midnight and 12 for noon; hours, days and months aren't padded, minutes
    // are. The temperatures ignore the time passed in. Unknown kinds give an empty text. The
    // literals are split after \xA9 because C and F are hex digits and would join the escape.
    const Case cases[] = {
        {0, jan3, false, "1:05 PM"},
        {0, at(2004, 1, 3, 0, 30), false, "0:30 AM"},
        {0, at(2004, 1, 3, 12, 0), false, "12:00 PM"},
        {0, at(2004, 1, 3, 11, 59), false, "11:59 AM"},
        {0, jan3, true, "13:05"},
        {0, at(2004, 1, 3, 0, 30), true, "0:30"},
        {'0', jan3, false, "1/3/04"},
        {'1', jan3, false, "3/1/04"},
        {'2', jan3, false, "1-3-04"},
        {'3', jan3, false, "3-1-04"},
        {'4', jan3, false, "1.3.04"},
        {'5', jan3, false, "3.1.04"},
        {'6', jan3, false, "1 3 04"},
        {'7', jan3, false, "3 1 04"},
        {'8', jan3, false, "JAN.~3,~2004"},
        {'8', at(1999, 12, 31, 9, 0), false, "DEC.~31,~1999"},
        {'0', at(1999, 12, 31, 9, 0), false, "12/31/99"},
        {'9', jan3, false, "SAT."},
        {'9', at(2004, 1, 4, 9, 0), false, "SUN."},
        {28, jan3, false,
         "100\xA9"
         "C"},
        {29, jan3, false,
         "212\xA9"
         "F"},
        {'A', jan3, false, ""},
        {1, jan3, false, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(insertionText(c.kind, c.time, c.hours24), c.text) << c.kind;
    EXPECT_EQ(insertionString(128), "AM");
    EXPECT_EQ(insertionString(136), "SAT.");
    EXPECT_EQ(insertionString(148), "DEC.~");
    // One past the last string: an empty result, not an error.
    EXPECT_EQ(insertionString(149), "");
}

// The page of an insertion word looks exactly like the page of its text
// typed out (the clock is fixed at 13:05 on 3 January 2004).
TEST(Insertions, AreDrawnFromTheRenderersClock) {
    struct Case {
        std::string code;
        std::string typed;
        bool hours24;
    };
    // The first code is split for the same reason: \x0B8 would be read as one escape.
    const Case cases[] = {
        {"\x0B"
         "8",
         "JAN.~3,~2004", false},
        {"\x13", "1:05 PM", false},
        {"\x13", "13:05", true},
    };
    for (const auto& c : cases) {
        Sim inserted(textPacket("\x1B"
                                "0b\x1C"
                                "A" +
                                c.code));
        // Set before the first tick, since that tick draws the page with the time in it.
        inserted.renderer().setTwentyFourHourClock(c.hours24);
        inserted.tick();
        Sim typed(textPacket("\x1B"
                             "0b\x1C"
                             "A" +
                             c.typed));
        typed.tick();
        EXPECT_EQ(inserted.rows(), typed.rows()) << c.typed;
        // Two blank pages would also compare equal, so some lit dot is required.
        EXPECT_NE(inserted.rows().find_first_of("123"), std::string::npos);
    }

    // Half past midnight, 12-hour form.
    Sim night(textPacket("\x1B"
                         "0b\x1C"
                         "1\x13"));
    // The clock has to be moved before the page is first drawn.
    night.clock().setNow(localTime(2004, 1, 3, 0, 30));
    night.tick();
    // The leading 1 belongs to the \x1C before it, as in the packet above, so the typed text is
    // 0:30 AM.
    Sim typed(textPacket("\x1B"
                         "0b\x1C"
                         "10:30 AM"));
    typed.tick();
    EXPECT_EQ(night.rows(), typed.rows());
}

}  // namespace
}  // namespace vexil::sim::testing
