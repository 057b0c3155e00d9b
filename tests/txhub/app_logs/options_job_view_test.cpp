// The Options values written to the settings file, the job view's fields
// and its estimate, and the display rule of texts from files.
#include <cstdlib>

#include <gmock/gmock.h>

#include "logs_fixture.h"
#include "txhub/app/display_text.h"
#include "txhub/app/job_view.h"
#include "txhub/app/log_options.h"
#include "txhub/jobs/settings_keys.h"

namespace vexil::txhub::logs_test {
namespace {

TEST(LogOptionsTest, DefaultsWhenTheFileIsEmpty) {
    TempDir dir;
    // Nothing was written to this folder, so the values can only be the reader's own defaults.
    const LogOptions o = readLogOptions(ProfileFile(dir / "txhub.ini"));
    EXPECT_TRUE(o.logEnabled);
    EXPECT_TRUE(o.logLimited);
    EXPECT_EQ(o.daysToTrack, 1);
    EXPECT_FALSE(o.clock24);
}

TEST(LogOptionsTest, OkWritesTheFourValues) {
    struct Case {
        bool enabled, limited;
        const char* days;
        bool clock24;
        const char* expected;  // Log Enabled, Log Limited, Days To Track, 24HourClock
    };
    // Days are stored as 0 when the limit is off, even though 14 was typed. Otherwise the leading
    // number counts: " 7 days" gives 7, while "abc" and the negative "-3" both give 0.
    const Case cases[] = {
        {true, true, "14", false, "1 1 14 0"},  {true, false, "14", true, "1 0 0 1"},
        {false, true, "abc", false, "0 1 0 0"}, {true, true, " 7 days", true, "1 1 7 1"},
        {true, true, "-3", false, "1 1 0 0"},
    };
    for (const Case& c : cases) {
        // A new folder for each case keeps values of the previous one from passing for freshly
        // written ones.
        TempDir dir;
        ProfileFile file(dir / "txhub.ini");
        ASSERT_TRUE(writeLogOptions(file, c.enabled, c.limited, c.days, c.clock24));
        const std::string got =
            file.getString("Log Options", "Log Enabled") + " " + file.getString("Log Options", "Log Limited") + " " +
            file.getString("Log Options", "Days To Track") + " " + file.getString("Settings", "24HourClock");
        EXPECT_EQ(got, c.expected) << c.days;
        // The log writer reads the same key under its own spelling.
        EXPECT_EQ(file.getInt("Log Options", "Days to Track", 99),
                  std::atol(file.getString("Log Options", "Days To Track").c_str()));
    }
}

// Wired time is bytes * 10 / baud + 2 in whole seconds. Wireless adds the packet delays: 400 bytes
// in packets of 150 count as 400 / 150 + 1 = 3 packets, at 3 seconds each 9. A zero divisor yields
// no value instead of a number.
TEST(JobViewTest, EstimateFormula) {
    struct Case {
        long long bytes;
        long baud;
        bool wireless;
        int size, delay;
        std::optional<long long> seconds;
    };
    const Case cases[] = {
        {9600, 9600, false, 150, 3, 12},       // 9600 * 10 / 9600 + 2
        {400, 1200, true, 150, 3, 3 + 9 + 3},  // 4000 / 1200 = 3; (400 / 150 + 1) * 3 = 9
        {0, 9600, false, 150, 3, 2},
        {100, 0, false, 150, 3, std::nullopt},  // no division by a baud rate of 0
        {100, 9600, true, 0, 3, std::nullopt},  // nor by a packet size of 0
        {1000000, 300, false, 150, 3, 33335},
    };
    for (const Case& c : cases)
        EXPECT_EQ(estimatedSeconds(c.bytes, c.baud, c.wireless, c.size, c.delay), c.seconds)
            << c.bytes << " " << c.baud;
    EXPECT_EQ(clockText(12), "0:00:12");
    // 33335 seconds are 9 * 3600 = 32400 plus 935, which is 15 minutes and 35 seconds. Hours are
    // not padded; minutes and seconds take two digits.
    EXPECT_EQ(clockText(33335), "9:15:35");
    EXPECT_EQ(clockText(3600 * 12 + 61), "12:01:01");
}

// Hour 24 wraps to midnight like 0, and an empty text counts as 0 as well. Noon is 12 PM, so 12 is
// subtracted only from 13 onwards.
TEST(JobViewTest, HoursReadAsAClockReads) {
    const std::pair<const char*, const char*> cases[] = {{"0", "12 AM"},  {"1", "1 AM"},  {"11", "11 AM"},
                                                         {"12", "12 PM"}, {"14", "2 PM"}, {"23", "11 PM"},
                                                         {"24", "12 AM"}, {"", "12 AM"}};
    for (const auto& [hour, text] : cases) EXPECT_EQ(hourText(hour), text) << hour;
}

// Gives a wired serial job with a send window from 14 to 17. The TCP, wireless and packet fields
// keep the defaults of SendJob, on which the estimates below depend.
SendJob record(const char* file, long size) {
    SendJob r;
    r.jobNumber = 12;
    r.jobNumberText = "12";
    r.fileName = file;
    r.fileSize = size;
    r.siteName = "Main St";
    r.address = "+44 20 7946 0958";
    r.portCode = 2;
    r.baudRate = 9600;
    r.dataBits = 8;
    r.parity = 'N';
    r.startHour = "14";
    r.stopHour = "17";
    return r;
}

TEST(JobViewTest, FieldsOfASerialSite) {
    // The estimate is made once from the sum: 9600 bytes at 9600 baud take 10 + 2 = 12 seconds.
    // Two separate estimates of 4800 bytes would add up to 14.
    const SendJob a = record("config.tbl", 4800), b = record("m.ezt", 4800);
    const JobViewFields f = jobViewFields({&a, &b});
    EXPECT_EQ(f.title, "Job # 12");
    EXPECT_EQ(f.siteName, "Main St");
    EXPECT_EQ(f.phoneNumber, "+44 20 7946 0958");
    EXPECT_EQ(f.comPort, "COM2");
    EXPECT_EQ(f.baudRate, "9600");
    EXPECT_EQ(f.dataBits, "8");
    EXPECT_EQ(f.parity, "None");
    EXPECT_EQ(f.ipAddress, "N/A");
    EXPECT_EQ(f.ipPort, "N/A");
    EXPECT_EQ(f.willSendAt, "Will Send At: 2 PM");
    ASSERT_EQ(f.files.size(), 2u);
    EXPECT_EQ(f.files[1].name, "m.ezt");
    EXPECT_EQ(f.totalBytes, 9600);
    EXPECT_EQ(f.estimate, "0:00:12");
}

TEST(JobViewTest, FieldsOfAWirelessTcpSiteAndOfOneWithoutAWindow) {
    SendJob r = record("m.ezt", 400);
    r.tcpip = 1;
    r.ipAddress = "10.0.0.9";
    r.ipPort = 3001;
    r.wireless = 1;
    r.baudRate = 1200;
    r.portCode = 6;
    r.parity = 'E';
    // Equal start and stop hours mean there is no send window, so the "Will Send At" line stays
    // empty.
    r.startHour = r.stopHour = "8";
    JobViewFields f = jobViewFields({&r});
    EXPECT_EQ(f.comPort, "LPT2");
    EXPECT_EQ(f.parity, "Even");
    EXPECT_EQ(f.ipAddress, "10.0.0.9");
    EXPECT_EQ(f.ipPort, "3001");
    EXPECT_EQ(f.willSendAt, "") << "equal hours: no line";
    // 4000 / 1200 = 3, plus 9 for three packets, plus 3 gives 15. The test sets no packet size or
    // delay, so the 9 rests on SendJob's defaults.
    EXPECT_EQ(f.estimate, "0:00:15");
    r.parity = 'O';
    r.baudRate = 0;
    f = jobViewFields({&r});
    // Odd parity is left blank here, unlike in the Error Log's details, where it reads as None.
    EXPECT_EQ(f.parity, "");
    EXPECT_EQ(f.estimate, "unknown (baud rate 0)");
}

TEST(DisplayTextTest, Utf8WhenValidElseWindows1252) {
    EXPECT_EQ(displayUtf16("Caf\xc3\xa9"), u"Caf\u00e9");
    EXPECT_EQ(displayUtf16("Caf\xe9"), u"Caf\u00e9");
    // The fallback covers the whole text: one invalid sequence makes every byte read as
    // Windows-1252, so 0x80 becomes the euro sign.
    EXPECT_EQ(displayUtf16("\x80 \xc3"), u"\u20ac \u00c3") << "not UTF-8: Windows-1252";
    // A character beyond the 16-bit range must come out as a surrogate pair, two UTF-16 units for
    // four UTF-8 bytes.
    EXPECT_EQ(displayUtf16("\xf0\x9f\x98\x80"), u"\U0001F600");
    EXPECT_FALSE(isValidUtf8("\xc0\xaf"));      // overlong
    EXPECT_FALSE(isValidUtf8("\xed\xa0\x80"));  // a surrogate
    EXPECT_TRUE(isValidUtf8("plain"));
}

}  // namespace
}  // namespace vexil::txhub::logs_test
