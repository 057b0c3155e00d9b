// The log viewer's model: the daily name, the line rule, loading of files
// that are not plain logs, and the wait for the log writer in virtual time.
#include "txhub/app/log_viewer.h"

#include <gmock/gmock.h>

#include "logs_fixture.h"
#include "tests/support/calendar.h"

namespace vexil::txhub::logs_test {
namespace {

using ::testing::ElementsAre;

TEST(LogViewer, DailyNameIsMonthDayYearOfTheCentury) {
    EXPECT_EQ(dailyLogName(test_support::civilTime(2003, 1, 5, 0, 0, 0)), "010503.log");
    EXPECT_EQ(dailyLogName(test_support::civilTime(2002, 3, 15, 23, 59, 0)), "031502.log");
    EXPECT_EQ(dailyLogName(test_support::civilTime(1999, 12, 31, 0, 0, 0)), "123199.log");
    EXPECT_EQ(dailyLogName(test_support::civilTime(1905, 7, 1, 0, 0, 0)), "070105.log");
}

TEST(LogViewer, EachCrEndsALineAndLfIsDropped) {
    const std::pair<std::string, std::vector<std::string>> cases[] = {
        {"one\r\ntwo", {"one", "two"}},          // the last line without CR still shows
        {"one\r\ntwo\r\n", {"one", "two", ""}},  // a file ending in CR LF ends with an empty line
        {"a\rb\nc", {"a", "bc"}},                // LF alone ends nothing
        {"", {""}},
        {"\t1\t2\r\r", {"\t1\t2", "", ""}},
    };
    for (const auto& [text, lines] : cases) EXPECT_EQ(splitLogLines(text), lines) << text;
}

TEST(LogViewer, LoadingCapsWhatIsReadAndSaysSo) {
    TempDir dir;
    writeFile(dir / "plain.log", "Site:\tMain\r\nJob Ended\r\n");
    LoadedLog plain = loadLogFile(dir / "plain.log");
    EXPECT_TRUE(plain.opened);
    EXPECT_THAT(plain.lines, ElementsAre("Site:\tMain", "Job Ended", ""));

    writeFile(dir / "bin.log", std::string("ab\0\x01\x7f\r\n", 7) + std::string(5000, 'z'));
    LoadedLog bin = loadLogFile(dir / "bin.log", 3000);
    EXPECT_TRUE(bin.truncated);
    EXPECT_TRUE(bin.notText);
    EXPECT_TRUE(bin.linesCut);
    ASSERT_EQ(bin.lines.size(), 5u);
    EXPECT_EQ(bin.lines[0], "ab...");
    EXPECT_EQ(bin.lines[1].size(), kLogLineLimit + 3);
    EXPECT_EQ(bin.lines[2], "[Only the first 2 KiB of this 5007-byte file are shown.]");
    EXPECT_EQ(bin.lines[3], "[This file holds bytes that are not text; they are shown as dots.]");

    EXPECT_FALSE(loadLogFile(dir / "missing.log").opened);
}

TEST(LogViewer, TheViewerWaitsOnTheLoopWhileTheWriterHoldsTheLog) {
    VirtualClock clock;
    VirtualLoop loop(clock);
    AppFlags flags;
    flags.setWritingLog(true);
    const TickMs start = clock.ticks();
    const auto timer = loop.startTimer(700, [&] { flags.setWritingLog(false); });
    EXPECT_TRUE(takeLogTurn(loop, flags));
    loop.stopTimer(timer);
    EXPECT_TRUE(flags.writingLog()) << "the viewer holds the flag now";
    EXPECT_GE(clock.ticks() - start, 700);
    EXPECT_LT(clock.ticks() - start, 1000);
}

}  // namespace
}  // namespace vexil::txhub::logs_test
