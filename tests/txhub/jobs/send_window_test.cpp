/*
 * Checks two small decisions made before files are sent: whether the current hour lies in a job's
 * window, and whether a file name fits a pattern. Both are plain functions of their arguments, so
 * each test is one table of inputs and answers.
 */
#include "txhub/jobs/send_window.h"

#include <gtest/gtest.h>

#include "txhub/jobs/job_folder.h"

namespace vexil::txhub {
namespace {

// The start hour belongs to the window and the stop hour does not: 8 to 17 covers 16 but not 17. A
// start after the stop runs over midnight, so 22 to 6 covers 23 and 2. Equal hours leave the
// window open all day.
TEST(SendWindow, Hours) {
    struct Case {
        const char* start;
        const char* stop;
        int hour;
        bool due;
    };
    const Case cases[] = {
        {"8", "17", 8, true},
        {"8", "17", 16, true},
        {"8", "17", 17, false},
        {"8", "17", 7, false},
        {"8", "17", 0, false},
        {"22", "6", 23, true},
        {"22", "6", 2, true},
        {"22", "6", 12, false},
        {"22", "6", 22, true},
        {"22", "6", 6, false},
        {"22", "6", 5, true},
        {"22", "6", 21, false},
        {"", "", 3, true},
        {"5", "5", 3, true},
        {"0", "0", 12, true},
        {"0", "", 12, true},
        {"8", "24", 23, true},
        {"8", "24", 0, false},
        {"30", "40", 10, true},
        {"8", "x", 12, true},
        {"0", "17", 16, true},
        {"0", "17", 23, false},
        {"0", "17", 17, false},
        // Hours far below any int are negative: 23, as an empty value.
        {"-99999999999", "8", 3, true},
        {"8", "-99999999999", 23, true},
        {"8", "-99999999999", 7, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(isDue(c.start, c.stop, c.hour), c.due) << c.start << "-" << c.stop << " at " << c.hour;
}

// Letter case is ignored and the whole name must fit. A '*' may stand for nothing, so "a.ez" fits
// "*.ez*", but '?' needs exactly one character.
TEST(JobFolder, Patterns) {
    struct Case {
        const char* pattern;
        const char* name;
        bool match;
    };
    // "*a*b" against "xaab" needs a '*' that can take in further letters: after the first "a" the
    // second one must be skipped to reach "b".
    const Case cases[] = {
        {"*.ez*", "a.ezt", true},
        {"*.ez*", "A.EZG", true},
        {"*.ez*", "a.ez", true},
        {"*.ez*", "a.e", false},
        {"*.ez*", "ez", false},
        {"*.ez*", "x.ezt.bak", true},
        {"*.tbl", "config.tbl", true},
        {"*.tbl", "config.tbl~", false},
        {"config.tbl", "CONFIG.TBL", true},
        {"*", "anything", true},
        {"??????.log", "030501.log", true},
        {"??????.log", "30501.log", false},
        {"*.bp", "receipt.bp", true},
        {"*a*b", "xaab", true},
        {"*a*b", "xaabc", false},
    };
    for (const Case& c : cases) EXPECT_EQ(matchesPattern(c.pattern, c.name), c.match) << c.pattern << " " << c.name;
}

}  // namespace
}  // namespace vexil::txhub
