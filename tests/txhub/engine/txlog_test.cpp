/*
 * Checks the daily log: text is appended to a file named after the clock's date, and old files are
 * pruned by the Days To Track setting. Tests set the virtual clock, write the settings file if
 * they need one, and then build a TxLog that works on temporary folders. logJobEnd both appends
 * the closing block and prunes, while prune can also be called alone. Warnings go to a recording
 * prompt.
 */
#include "txhub/engine/txlog.h"

#include <cstdlib>

#include <gtest/gtest.h>

#include "tests/txhub/txhub_fixtures.h"

namespace vexil::txhub {
namespace {

using test::readFile;
using test::RecordingPrompt;
using test::TempDir;
using test::writeFile;

class TxLogTest : public ::testing::Test {
protected:
    // tzset makes the C library take up the new TZ, which localtime_r need not do by itself. File
    // names depend on the local date, so the zone must be fixed first.
    TxLogTest() {
        ::setenv("TZ", "UTC0", 1);
        ::tzset();
        clock.setNow(test::localTime(2001, 3, 5, 14, 2, 9));
    }
    // Each call builds a new TxLog, so nothing is carried over between calls but the files. The
    // callback writes to the fixture's flag, which tests expect to be false again once an append
    // has ended.
    TxLog log() {
        return TxLog(home.path(), clock, config / "txhub.ini", prompt, [this](bool on) { writing = on; });
    }
    void settings(const std::string& text) { writeFile(config / "txhub.ini", text); }

    TempDir home;
    TempDir config;
    VirtualClock clock;
    RecordingPrompt prompt;
    bool writing = false;
};

// Names are month, day and two-digit year, each padded to two digits: 9 January 2010 gives
// 010910.log.
TEST_F(TxLogTest, FileNamesAreTheLocalDate) {
    struct Case {
        int year, month, day;
        const char* name;
    };
    const Case cases[] = {{2001, 3, 5, "030501.log"},
                          {1999, 12, 31, "123199.log"},
                          {2010, 1, 9, "010910.log"},
                          {2000, 10, 10, "101000.log"}};
    for (const Case& c : cases) {
        std::time_t t = test::localTime(c.year, c.month, c.day, 12);
        std::tm tm{};
        localtime_r(&t, &tm);
        EXPECT_EQ(TxLog::fileNameFor(tm), c.name);
    }
}

TEST_F(TxLogTest, AppendsExactBytesToTodaysFile) {
    TxLog writer = log();
    EXPECT_TRUE(writer.append("Site:\tMain St\r\nPhone:\t555\r\n", true));
    EXPECT_TRUE(writer.append("run.seq\t12\tOK\r\n", true));
    EXPECT_EQ(readFile(home / "030501.log"), "Site:\tMain St\r\nPhone:\t555\r\nrun.seq\t12\tOK\r\n");
    EXPECT_FALSE(writing);
    EXPECT_TRUE(prompt.messages.empty());
}

// ctime text ends in a newline of its own, so each time in the block is followed by \n and then
// \r\n.
TEST_F(TxLogTest, JobEndBlockUsesCtimeTimes) {
    const std::time_t start = test::localTime(2001, 3, 5, 14, 2, 9);
    const std::time_t end = test::localTime(2001, 3, 5, 14, 3, 10);
    EXPECT_EQ(TxLog::ctimeText(start), "Mon Mar  5 14:02:09 2001\n");
    EXPECT_EQ(TxLog::jobEndBlock(start, end),
              "\r\nJob Started:\tMon Mar  5 14:02:09 2001\n\r\nJob Ended:\tMon Mar  5 14:03:10 2001\n\r\n\r\n\r\n\r\n");
    log().logJobEnd(start, end, true);
    EXPECT_EQ(readFile(home / "030501.log"), TxLog::jobEndBlock(start, end));
}

// A job on 5 March 2001 with "Days To Track" 7: 26 February goes, 27 February stays.
TEST_F(TxLogTest, PruningByDaysToTrack) {
    settings("[Log Options]\r\nDays To Track=7\r\n");
    for (const char* name : {"022601.log", "022701.log", "030401.log", "123199.log", "010189.log", "notes.log",
                             "02260.log", "022601.txt", "0226011.log"})
        writeFile(home / name, "x");
    // Seven days back from 5 March 23:59 is 26 February 23:59. The file of the 26th counts from
    // midnight and is older; that of the 27th is not.
    clock.setNow(test::localTime(2001, 3, 5, 23, 59));
    log().logJobEnd(clock.now() - 60, clock.now(), true);
    // 123199.log is last by name but old by date, so names must be compared as dates.
    for (const char* gone : {"022601.log", "123199.log"}) EXPECT_FALSE(std::filesystem::exists(home / gone)) << gone;
    // 010189.log stays, so 89 is not taken as 1989. The names after 030501.log that lack six
    // digits or the .log ending are no log dates and are left alone.
    for (const char* kept : {"022701.log", "030401.log", "030501.log", "010189.log", "notes.log", "02260.log",
                             "022601.txt", "0226011.log"})
        EXPECT_TRUE(std::filesystem::exists(home / kept)) << kept;
}

TEST_F(TxLogTest, ADateAtTheCutOffIsDeleted) {
    settings("[Log Options]\r\nDays To Track=7\r\n");
    writeFile(home / "022601.log", "x");
    // At midnight the cut-off is exactly 26 February 00:00, the file's own date, so the limit
    // itself is included.
    clock.setNow(test::localTime(2001, 3, 5, 0, 0, 0));
    log().prune();
    EXPECT_FALSE(std::filesystem::exists(home / "022601.log"));
}

TEST_F(TxLogTest, DefaultIsSevenDaysAndZeroKeepsEverything) {
    writeFile(home / "022601.log", "x");
    writeFile(home / "010195.log", "x");
    settings("[Log Options]\r\nDays To Track=0\r\n");
    log().logJobEnd(clock.now(), clock.now(), true);
    EXPECT_TRUE(std::filesystem::exists(home / "022601.log"));
    EXPECT_TRUE(std::filesystem::exists(home / "010195.log"));
    // Taken as it stands, -3 would move the cut-off to 8 March and delete even today's log.
    settings("[Log Options]\r\nDays To Track=-3\r\n");
    log().prune();
    EXPECT_TRUE(std::filesystem::exists(home / "030501.log"));
    // An empty settings file leaves the key out, so the default of seven days applies and both old
    // files go.
    settings("");
    log().prune();
    EXPECT_FALSE(std::filesystem::exists(home / "022601.log"));
    EXPECT_FALSE(std::filesystem::exists(home / "010195.log"));
    EXPECT_TRUE(std::filesystem::exists(home / "030501.log"));
}

// A count of days too large for the clock's seconds keeps every file.
TEST_F(TxLogTest, AHugeDaysToTrackDeletesNothing) {
    writeFile(home / "022601.log", "x");
    writeFile(home / "010190.log", "x");
    // This many days is about 8.6e19 seconds, beyond the 9.2e18 that a signed 64-bit count can
    // hold.
    settings("[Log Options]\r\nDays To Track=999999999999999\r\n");
    log().prune();
    EXPECT_TRUE(std::filesystem::exists(home / "022601.log"));
    EXPECT_TRUE(std::filesystem::exists(home / "010190.log"));
}

TEST_F(TxLogTest, LogDisabledWritesAndPrunesNothing) {
    writeFile(home / "010195.log", "x");
    TxLog writer = log();
    // With the log off, append still returns true: nothing was written, but nothing failed.
    EXPECT_TRUE(writer.append("text", false));
    writer.logJobEnd(clock.now(), clock.now(), false);
    EXPECT_FALSE(std::filesystem::exists(home / "030501.log"));
    EXPECT_TRUE(std::filesystem::exists(home / "010195.log"));
}

TEST_F(TxLogTest, AFileThatCannotBeOpenedWarnsOncePerText) {
    std::filesystem::create_directory(home / "030501.log");  // a folder where the file should be
    TxLog writer = log();
    EXPECT_FALSE(writer.append("a", true));
    EXPECT_FALSE(writer.append("b", true));
    // Two appends with different texts give two warnings, one each.
    ASSERT_EQ(prompt.messages.size(), 2u);
    EXPECT_EQ(prompt.messages[0], "Could Not Open/Create TEMPLOG.TXT");
    EXPECT_EQ(prompt.icons[0], MessageIcon::Warning);
    EXPECT_FALSE(writing);
}

}  // namespace
}  // namespace vexil::txhub
