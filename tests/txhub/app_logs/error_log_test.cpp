// The Error Log's model against real resubmit.ini files: the list lines, the
// details, and Resubmit and Delete with their folders and the send queue.
#include "txhub/app/error_log.h"

#include <gmock/gmock.h>

#include "logs_fixture.h"
#include "txhub/jobs/job_folder.h"

namespace vexil::txhub::logs_test {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;

// A complete record as the run writes it, with `extra` lines appended.
std::string record(int job, const std::string& site, const std::string& extra = "") {
    // Parity holds a character code in decimal: 78 is 'N', and the resubmit test expects 'N' back
    // in the queued record. The section header is the bare job number, so a repeated number in one
    // test would put two sections of the same name in the file.
    return "[" + std::to_string(job) + "]\r\nSite Name=" + site +
           "\r\nDriver Name=Shop\r\nPhone Number=5551234\r\nPort=2\r\nBaud Rate=9600\r\nData Bits=8\r\n"
           "Parity=78\r\nNetwork=0\r\nWireless=0\r\nPacket Size=150\r\nPacket Delay=3\r\nError Check=1\r\n"
           "Start Time=8\r\nStop Time=17\r\nModem Init=\r\nPager Header=\r\nPager Trailer=\r\n"
           "Carrier Phone Number=\r\nDial Prefix=9,\r\nTCPIP=0\r\nIPPort=3001\r\nIPAddress=127.0.0.1\r\n"
           "Time Stamp=Wed Jan  2 02:03:55 1980\r\n" +
           extra;
}

// Builds the index section that names the listed jobs. The keys count from 1 without gaps:
// index({3, 21}) gives Resub1=3 and Resub2=21. An empty vector gives only the section header, so a
// test can append entries of its own right after it.
std::string index(const std::vector<int>& jobs) {
    std::string text = "[Resubmittals]\r\n";
    for (std::size_t i = 0; i < jobs.size(); ++i)
        text += "Resub" + std::to_string(i + 1) + "=" + std::to_string(jobs[i]) + "\r\n";
    return text;
}

// Ties the model to a real folder: resubmit.ini lies in the application's home folder, beside one
// subfolder per job that is named by its number. The tests write the ini text before they build an
// ErrorLog on it.
class ErrorLogTest : public AppFixture {
protected:
    fs::path ini() const { return home / "resubmit.ini"; }
    void files(const std::string& text) { writeFile(ini(), text); }
    void jobFile(int job, const std::string& name, const std::string& bytes = "x") {
        writeFile(home / std::to_string(job) / name, bytes);
    }
    // Opens the ini file afresh on every call, so the checks see what was saved to disk and not
    // what the model holds in memory.
    std::vector<std::string> indexNow() const { return readResubmitIndex(ProfileFile(ini())); }
    // Reduces the document's queue to pairs of job number and file name in queue order, so one
    // ElementsAre checks both content and sequence.
    std::vector<std::pair<int, std::string>> queued() const {
        std::vector<std::pair<int, std::string>> out;
        for (const auto& r : app->doc().queue()) out.emplace_back(r->jobNumber, r->fileName);
        return out;
    }
};

// Resub2 is missing, so reading ends after Resub1 and job 30 stays unlisted although its record is
// complete. The 25-letter site name is cut after its 19th letter, 's'. The same limit drops the
// year from the time stamp, because "Wed Jan  2 02:03:55" is exactly 19 bytes long.
TEST_F(ErrorLogTest, LinesStopAtTheFirstGapAndCutEachValueTo19Bytes) {
    const std::string site25 = "Abcdefghijklmnopqrstuvwxy";
    files(index({}) + "Resub1=10\r\nResub3=30\r\n" + record(10, site25) + record(30, "Thirty"));
    ErrorLog log(*app);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0], "Job #10\tAbcdefghijklmnopqrs\tShop\tWed Jan  2 02:03:55");
    EXPECT_EQ(jobNumberOfErrorLine(log.lines()[0]), 10);
}

// The number follows the last '#' ahead of the tab, so "#5#6" gives 6. A line without '#', or with
// no digits after it, gives 0, which stands for no job.
TEST_F(ErrorLogTest, JobNumberOfALine) {
    const std::pair<const char*, int> cases[] = {
        {"Job #17\tSite\tShop\tWed", 17}, {"Job #17", 17}, {"#5#6\tx", 6}, {"Job 12\tx", 0}, {"", 0}, {"Job #x\t", 0}};
    for (const auto& [line, job] : cases) EXPECT_EQ(jobNumberOfErrorLine(line), job) << line;
}

TEST_F(ErrorLogTest, DetailsFillEveryFieldAndShowParityByTheCode) {
    // Job 7 has only two keys. Its parity code 79 is 'O', which the details show as None, the same
    // as 78; only 69, 'E', reads as Even.
    files(index({4, 7}) + record(4, "Four", "") + "[7]\r\nSite Name=Seven\r\nParity=79\r\n");
    ProfileFile file(ini());
    FailedJobDetails d = readFailedJobDetails(file, 4);
    EXPECT_EQ(d.jobNumber, "4");
    EXPECT_EQ(d.siteName, "Four");
    EXPECT_EQ(d.driverName, "Shop");
    EXPECT_EQ(d.phoneNumber, "5551234");
    EXPECT_EQ(d.port, "2");
    EXPECT_EQ(d.baudRate, "9600");
    EXPECT_EQ(d.dataBits, "8");
    EXPECT_EQ(d.parity, "None");
    EXPECT_EQ(d.errorCheck, "1");
    EXPECT_EQ(d.startTime, "8");
    EXPECT_EQ(d.stopTime, "17");
    EXPECT_EQ(d.dialPrefix, "9,");
    EXPECT_EQ(d.ipPort, "3001");
    EXPECT_EQ(d.ipAddress, "127.0.0.1");

    EXPECT_EQ(readFailedJobDetails(file, 7).parity, "None") << "odd parity (79) reads as None";
    EXPECT_EQ(parityShown("69"), "Even");
    EXPECT_EQ(parityShown(""), "None");
    EXPECT_EQ(readFailedJobDetails(file, 0).siteName, "") << "nothing selected";
    EXPECT_EQ(readFailedJobDetails(file, 9).jobNumber, "") << "a job that is not indexed";
}

TEST_F(ErrorLogTest, ResubmitQueuesWhatASubmissionWouldInItsOrderAndStartsARun) {
    files(index({3, 21}) + record(3, "Three") + record(21, "Main St"));
    // The files are created out of order on purpose, so the expected order has to come from the
    // queueing rule: config.tbl, then run.seq, then the .ez files by name. receipt.bp lies in the
    // folder too but must not reach the queue.
    jobFile(21, "b.ezt", "BB");
    jobFile(21, "run.seq", "SEQ");
    jobFile(21, "config.tbl", "CONFIG");
    jobFile(21, "a.ez1", "A");
    jobFile(21, "receipt.bp", "R");
    jobFile(3, "config.tbl");
    ErrorLog log(*app);
    ASSERT_EQ(log.lines().size(), 2u);

    // The argument holds zero-based list rows, not job numbers: row 1 is job 21, and job 3 in row
    // 0 must stay untouched.
    log.resubmit({1});
    EXPECT_TRUE(prompt.errors.empty());
    EXPECT_THAT(queued(), ElementsAre(std::pair(21, std::string("config.tbl")), std::pair(21, std::string("run.seq")),
                                      std::pair(21, std::string("a.ez1")), std::pair(21, std::string("b.ezt"))));
    const SendJob& r = *app->doc().queue().front();
    EXPECT_EQ(r.siteName, "Main St");
    EXPECT_EQ(r.profileName, "Shop");
    EXPECT_EQ(r.address, "5551234");
    EXPECT_EQ(r.portCode, 2);
    EXPECT_EQ(r.baudRate, 9600);
    EXPECT_EQ(r.dataBits, 8);
    EXPECT_EQ(r.parity, 'N');
    EXPECT_EQ(r.errorCheck, 1);
    EXPECT_EQ(r.startHour, "8");
    EXPECT_EQ(r.stopHour, "17");
    EXPECT_EQ(r.dialPrefix, "9,");
    // The size comes from the file on disk: "CONFIG" is 6 bytes, and "SEQ" in the second queue
    // entry is 3.
    EXPECT_EQ(r.fileSize, 6);
    EXPECT_EQ(r.fileSizeText, "6");
    EXPECT_EQ(app->doc().queue()[1]->fileSize, 3);

    // Four queued files of one job make a single row in the job list.
    ASSERT_EQ(app->view().jobList().size(), 1u);
    EXPECT_EQ(app->view().jobList().row(0), "21\tMain St\t5551234");
    EXPECT_THAT(log.lines(), ElementsAre("Job #3\tThree\tShop\tWed Jan  2 02:03:55"));
    EXPECT_THAT(indexNow(), ElementsAre("3"));
    EXPECT_FALSE(ProfileFile(ini()).hasKey("21", "Site Name")) << "the job's section goes";
    EXPECT_TRUE(ProfileFile(ini()).hasKey("3", "Site Name"));

    EXPECT_EQ(run.runs, 0) << "the run is posted, not started inside the dialog";
    // Only now does the loop deliver the posted command, which raises the count from 0 to 1.
    loop.dispatchPending();
    EXPECT_EQ(run.runs, 1);
}

TEST_F(ErrorLogTest, ResubmitWhileARunIsActivePostsNoSecondRun) {
    files(index({21}) + record(21, "Main St"));
    jobFile(21, "m.ezt");
    app->flags().runStarts();
    ErrorLog log(*app);
    log.resubmit({0});
    // The run ends before the loop is pumped. A command that had been posted by mistake would then
    // find no active run to hold it back, and the count would show it.
    app->flags().runEnds();
    loop.dispatchPending();
    EXPECT_EQ(run.runs, 0);
    EXPECT_EQ(app->doc().queue().size(), 1u);
}

// Rows 0 and 2 are jobs 1 and 3, and job 3 is queued first. Going backwards, the removal of row 2
// leaves row 0 in its place; going forwards, the removal of row 0 would move job 3 to row 1.
TEST_F(ErrorLogTest, ResubmitOfSeveralGoesFromTheLastToTheFirst) {
    files(index({1, 2, 3}) + record(1, "One") + record(2, "Two") + record(3, "Three"));
    for (int j : {1, 2, 3}) jobFile(j, "m.ezt");
    ErrorLog log(*app);
    log.resubmit({0, 2});
    EXPECT_THAT(queued(), ElementsAre(std::pair(3, std::string("m.ezt")), std::pair(1, std::string("m.ezt"))));
    EXPECT_THAT(indexNow(), ElementsAre("2"));
    EXPECT_EQ(log.lines().size(), 1u);
}

TEST_F(ErrorLogTest, AJobThatCannotBeQueuedKeepsItsLineAndRecord) {
    // Three outcomes in one call: job 5 has a full record but no folder, job 6 has a file but no
    // port, and job 8 is complete.
    files(index({5, 6, 8}) + record(5, "Gone") + "[6]\r\nSite Name=Half\r\nDriver Name=Shop\r\n" + record(8, "Eight"));
    jobFile(6, "m.ezt");
    jobFile(8, "m.ezt");
    ErrorLog log(*app);
    log.resubmit({0, 1, 2});
    // Job 6 is reported before job 5 because the rows are worked from last to first. A failure
    // does not stop the loop: job 8 is queued and both failed jobs are still tried.
    ASSERT_EQ(prompt.errors.size(), 2u);
    EXPECT_EQ(prompt.errors[0], "Job 6 cannot be resubmitted: its record in resubmit.ini has no usable port.\nThe "
                                "record stays in the Error Log; correct it, or re-transmit from the Site Manager.");
    EXPECT_EQ(prompt.errors[1],
              "The resubmit information for this job\nhas been deleted.\n\nPlease re-transmit from the Site Manager");
    EXPECT_THAT(queued(), ElementsAre(std::pair(8, std::string("m.ezt"))));
    EXPECT_THAT(indexNow(), ElementsAre("5", "6"));
    EXPECT_EQ(log.lines().size(), 2u);
    EXPECT_EQ(ProfileFile(ini()).getString("6", "Site Name"), "Half");
}

TEST_F(ErrorLogTest, UnusableLinkSettingsAreNamed) {
    struct Case {
        std::string extra;
        std::string problem;
    };
    // Each text is the whole section of job 9, complete up to the setting under test, so the named
    // problem is the first one met. Serial ports need baud rate, data bits and parity; with
    // TCPIP=1 the address is asked for instead. The wireless case uses port 5, which needs no
    // serial settings.
    const Case cases[] = {
        {"[9]\r\nPort=9\r\n", "port"},
        {"[9]\r\nPort=1\r\nBaud Rate=0\r\nData Bits=8\r\nParity=78\r\n", "baud rate"},
        {"[9]\r\nPort=1\r\nBaud Rate=9600\r\nData Bits=5\r\nParity=78\r\n", "data bits"},
        {"[9]\r\nPort=1\r\nBaud Rate=9600\r\nData Bits=8\r\nParity=\r\n", "parity"},
        {"[9]\r\nPort=1\r\nTCPIP=1\r\nIPPort=3001\r\n", "IP address"},
        {"[9]\r\nPort=5\r\nWireless=1\r\nPacket Size=0\r\n", "packet size or delay"},
    };
    // The folder must hold a sendable file. Without it the result would be empty for another
    // reason and the check on the record would prove nothing.
    jobFile(9, "m.ezt");
    for (const Case& c : cases) {
        files(index({9}) + c.extra);
        std::string problem;
        EXPECT_TRUE(sendJobsFromRecord(ProfileFile(ini()), 9, home / "9", &problem).empty()) << c.problem;
        EXPECT_THAT(problem, ::testing::HasSubstr("no usable " + c.problem + ".")) << c.extra;
    }
    // Port 5 alone is enough, and the one file gives one send job. The null problem pointer shows
    // that a caller may leave out the explanation.
    files(index({9}) + "[9]\r\nPort=5\r\n");
    EXPECT_EQ(sendJobsFromRecord(ProfileFile(ini()), 9, home / "9", nullptr).size(), 1u)
        << "a printer port needs no more";
}

TEST_F(ErrorLogTest, ResubmitWithNothingSelectedSays2011) {
    // A job is listed, so the message comes from the empty selection and not from an empty log.
    files(index({1}) + record(1, "One"));
    ErrorLog log(*app);
    log.resubmit({});
    EXPECT_THAT(prompt.errors, ElementsAre("No job selected for removal."));
    EXPECT_TRUE(app->doc().empty());
}

TEST_F(ErrorLogTest, DeleteOfTheSecondOfThreeRewritesTheIndexInListOrderAndRemovesTheFolder) {
    files(index({11, 12, 13}) + record(11, "A") + record(12, "B") + record(13, "C"));
    for (int j : {11, 12, 13}) {
        jobFile(j, "config.tbl");
        jobFile(j, "x.ezt");
    }
    ErrorLog log(*app);
    log.remove({1});
    // Job 13 moves up from Resub3 to Resub2, and the old Resub3 key must go. If a hole were left
    // at Resub2, reading would stop there and job 13 would vanish from the list.
    EXPECT_THAT(indexNow(), ElementsAre("11", "13"));
    const ProfileFile file(ini());
    EXPECT_FALSE(file.hasKey("Resubmittals", "Resub3"));
    EXPECT_FALSE(file.hasKey("12", "Site Name"));
    EXPECT_TRUE(file.hasKey("13", "Site Name"));
    EXPECT_FALSE(fs::exists(home / "12"));
    EXPECT_TRUE(fs::exists(home / "11" / "x.ezt"));
    EXPECT_TRUE(fs::exists(home / "13" / "config.tbl"));
    EXPECT_EQ(log.lines().size(), 2u);

    log.remove({});
    // The prompt collects errors over the whole test, so exactly one entry also shows that the
    // first removal raised none.
    EXPECT_THAT(prompt.errors, ElementsAre("No error selected for removal"));
}

}  // namespace
}  // namespace vexil::txhub::logs_test
