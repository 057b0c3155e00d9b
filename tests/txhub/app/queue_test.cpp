// The document, the view and the application object driven together on
// virtual time, with a stand-in engine that keeps the run's contract: pick
// the next record, mark it sent, end its job after its last file.
#include <cstdlib>

#include <gtest/gtest.h>

#include "platform/virtual_loop.h"
#include "tests/txhub/txhub_fixtures.h"
#include "txhub/app/txhub_app.h"
#include "txhub/app/txhub_doc.h"
#include "txhub/app/txhub_view.h"
#include "txhub/engine/run_host.h"
#include "txhub/jobs/commands.h"
#include "txhub/jobs/resources.h"
#include "txhub/jobs/simulator_handover.h"

namespace vexil::txhub {
namespace {

using test::FakeFrame;
using test::RecordingPrompt;
using test::TempDir;
using test::writeFile;

// Takes due records from the host until there are none, without sending anything. A job ends when
// the next record has another job number, so the three records of a usual job give one entry in
// sent.
class FakeRun final : public TransmissionRun {
public:
    // One ended job, with the virtual time of its end and whether a stop had been asked for.
    struct Sent {
        int job;
        std::time_t at;
        bool terminated;
    };
    std::vector<Sent> sent;
    int runs = 0;
    // Called for each record before the end-of-job check, so a removal made in it is seen in the
    // same pass.
    std::function<void(RunHost&, SendJob&)> duringSend;

    // The present and the greatest nesting of sendJobs(); a run started from inside another would
    // raise deepest to 2.
    int depth = 0;
    int deepest = 0;
    /// The host the run is made with (the view).
    RunHost* runHost = nullptr;

    void sendJobs() override {
        RunHost& host = *runHost;
        ++runs;
        ++depth;
        deepest = std::max(deepest, depth);
        while (SendJob* r = host.nextDueRecord()) {
            // An empty file gets 1, so that its record is marked as sent too.
            r->bytesSent = r->fileSize > 0 ? r->fileSize : 1;
            if (duringSend) duringSend(host, *r);
            // Asked only after the hook, which may have changed the queue or requested a stop.
            const SendJob* next = host.recordAfter(*r);
            const bool terminated = host.terminateRequested();
            if (terminated || !next || next->jobNumber != r->jobNumber) {
                // Copied first, because endOfJob() takes the job's records out of the queue and r
                // must not be read after that.
                const int job = r->jobNumber;
                sent.push_back({job, host.loop().clock().now(), terminated});
                host.endOfJob(job, terminated);
            }
            host.goIdle();
        }
        --depth;
    }
};

// Keeps the folders it is handed and starts nothing, so tests can compare both the paths and their
// number.
class FakeSimulator final : public SimulatorHandOver {
public:
    std::vector<std::filesystem::path> folders;
    void sendToSimulator(const std::filesystem::path& folder) override { folders.push_back(folder); }
};

// Builds the whole application on a virtual clock that stands at 10:00. Submissions go straight
// in, but what they post waits until a test turns the loop, mostly with settle() or runFor().
class QueueTest : public ::testing::Test {
protected:
    QueueTest() {
        ::setenv("TZ", "UTC0", 1);
        ::tzset();
        // The zone is already fixed to UTC here, so send windows give the same result on a machine
        // in any zone.
        clock.setNow(test::localTime(2001, 3, 5, 10));
        // COM2 and 19200 both differ from the defaults, port 1 and 9600 baud, so a profile that
        // was not read shows up in the records.
        writeFile(home / "locbook.ini", "[Shop]\r\nPort=COM2\r\nBaud Rate=19200\r\n");
        app = std::make_unique<CTxhubApp>(loop, home.path(), config / "txhub.ini", prompt, frame);
        // The view exists only once the application is built, so the run gets its host here,
        // before any command can start it.
        run.runHost = &app->view();
        app->setTransmissionRun(&run);
        app->setSimulatorHandOver(&simulator);
    }

    /// A job folder with the usual three files (and a receipt).
    void makeJob(int job) {
        // Three of these files become records. The receipt gets none, but it is deleted together
        // with the job.
        const auto folder = home / std::to_string(job);
        writeFile(folder / "config.tbl", "cfg");
        writeFile(folder / "run.seq", "seq");
        writeFile(folder / "msg.ezt", "text");
        writeFile(folder / "receipt.bp", "rcpt");
    }
    /// Submits job `job` with the send window `start`-`stop`, as command 32900.
    void submit(int job, const std::string& start = "0", const std::string& stop = "0") {
        // For example, job 12 with 20 and 21 gives 12 "Site 12" "Shop" "555" 0 20 21 0. The
        // default window of 0 to 0 is due at once.
        submitText(std::to_string(job) + " \"Site " + std::to_string(job) + "\" \"Shop\" \"555\" 0 " + start + " " +
                   stop + " 0");
    }
    void submitText(const std::string& text) { app->queueSubmission(text); }
    // Work that is posted while this runs may need another call, which is why some tests settle
    // twice.
    void settle() { loop.dispatchPending(); }
    /// Lets virtual time run for `ms`, timers and posted commands included.
    void runFor(TickMs ms) {
        loop.waitFor(ms);
        loop.dispatchPending();
    }
    // One number per record, not per job: a waiting job with three files appears three times.
    std::vector<int> queuedJobs() const {
        std::vector<int> jobs;
        for (const auto& r : app->doc().queue()) jobs.push_back(r->jobNumber);
        return jobs;
    }
    std::vector<std::string> rows() {
        std::vector<std::string> out;
        for (std::size_t i = 0; i < list().size(); ++i) out.push_back(list().row(i));
        return out;
    }
    JobList& list() { return app->view().jobList(); }
    // Clears every row first, since the application changes the selection too: a close request
    // leaves all rows selected.
    void selectOnly(std::initializer_list<std::size_t> indexes) {
        for (std::size_t i = 0; i < list().size(); ++i) list().setSelected(i, false);
        for (std::size_t i : indexes) list().setSelected(i, true);
    }
    AppFlags& flags() { return app->flags(); }

    // The order of the members matters: app comes last and is destroyed first, while the loop,
    // prompt, frame, run and simulator it was given still exist.
    TempDir home;
    TempDir config;
    VirtualClock clock;
    VirtualLoop loop{clock};
    RecordingPrompt prompt;
    FakeFrame frame;
    FakeRun run;
    FakeSimulator simulator;
    std::unique_ptr<CTxhubApp> app;
};

TEST_F(QueueTest, SubmissionQueuesOneRecordPerFileAndPostsARun) {
    makeJob(12);
    // The window 8 to 17 holds 10:00, so the job is due as soon as the posted run starts.
    submitText("12 \"Main St\" \"Shop\" \"5551234\" 1 8 17 0");
    ASSERT_EQ(app->doc().queue().size(), 3u);
    const auto& q = app->doc().queue();
    EXPECT_EQ(q[0]->fileName, "config.tbl");
    EXPECT_EQ(q[1]->fileName, "run.seq");
    EXPECT_EQ(q[2]->fileName, "msg.ezt");
    EXPECT_EQ(q[0]->portCode, 2);
    EXPECT_EQ(q[0]->baudRate, 19200);
    EXPECT_EQ(rows(), std::vector<std::string>{"12\tMain St\t5551234"});
    EXPECT_EQ(run.runs, 0) << "command 2000 is posted, not sent";
    settle();
    ASSERT_EQ(run.sent.size(), 1u);
    EXPECT_EQ(run.sent[0].job, 12);
    EXPECT_TRUE(app->doc().empty());
    EXPECT_TRUE(rows().empty());
    EXPECT_FALSE(flags().sending());
    EXPECT_TRUE(prompt.errors.empty());
}

TEST_F(QueueTest, BadSubmissionsAreReportedAndLoseNothing) {
    makeJob(12);
    submit(12, "20", "21");  // waits: not due at 10:00
    settle();
    ASSERT_EQ(queuedJobs().size(), 3u);
    std::filesystem::create_directory(home / "elsewhere");
    // Job 40 has a folder only by way of a symbolic link, which must be refused for the queue and
    // for the simulator alike.
    std::filesystem::create_directory_symlink(home / "elsewhere", home / "40");
    // Unquoted words, an open quote, job numbers not in plain form (012, -12, ../12), a job
    // without a folder (99) and a linked folder (40). Each must give exactly one error and leave
    // waiting job 12 as it is.
    const char* bad[] = {
        "",
        "12 Main St Shop 5551234 1 8 17 0",
        "12 \"Main St\" \"Shop\" \"5551234",
        "abc \"S\" \"Shop\" \"1\" 0 0 0 0",
        "../12 \"S\" \"Shop\" \"1\" 0 0 0 0",
        "012 \"S\" \"Shop\" \"1\" 0 0 0 0",
        "-12 \"S\" \"Shop\" \"1\" 0 0 0 0",
        "99 \"S\" \"Shop\" \"1\" 0 0 0 0",
        "40 \"S\" \"Shop\" \"1\" 0 0 0 0",
        "40 \"S\" \"VexilSimulator\" \"1\" 0 0 0 0",
    };
    for (const char* text : bad) {
        const std::size_t before = prompt.errors.size();
        submitText(text);
        settle();
        EXPECT_EQ(prompt.errors.size(), before + 1) << text;
        EXPECT_EQ(queuedJobs().size(), 3u) << text;
        EXPECT_EQ(list().size(), 1u) << text;
    }
    EXPECT_TRUE(simulator.folders.empty());
    EXPECT_TRUE(std::filesystem::exists(home / "12" / "config.tbl"));
}

TEST_F(QueueTest, MissingFieldsAndProfileGiveTheDefaults) {
    makeJob(7);
    // Only four of the eight fields are given. The rest become zero or empty, and the unknown
    // profile gives port 1 at 9600 baud.
    submitText("7 \"S\" \"NoSuchProfile\" \"A\"");
    ASSERT_EQ(app->doc().queue().size(), 3u);
    const SendJob& r = *app->doc().queue().front();
    EXPECT_EQ(r.portCode, 1);
    EXPECT_EQ(r.baudRate, 9600);
    EXPECT_EQ(r.errorCheck, 0);
    EXPECT_EQ(r.startHour, "");
    EXPECT_EQ(r.signTypeCode, "");
    settle();
    EXPECT_EQ(run.sent.size(), 1u) << "empty hours are always due";
}

TEST_F(QueueTest, AJobFolderWithoutJobFilesIsRefusedWithoutARow) {
    // A row without records could never be sent nor removed by a run.
    writeFile(home / "8" / "notes.txt", "n");
    // No settle() follows, so the refusal has to come from handling the submission itself, not
    // from a later run.
    submit(8);
    EXPECT_TRUE(app->doc().empty());
    EXPECT_TRUE(rows().empty());
    ASSERT_EQ(prompt.errors.size(), 1u);
    EXPECT_NE(prompt.errors[0].find("Job 8 has no files to send"), std::string::npos) << prompt.errors[0];
    EXPECT_TRUE(std::filesystem::exists(home / "8" / "notes.txt"));
}

TEST_F(QueueTest, SimulatorJobsGoToTheSimulatorNotTheQueue) {
    makeJob(5);
    submitText("5 \"Sim\" \"VexilSimulator\" \"\" 0 0 0 0");
    EXPECT_TRUE(simulator.folders.empty()) << "the hand-over runs after the reply to the submission";
    EXPECT_TRUE(app->doc().empty());
    EXPECT_TRUE(list().empty());
    settle();
    ASSERT_EQ(simulator.folders.size(), 1u);
    EXPECT_EQ(simulator.folders[0], home / "5");
    EXPECT_EQ(run.runs, 1) << "a run is posted when none is active";
    // The profile name is matched exactly.
    submitText("5 \"Sim\" \"vexilsimulator\" \"\" 0 0 0 0");
    EXPECT_EQ(simulator.folders.size(), 1u);
    // The queue size tells the two cases apart, since a hand-over would still be waiting in the
    // loop at this point. In lower case the name is just an unknown profile, and the three files
    // are queued.
    EXPECT_EQ(app->doc().queue().size(), 3u);
}

// A job submitted at 18:00 with window 8-17 waits and is retried every
// minute until 08:00; a job without a window submitted meanwhile goes at once.
TEST_F(QueueTest, RetryEveryMinuteUntilTheWindowOpens) {
    clock.setNow(test::localTime(2001, 3, 5, 18));
    makeJob(1);
    makeJob(2);
    submit(1, "8", "17");
    settle();
    EXPECT_EQ(run.runs, 1);
    EXPECT_TRUE(run.sent.empty());
    EXPECT_TRUE(flags().waitingForSendWindow());
    EXPECT_TRUE(app->view().retryArmed());

    runFor(60'000);
    EXPECT_EQ(run.runs, 2) << "the 60-second tick posted command 2000";
    EXPECT_TRUE(flags().waitingForSendWindow());

    // Together with the minute above this brings the clock to about 18:05. Job 2 ending before
    // 18:10 then shows that it did not wait for job 1.
    runFor(4 * 60'000);
    submit(2);
    settle();
    ASSERT_EQ(run.sent.size(), 1u);
    EXPECT_EQ(run.sent[0].job, 2);
    EXPECT_LT(run.sent[0].at, test::localTime(2001, 3, 5, 18, 10));

    // From 18:05 this reaches 08:05 the next day. With one retry a minute the job must leave
    // between 08:00 and 08:01; the check allows one second more.
    runFor(14ull * 3600 * 1000);
    ASSERT_EQ(run.sent.size(), 2u);
    EXPECT_EQ(run.sent[1].job, 1);
    EXPECT_GE(run.sent[1].at, test::localTime(2001, 3, 6, 8));
    EXPECT_LE(run.sent[1].at, test::localTime(2001, 3, 6, 8, 1, 1));
    EXPECT_TRUE(app->doc().empty());
    EXPECT_FALSE(flags().waitingForSendWindow());
}

TEST_F(QueueTest, ALaterDueJobIsSentBeforeAnEarlierWaitingOne) {
    makeJob(1);
    makeJob(2);
    // The window 22 to 6 runs over midnight and leaves out 10:00, so the first job in the queue
    // has to be passed over.
    submit(1, "22", "6");
    submit(2);
    settle();
    ASSERT_EQ(run.sent.size(), 1u);
    EXPECT_EQ(run.sent[0].job, 2);
    EXPECT_EQ(queuedJobs(), (std::vector<int>{1, 1, 1}));
}

TEST_F(QueueTest, RemovingWaitingJobsDeletesTheirFilesAndKeepsTheRest) {
    makeJob(12);
    makeJob(13);
    makeJob(14);
    writeFile(home / "13" / "keep.txt", "not a job file");
    for (int job : {12, 13, 14}) submit(job, "20", "21");
    settle();
    // Rows count from 0, so these are jobs 13 and 14.
    selectOnly({1, 2});
    app->sendCommand(kCmdRemoveSelected);
    EXPECT_EQ(queuedJobs(), (std::vector<int>{12, 12, 12}));
    EXPECT_EQ(rows(), std::vector<std::string>{"12\tSite 12\t555"});
    // Only job files are deleted from a waiting job. The foreign file stays and keeps folder 13 in
    // place, while folder 14 is left empty and goes.
    EXPECT_TRUE(std::filesystem::exists(home / "13" / "keep.txt"));
    EXPECT_FALSE(std::filesystem::exists(home / "13" / "config.tbl"));
    EXPECT_FALSE(std::filesystem::exists(home / "13" / "receipt.bp"));
    EXPECT_FALSE(std::filesystem::exists(home / "14"));
    EXPECT_TRUE(std::filesystem::exists(home / "12" / "run.seq"));
    EXPECT_TRUE(flags().removedByUser());
    // Job 12 still waits for its window, and its retry goes on.
    EXPECT_TRUE(flags().waitingForSendWindow());
    // One more minute must bring exactly one more run: removing other jobs neither stops the retry
    // nor doubles it.
    const int runs = run.runs;
    runFor(60'000);
    EXPECT_EQ(run.runs, runs + 1);
}

TEST_F(QueueTest, RemovingAJobWhoseFolderVanishedStillRemovesItsRecordsAndRow) {
    makeJob(12);
    submit(12, "20", "21");
    settle();
    // There are no files left to delete, yet the records must still go, or the job would keep the
    // retry timer armed.
    std::filesystem::remove_all(home / "12");
    selectOnly({0});
    app->sendCommand(kCmdRemoveSelected);
    EXPECT_TRUE(app->doc().empty());
    EXPECT_TRUE(list().empty());
    EXPECT_FALSE(flags().waitingForSendWindow());
    EXPECT_FALSE(app->view().retryArmed());
    EXPECT_FALSE(app->view().progressTickerRunning());
    // A tick of either timer now, with nothing current and nothing waiting, does nothing.
    app->view().onRetryTimer();
    app->view().onProgressTimer();
    settle();
    // The one run comes from the first settle(), so neither timer call posted another.
    EXPECT_EQ(run.runs, 1);
}

TEST_F(QueueTest, RemovingTheActiveJobMarksItForTheRun) {
    makeJob(12);
    makeJob(13);
    // Not a job file, so removing a waiting job would leave it and its folder. Here the folder
    // must vanish all the same, because the job is terminated during its run.
    writeFile(home / "12" / "other.dat", "x");
    submit(12);
    submit(13, "20", "21");
    // Limits the hook to the first record of job 12, and lets the test check afterwards that the
    // hook ran at all.
    bool checked = false;
    run.duringSend = [&](RunHost& view, SendJob& record) {
        if (record.jobNumber != 12 || checked) return;
        checked = true;
        // The operator removes both jobs while the first file is being sent.
        selectOnly({0, 1});
        app->sendCommand(kCmdRemoveSelected);
        EXPECT_TRUE(view.terminateRequested());
        EXPECT_EQ(view.panel().text(kCtlStatus), "Terminating . . .");
        // The run still holds a reference to one of these records, so deleting them here would
        // leave it dangling. Job 13 is not being sent and goes at once.
        EXPECT_EQ(queuedJobs(), (std::vector<int>{12, 12, 12})) << "the active job's records stay for the run";
        EXPECT_EQ(rows(), std::vector<std::string>{"12\tSite 12\t555"});
        EXPECT_FALSE(std::filesystem::exists(home / "13"));
    };
    settle();
    ASSERT_TRUE(checked);
    ASSERT_EQ(run.sent.size(), 1u);
    EXPECT_TRUE(run.sent[0].terminated);
    EXPECT_TRUE(app->doc().empty());
    EXPECT_TRUE(list().empty());
    EXPECT_FALSE(std::filesystem::exists(home / "12")) << "a terminated job's folder is emptied and removed";
}

// Zero is a usable job number, so it must not match a zero that means no active job. Otherwise the
// removal would ask a run to stop and leave the records in the queue.
TEST_F(QueueTest, ARemovedJobNumberedZeroIsNotTakenForTheActiveJob) {
    makeJob(0);
    submit(0, "20", "21");
    settle();
    selectOnly({0});
    app->sendCommand(kCmdRemoveSelected);
    EXPECT_TRUE(app->doc().empty());
    EXPECT_FALSE(app->view().terminateRequested());
}

TEST_F(QueueTest, RemoveQuestionTexts) {
    makeJob(1);
    makeJob(2);
    submit(1, "20", "21");
    submit(2, "20", "21");
    settle();
    app->sendCommand(kCmdConfirmRemove);
    EXPECT_EQ(prompt.errors, std::vector<std::string>{"No job selected for removal."});
    EXPECT_TRUE(prompt.questions.empty());

    selectOnly({1});
    app->sendCommand(kCmdConfirmRemove);
    ASSERT_EQ(prompt.questions.size(), 1u);
    EXPECT_EQ(prompt.questions[0].caption, "Remove Jobs");
    EXPECT_EQ(prompt.questions[0].text, "Are you sure you want to remove the selected jobs from the job list?");
    EXPECT_EQ(list().size(), 2u) << "answered No";

    // With row 0 selected as well, the question takes its longer text, even though both jobs are
    // only waiting for their window.
    selectOnly({0, 1});
    prompt.answerYes = true;
    app->sendCommand(kCmdConfirmRemove);
    EXPECT_EQ(prompt.questions[1].text, "Are you sure you want to remove the selected jobs from the job list, "
                                        "including the current Active Job?");
    EXPECT_TRUE(list().empty());
    EXPECT_TRUE(app->doc().empty());
}

TEST_F(QueueTest, ViewCommandSelectionChecks) {
    makeJob(1);
    makeJob(2);
    submit(1, "20", "21");
    submit(2, "20", "21");
    EXPECT_EQ(app->doc().onViewJob(), std::nullopt);
    selectOnly({0, 1});
    EXPECT_EQ(app->doc().onViewJob(), std::nullopt);
    selectOnly({1});
    // The result is the job number, not the row index: row 1 holds job 2.
    EXPECT_EQ(app->doc().onViewJob(), 2);
    EXPECT_EQ(prompt.errors,
              (std::vector<std::string>{"No job selected for viewing.", "Only one job can be selected for viewing."}));
}

TEST_F(QueueTest, ClosingWithQueuedJobsAndAnsweringNoKeepsEverything) {
    makeJob(1);
    makeJob(2);
    submit(1, "20", "21");
    submit(2, "20", "21");
    settle();
    // The close request selects every row before it asks about removal. Answering No leaves that
    // selection standing but must not leave an exit pending.
    EXPECT_FALSE(app->closeRequest());
    EXPECT_EQ(prompt.questions.size(), 1u);
    EXPECT_EQ(list().selectedRows().size(), 2u);
    EXPECT_FALSE(flags().exitPending());
    EXPECT_EQ(queuedJobs().size(), 6u);
    EXPECT_EQ(frame.closed, 0);
}

TEST_F(QueueTest, ClosingAndAnsweringYesWhileIdleRemovesAndCompletesTheExit) {
    makeJob(1);
    submit(1, "20", "21");
    settle();
    prompt.answerYes = true;
    app->sendCommand(kCmdAppExit);
    // The prompt answers at once, so the removal is finished inside the command; only the exit
    // still waits in the loop.
    EXPECT_TRUE(app->doc().empty());
    EXPECT_TRUE(list().empty());
    EXPECT_EQ(frame.closed, 0) << "the exit command is posted";
    settle();
    EXPECT_EQ(frame.closed, 1) << "no run will end, so the removal completes the exit itself";
}

TEST_F(QueueTest, ExitPendingExitsWhenTheRunEndsWithAnEmptyQueue) {
    makeJob(1);
    submit(1);
    // Keeps the answer callback in prompt.pending, so that the hook can give the answer in the
    // middle of the run.
    prompt.deferAnswers = true;
    run.duringSend = [&](RunHost&, SendJob&) {
        // The Yes below asks the run to stop, so the job ends after its first file and the hook is
        // not called again. A second call would find no pending answer and fail the assertion.
        if (prompt.questions.empty()) app->closeRequest();
        ASSERT_EQ(prompt.pending.size(), 1u);
        // Moved out before the call, so that the list is already empty if the callback asks
        // another question.
        auto answer = std::move(prompt.pending.back());
        prompt.pending.clear();
        answer(true);
    };
    settle();
    EXPECT_TRUE(flags().exitPending());
    EXPECT_EQ(frame.closed, 0) << "the exit command is posted";
    settle();
    EXPECT_EQ(frame.closed, 1);
}

TEST_F(QueueTest, AMinimisedWindowExitsAfterItsLastJob) {
    frame.minimized = true;
    makeJob(1);
    submit(1);
    // The first call runs the job, whose end posts the exit; the second call carries that exit
    // out.
    settle();
    settle();
    EXPECT_EQ(frame.closed, 1);
}

TEST_F(QueueTest, RemovedByUserStopsTheMinimisedExitOnce) {
    frame.minimized = true;
    for (int job : {1, 2, 3}) makeJob(job);
    submit(1, "20", "21");
    settle();
    selectOnly({0});
    // Sets the removedByUser flag, which lasts through the next run. Job 2 therefore ends without
    // an exit, the end of its run clears the flag, and job 3 exits as usual.
    app->sendCommand(kCmdRemoveSelected);
    settle();
    EXPECT_EQ(frame.closed, 0) << "removing every job while idle does not exit";
    EXPECT_TRUE(flags().removedByUser());

    submit(2);
    settle();
    settle();
    EXPECT_EQ(run.sent.size(), 1u);
    EXPECT_EQ(frame.closed, 0);
    EXPECT_FALSE(flags().removedByUser()) << "cleared at the end of the next run";

    submit(3);
    settle();
    settle();
    EXPECT_EQ(frame.closed, 1);
}

TEST_F(QueueTest, ACommandThatArrivesDuringARunStartsNoSecondRun) {
    makeJob(1);
    makeJob(2);
    submit(1);
    submit(2);
    run.duringSend = [&](RunHost&, SendJob&) {
        // The run pumps messages at every wait: a command 2000 that arrives
        // now (a retry tick, a second submission) must not nest a run.
        app->postCommand(kCmdSendCommJob);
        loop.dispatchPending();
    };
    settle();
    // Six records each posted a command 2000 during the run, and none of them may start sendJobs()
    // inside itself.
    EXPECT_EQ(run.deepest, 1);
    EXPECT_EQ(run.sent.size(), 2u);
}

TEST_F(QueueTest, HandOverTakesAtMost1023Bytes) {
    makeJob(12);
    PortMessage m;
    m.wParam = kHandOverWParam;
    std::string text = "12 \"Main St\" \"Shop\" \"555\" 0 0 0 0";
    // Blanks fill the text up to 1024 bytes, one too many. The same text filled to 1023 is taken
    // below, so the length alone decides.
    m.data = text + std::string(1024 - text.size(), ' ');
    EXPECT_EQ(app->onPortMessage(m), 0);
    EXPECT_EQ(prompt.errors.size(), 1u);
    EXPECT_TRUE(app->doc().empty());

    m.data = text + std::string(1023 - text.size(), ' ');
    EXPECT_EQ(app->onPortMessage(m), 1);
    EXPECT_EQ(app->doc().queue().size(), 3u) << "command 32900 ran before the reply";
    EXPECT_EQ(list().row(0), "12\tMain St\t555");

    // A zero byte ends the text, as in the receiver's zero-terminated buffer.
    makeJob(13);
    // The length is given because a plain literal would stop at the zero: 25 bytes of text, the
    // zero, 7 bytes of garbage and the literal's own closing zero make 34.
    m.data = std::string("13 \"A\" \"Shop\" \"B\" 0 0 0 0\0garbage", 34);
    EXPECT_EQ(app->onPortMessage(m), 1);
    EXPECT_EQ(app->doc().queue().back()->signTypeCode, "0");
    EXPECT_EQ(prompt.errors.size(), 1u);
}

TEST_F(QueueTest, AHandOverThatQueuesNothingIsAnsweredRefused) {
    makeJob(7);
    writeFile(home / "9" / "notes.txt", "no job files");
    PortMessage m;
    m.wParam = kHandOverWParam;
    // 007 and +7 would both mean the existing job 7 if read as numbers, so the written form itself
    // is checked. Job 8 has no folder, job 9 has no job files, and the last text has an open
    // quote.
    for (const char* text : {"007 \"A\" \"Shop\" \"x\" 0 0 0 0", "+7 \"A\" \"Shop\" \"x\" 0 0 0 0",
                             "8 \"A\" \"Shop\" \"x\" 0 0 0 0", "9 \"A\" \"Shop\" \"x\" 0 0 0 0", "7 \"A"}) {
        m.data = text;
        EXPECT_EQ(app->onPortMessage(m), 0) << text;
    }
    EXPECT_TRUE(app->doc().empty());
    EXPECT_EQ(prompt.errors.size(), 5u);
    m.data = "7 \"A\" \"Shop\" \"x\" 0 0 0 0";
    EXPECT_EQ(app->onPortMessage(m), 1);
}

TEST_F(QueueTest, TheHomeQuestionIsAnsweredAndQueuesNothing) {
    PortMessage m;
    m.wParam = kHomeCheckWParam;
    // The added /. spells the same folder in another way, so comparing the two texts as they stand
    // would not be enough.
    m.data = home.path().string() + "/.";
    EXPECT_EQ(app->onPortMessage(m), kSameHome);
    m.data = config.path().string();
    EXPECT_EQ(app->onPortMessage(m), kOtherHome);
    EXPECT_TRUE(prompt.errors.empty());
    EXPECT_TRUE(list().empty());
}

TEST_F(QueueTest, ACopyThatExitsWhenIdleEndsAfterARefusalOrWithNothingToDo) {
    frame.minimized = true;  // --exit-when-idle
    // The empty run it posts ends, and its end posts the exit.
    const auto settleAll = [this] {
        // Several turns are needed because one posted command leads to the next.
        for (int i = 0; i < 3; ++i) settle();
    };
    EXPECT_TRUE(app->takeCommandLine(""));
    settleAll();
    EXPECT_EQ(frame.closed, 1) << "no submission";
    submitText("99 \"A\" \"Shop\" \"x\" 0 0 0 0");
    settleAll();
    // The frame only counts its closes and the application object stays usable, so the second exit
    // brings the count to 2.
    EXPECT_EQ(frame.closed, 2) << "a refused submission";
    // A job waiting for its send window keeps the copy running.
    makeJob(3);
    submit(3, "20", "21");
    settleAll();
    submitText("99 \"A\" \"Shop\" \"x\" 0 0 0 0");
    settleAll();
    EXPECT_EQ(frame.closed, 2);
}

TEST_F(QueueTest, TheJournalHoldsTheQueuedJobsUntilTheyLeave) {
    makeJob(1);
    makeJob(2);
    submit(1, "20", "21");
    submit(2, "20", "21");
    // A journal object of the test's own on the same home folder, so the entries compared are
    // those that were stored, not the queue in memory.
    const QueueJournal journal(home.path());
    auto entries = journal.load();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].job, 1);
    EXPECT_EQ(entries[0].submission, "1 \"Site 1\" \"Shop\" \"555\" 0 20 21 0");
    EXPECT_EQ(entries[1].job, 2);
    selectOnly({0});
    app->sendCommand(kCmdRemoveSelected);
    entries = journal.load();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].job, 2);
    // Ends job 2 directly, without a run. Its entry must go, while the journal itself stays even
    // with no entries.
    app->view().endOfJob(2, false);
    EXPECT_TRUE(journal.load().empty());
    EXPECT_TRUE(journal.exists());
}

TEST_F(QueueTest, ACommandLineSubmissionIsNotReplacedByAnEarlyHandOver) {
    makeJob(1);
    makeJob(2);
    // The submission is only posted here, while the hand-over below is handled at once. Job 2
    // therefore takes the upper row, and neither text may overwrite the other.
    EXPECT_TRUE(app->takeCommandLine("1 \"A\" \"Shop\" \"x\" 0 20 21 0"));
    PortMessage m;
    m.data = "2 \"B\" \"Shop\" \"y\" 0 20 21 0";
    app->onPortMessage(m);
    settle();
    EXPECT_EQ(rows(), (std::vector<std::string>{"2\tB\ty", "1\tA\tx"}));
    // The command line has the same limit as a hand-over: 1024 bytes are one too many and give an
    // error.
    EXPECT_FALSE(app->takeCommandLine(std::string(1024, '1')));
    EXPECT_EQ(prompt.errors.size(), 1u);
}

TEST_F(QueueTest, APauseEndsAtItsDeadlineAndStartsTheProgressTickerAfresh) {
    const TickMs before = clock.ticks();
    // The wait moves the virtual clock, so the bounds below are in virtual milliseconds: at least
    // the 500 asked for, and less than 1000.
    EXPECT_TRUE(app->view().pause(500));
    EXPECT_GE(clock.ticks() - before, 500u);
    EXPECT_LT(clock.ticks() - before, 1000u);
    EXPECT_FALSE(app->view().pausing());
    EXPECT_TRUE(app->view().progressTickerRunning());
}

TEST_F(QueueTest, ErrorCheckingAndLogEnabledComeFromTheSettings) {
    writeFile(config / "txhub.ini", "[Settings]\r\nErrorChecking=1\r\n[Log Options]\r\nLog Enabled=0\r\n");
    // A second application is needed because the fixture's own was built before the file was
    // written. That one keeps error checking off, as the last check shows.
    CTxhubApp other(loop, home.path(), config / "txhub.ini", prompt, frame);
    EXPECT_TRUE(other.view().errorCheck());
    other.view().beginRun();
    EXPECT_FALSE(other.view().logEnabled());
    EXPECT_TRUE(other.flags().sending());
    other.view().endRun();
    EXPECT_FALSE(other.flags().sending());
    EXPECT_FALSE(app->view().errorCheck());
}

}  // namespace
}  // namespace vexil::txhub
