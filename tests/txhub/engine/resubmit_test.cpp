// The record of a failed job in resubmit.ini, and the run's panel figures.
#include "txhub/engine/resubmit.h"

#include <cstdlib>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/profile.h"
#include "tests/txhub/txhub_fixtures.h"
#include "txhub/engine/run_progress.h"
#include "txhub/jobs/send_job.h"

namespace vexil::txhub {
namespace {

using test::readFile;
using test::TempDir;
using test::writeFile;

// Checks the record a failed job leaves in resubmit.ini, the recorder that writes it and starts
// the error box, the box's arguments, and the texts of the run's panel. This function supplies the
// job for the record tests, with distinct values so that a key holding the wrong field shows.
// Those tests write into a temporary folder of their own and read the result back through
// ProfileFile, or as raw bytes where line ends matter. Time is passed in as a number, so the
// stamps don't depend on the clock.
SendJob failedJob(int number) {
    SendJob job;
    job.jobNumber = number;
    job.jobNumberText = std::to_string(number);
    job.siteName = "Main St";
    job.profileName = "Shop";
    job.address = "5551234";
    job.portCode = 2;
    job.baudRate = 19200;
    job.dataBits = 8;
    job.parity = 'N';
    job.errorCheck = 1;
    job.startHour = "8";
    job.stopHour = "17";
    job.dialPrefix = "9,";
    return job;
}

TEST(ResubmitRecord, HoldsEveryKeyInOrderWithTheTimeStampLast) {
    ::setenv("TZ", "UTC", 1);
    TempDir dir;
    const auto file = dir / "resubmit.ini";
    ASSERT_TRUE(writeResubmitRecord(file, failedJob(17), 315626635));  // Wed Jan  2 02:03:55 1980 UTC
    const ProfileFile ini(file);
    // The index holds the job number, which is also the name of the section with the job's keys.
    EXPECT_EQ(ini.getString("Resubmittals", "Resub1"), "17");
    const std::vector<std::string> keys = {
        "Site Name",   "Driver Name", "Phone Number", "Port",         "Baud Rate",     "Data Bits",
        "Parity",      "Network",     "Wireless",     "Packet Size",  "Packet Delay",  "Error Check",
        "Start Time",  "Stop Time",   "Modem Init",   "Pager Header", "Pager Trailer", "Carrier Phone Number",
        "Dial Prefix", "TCPIP",       "IPPort",       "IPAddress",    "Time Stamp"};
    EXPECT_EQ(ini.keys("17"), keys);
    // The parity is stored as its character code: 'N' is 78.
    EXPECT_EQ(ini.getString("17", "Parity"), "78");
    EXPECT_EQ(ini.getString("17", "Baud Rate"), "19200");
    EXPECT_EQ(ini.getString("17", "Dial Prefix"), "9,");
    EXPECT_EQ(ini.getString("17", "Time Stamp"), "Wed Jan  2 02:03:55 1980");
    // Read as raw bytes, because the parsed view would not show that lines end in CR LF.
    EXPECT_THAT(readFile(file), ::testing::HasSubstr("\r\nTime Stamp=Wed Jan  2 02:03:55 1980\r\n"));
}

TEST(ResubmitRecord, ARecordedJobKeepsItsIndexKeyAndOthersTakeTheNextFreeOne) {
    TempDir dir;
    const auto file = dir / "resubmit.ini";
    // An older record with a stray key and an index that already holds two jobs.
    writeFile(file, "[Resubmittals]\r\nResub1=5\r\nResub2=17\r\n[17]\r\nOld Key=x\r\nSite Name=Old\r\n");
    // Job 17 is found under Resub2 and stays there. Job 18 is new and takes Resub3; writing it a
    // second time must not add a Resub4.
    ASSERT_TRUE(writeResubmitRecord(file, failedJob(17), 0));
    ASSERT_TRUE(writeResubmitRecord(file, failedJob(18), 0));
    ASSERT_TRUE(writeResubmitRecord(file, failedJob(18), 0));
    const ProfileFile ini(file);
    EXPECT_EQ(ini.entries("Resubmittals"),
              (std::vector<std::pair<std::string, std::string>>{{"Resub1", "5"}, {"Resub2", "17"}, {"Resub3", "18"}}));
    EXPECT_EQ(ini.getString("17", "Site Name"), "Main St");
    EXPECT_FALSE(ini.hasKey("17", "Old Key")) << "the section is written afresh";
    EXPECT_EQ(ini.keys("18").front(), "Site Name");
}

TEST(ResubmitRecord, TheRecorderStartsTheErrorBoxOncePerFailure) {
    TempDir dir;
    int started = 0;
    FailureRecorder recorder(dir.path(), [&] { ++started; });
    EXPECT_TRUE(recorder.record(failedJob(3), 0));
    EXPECT_EQ(started, 1);
    EXPECT_EQ(ProfileFile(dir / "resubmit.ini").getString("3", "Site Name"), "Main St");
    // A home folder that cannot hold the file: the record fails, the error
    // box is still started.
    FailureRecorder broken(dir / "missing" / "deeper", [&] { ++started; });
    // With a plain file in its path the folder can't be created, whatever the permissions, even
    // for root.
    writeFile(dir / "missing", "a file where a folder should be");
    EXPECT_FALSE(broken.record(failedJob(3), 0));
    EXPECT_EQ(started, 2);
}

TEST(ResubmitRecord, TheErrorBoxIsToldTheJobAndItsSite) {
    using Args = std::vector<std::string>;
    SendJob job = failedJob(3);
    EXPECT_EQ(errorBoxArguments(job), (Args{"--job", "3", "--site", "Main St"}));
    job.siteName = "";
    EXPECT_EQ(errorBoxArguments(job), (Args{"--job", "3"}));
    // The site is already empty here, so dropping the number leaves no arguments at all.
    job.jobNumber = -1;
    EXPECT_EQ(errorBoxArguments(job), Args{}) << "a number errorbox would refuse is left out, the notice still comes";
}

TEST(RunProgress, PanelFigures) {
    struct Elapsed {
        long seconds;
        const char* text;
    };
    // The pairs sit on both sides of each carry: 59 and 60 seconds, 3599 and 3600. Hours are not
    // padded and may grow to two digits.
    for (const Elapsed& e :
         {Elapsed{0, "0:00:00"}, Elapsed{9, "0:00:09"}, Elapsed{10, "0:00:10"}, Elapsed{59, "0:00:59"},
          Elapsed{60, "0:01:00"}, Elapsed{3599, "0:59:59"}, Elapsed{3600, "1:00:00"}, Elapsed{36000, "10:00:00"}})
        EXPECT_EQ(elapsedText(e.seconds), e.text) << e.seconds;

    struct Percent {
        long sent, size;
        const char* text;
    };
    // Percentages are cut, not rounded: 150 of 400 is 37.5 and shows 37%. A size of 0 must not be
    // divided by, a negative count shows 0%, and 2,000,000,000 x 100 would overflow 32 bits.
    for (const Percent& p : {Percent{0, 400, "0%"}, Percent{150, 400, "37%"}, Percent{400, 400, "100%"},
                             Percent{5, 0, "0%"}, Percent{-3, 10, "0%"}, Percent{2'000'000'000, 2'000'000'000, "100%"}})
        EXPECT_EQ(percentText(p.sent, p.size), p.text) << p.sent << "/" << p.size;

    // What is shown is the bytes written less those still queued in the port: 4096 - 1000 = 3096.
    // More queued than written, 10 - 50, stops at 0.
    EXPECT_EQ(bytesShown(4096, 1000), 3096);
    EXPECT_EQ(bytesShown(100, -24), 100) << "a port that cannot tell counts nothing as queued";
    EXPECT_EQ(bytesShown(10, 50), 0);
}

}  // namespace
}  // namespace vexil::txhub
