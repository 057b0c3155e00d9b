// The run over a serial line: a fake sign on a pty as COM2, in virtual time.
#include <gmock/gmock.h>

#include "ports/serial/serial_library.h"
#include "run_fixture.h"
#include "signproto/packet_writer.h"

namespace vexil::txhub::run_test {
namespace {

using test_peers::FakeSign;
using test_peers::ReceivedPacket;
using ::testing::HasSubstr;
using ::testing::Not;

// A memory configuration with a text file that starts "now" (E0), one that
// keeps its codes (FE) and a picture file, closed by ETX and its checksum.
std::string configPacket() {
    const std::string command = "E$AAU0100E010BAU0100FE05CBL0080FFFF";
    return "\x01Z01\x02" + command + "\x03" + signproto::checksumText(signproto::checksum(command)) + "\x04";
}

class SerialRun : public RunFixture {
protected:
    SerialRun() : sign_(FakeSign::Transport::Pty) {
        ports_.map("COM2", sign_.slavePath());
        sign_.attach(loop_);
        site("[Shop]\r\nPort=COM2\r\nBaud Rate=9600\r\nData Format=8N1\r\n");
    }
    ~SerialRun() override { sign_.detach(); }

    FakeSign sign_;
};

TEST_F(SerialRun, AJobOfThreeFilesGoesOutInOrderAndItsFolderGoes) {
    const std::string sequence = "\x01Z01\x02"
                                 "E.SABC\x04";
    const std::string message = textPacket("01", "HELLO");
    writeJobFile(21, "config.tbl", configPacket());
    writeJobFile(21, "run.seq", sequence);
    writeJobFile(21, "m.ezt", message);
    submit("21 \"Main St\" \"Shop\" \"5551234\" 1 0 0 0");
    settle();

    const std::vector<ReceivedPacket> got = sign_.packets();
    std::vector<std::string> kinds;
    for (const ReceivedPacket& p : got) {
        kinds.push_back(p.isClearErrors() ? "clear" : p.isReadStatus() ? "status" : p.isClock() ? "clock" : "file");
        EXPECT_EQ(p.zerosBefore, 20u) << "every packet of a serial job comes behind the preamble";
        EXPECT_EQ(p.addressText(), "Z01");
    }
    EXPECT_THAT(kinds, ::testing::ElementsAre("clear", "file", "status", "clear", "file", "status", "clear", "file",
                                              "status", "clock"));
    ASSERT_EQ(got.size(), 10u);
    // The configuration went out converted for 14:37: start slot 0x57, stop
    // 0x57 + 0x10 + 1; "FE" kept; the picture entry untouched.
    ASSERT_EQ(got[1].commands().size(), 1u);
    const std::string converted = "E$AAU01005768BAU0100FE05CBL0080FFFF";
    EXPECT_EQ(got[1].commands()[0], converted);
    EXPECT_THAT(got[1].encoded, HasSubstr(signproto::checksumText(signproto::checksum(converted))));
    EXPECT_EQ(got[4].decoded, sequence);
    EXPECT_EQ(got[7].decoded, message);

    const std::string text = log();
    EXPECT_THAT(text,
                HasSubstr("Site:\tMain St\r\nPhone:\t5551234\r\n\r\nFILE\tSIZE\tSTATUS\r\n----\t----\t------\r\n"));
    EXPECT_THAT(text, HasSubstr("config.tbl\t" + std::to_string(configPacket().size()) + "\tOK\r\n"));
    EXPECT_THAT(text, HasSubstr("run.seq\t" + std::to_string(sequence.size()) + "\tOK\r\n"));
    EXPECT_THAT(text, HasSubstr("m.ezt\t" + std::to_string(message.size()) + "\tOK\r\n"));
    EXPECT_THAT(text, HasSubstr("\r\nJob Started:\t"));
    EXPECT_THAT(text, HasSubstr("\r\nJob Ended:\t"));

    EXPECT_FALSE(std::filesystem::exists(folder(21)));
    EXPECT_EQ(resubmit(), "");
    EXPECT_EQ(errorBoxes_, 0);
    EXPECT_TRUE(app_->doc().empty());
    EXPECT_TRUE(app_->view().jobList().empty());
    EXPECT_EQ(::vexil::ports::serial::SerialPort::openCount(), 0u) << "the port is closed at the job's end";
    EXPECT_TRUE(contains(statuses_, "Clearing Errors . . ."));
    EXPECT_TRUE(contains(statuses_, "Checking for Errors . . ."));
    EXPECT_EQ(statuses_.back(), "Idle");
    EXPECT_EQ(prompt_.errors, std::vector<std::string>{});
}

TEST_F(SerialRun, FilesGoWholeInBlocksWhateverTheirLength) {
    // 4096 bytes are one full block and an empty read; an empty file sends
    // nothing but its preamble and is not picked again; 10000 bytes take
    // three blocks. The error check is off: nothing is cleared or read.
    std::string exact(4096, 'x'), longer(10000, 'y');
    for (std::size_t i = 0; i < longer.size(); ++i) longer[i] = static_cast<char>('a' + i % 26);
    writeJobFile(30, "a.ezt", exact);
    writeJobFile(30, "b.ezt", "");
    writeJobFile(30, "c.ezt", longer);
    submit("30 \"North\" \"Shop\" \"555\" 0 0 0 0");
    settle();

    const std::string zeros(20, '\0');
    const std::string all = sign_.bytes();
    ASSERT_GE(all.size(), 3 * zeros.size() + exact.size() + longer.size());
    EXPECT_EQ(all.substr(0, 20 + exact.size() + 20 + 20 + longer.size()), zeros + exact + zeros + zeros + longer);
    const std::string clock = all.substr(20 + exact.size() + 20 + 20 + longer.size());
    EXPECT_EQ(clock.substr(0, 20), zeros);
    EXPECT_EQ(clock.substr(20, 4), "E'S\x03") << "the clock packet, with the header of a file that has none";
    EXPECT_FALSE(std::filesystem::exists(folder(30)));
    EXPECT_THAT(log(), HasSubstr("a.ezt\t4096\tOK\r\nb.ezt\t0\tOK\r\nc.ezt\t10000\tOK\r\n"));
}

TEST_F(SerialRun, TheReceiptGoesLastAfterTheClockWithTheirPauses) {
    // The job's end: half a second, the sign's clock, a second, then
    // "receipt.bp"; the panel counted the message file's bytes meanwhile.
    const std::string message = textPacket("01", "HELLO");
    writeJobFile(23, "m.ezt", message);
    writeJobFile(23, "receipt.bp", textPacket("01", "RECEIPT"));
    std::vector<std::string> panelWhileSending;
    onStatus_ = [&](const std::string& status) {
        if (status != "Sending . . .") return;
        ActiveJobPanel& panel = app_->view().panel();
        for (int id : {kCtlJobNumber, kCtlFileName, kCtlFileSize, kCtlBytesSent, kCtlPercent})
            panelWhileSending.push_back(panel.text(id));
    };
    submit("23 \"Main St\" \"Shop\" \"5551234\" 0 0 0 0");
    settle();

    const auto packets = sign_.packets();
    ASSERT_EQ(packets.size(), 3u);
    EXPECT_EQ(packets[0].decoded, message);
    EXPECT_TRUE(packets[1].isClock());
    EXPECT_EQ(packets[2].decoded, textPacket("01", "RECEIPT"));
    EXPECT_GE(packets[1].tick - packets[0].tick, kClockPauseMs);
    EXPECT_GE(packets[2].tick - packets[1].tick, kReceiptPauseMs);
    EXPECT_FALSE(std::filesystem::exists(folder(23)));
    EXPECT_THAT(panelWhileSending, ::testing::ElementsAre("23", "m.ezt", std::to_string(message.size()), "0", "0%"));
}

TEST_F(SerialRun, ASignReportingErrorsKeepsTheFileAndTheJobIsRecorded) {
    sign_.setStatus(0x11);
    const std::string message = textPacket("01", "HELLO");
    writeJobFile(22, "m.ezt", message);
    writeJobFile(22, "receipt.bp", textPacket("01", "RECEIPT"));
    submit("22 \"Main St\" \"Shop\" \"5551234\" 1 8 8 3");
    settle();

    EXPECT_THAT(log(), HasSubstr("m.ezt\t" + std::to_string(message.size()) +
                                 "\t01:Serial checksum error.  01:Parity error.  \r\n"));
    EXPECT_TRUE(std::filesystem::exists(folder(22) / "m.ezt"));
    EXPECT_FALSE(std::filesystem::exists(folder(22) / "receipt.bp")) << "the receipt still goes at the job's end";
    EXPECT_EQ(errorBoxes_, 1);
    const ProfileFile record(home_ / "resubmit.ini");
    EXPECT_EQ(record.getString("Resubmittals", "Resub1"), "22");
    EXPECT_EQ(record.getString("22", "Site Name"), "Main St");
    EXPECT_EQ(record.getString("22", "Port"), "2");
    EXPECT_EQ(record.getString("22", "Parity"), "78");
    EXPECT_EQ(record.getString("22", "Start Time"), "8");
    EXPECT_EQ(record.getString("22", "Time Stamp").substr(0, 10), "Sat Dec 31");
    EXPECT_TRUE(app_->doc().empty()) << "the job's records go; its files stay for the resubmission";
}

TEST_F(SerialRun, ASilentSignIsReportedPerAddressAfterFiveSeconds) {
    sign_.setSilent(true);
    writeJobFile(23, "m.ezt", textPacket("07", "HI"));
    const TickMs start = clock_.ticks();
    submit("23 \"Main St\" \"Shop\" \"5551234\" 1 0 0 0");
    EXPECT_GE(clock_.ticks() - start, 5000u);
    EXPECT_THAT(log(), HasSubstr("\t07:No response from sign.  \r\n"));
    EXPECT_TRUE(std::filesystem::exists(folder(23) / "m.ezt"));
    EXPECT_EQ(errorBoxes_, 1);
}

TEST_F(SerialRun, ABusyPortIsAskedAboutAndTriedAgainOnRetry) {
    struct Case {
        bool retry;
        bool sent;
    };
    for (const Case c : {Case{true, true}, Case{false, false}}) {
        ::vexil::ports::serial::setBufferSizes(5000, 5000);
        ::vexil::ports::serial::SerialPort* holder = ::vexil::ports::serial::openPort(1, 9600, 'N', 8, 2);
        ASSERT_EQ(holder->status(), 0);
        prompt_.busyQuestions.clear();
        prompt_.onBusy = [&] {
            if (!c.retry) return BusyAnswer::Abort;
            holder->close();
            holder = nullptr;
            return BusyAnswer::Retry;
        };
        sign_.clear();
        prompt_.errors.clear();
        const int job = c.retry ? 40 : 41;
        writeJobFile(job, "m.ezt", textPacket("01", "BUSY"));
        submit(std::to_string(job) + " \"North\" \"Shop\" \"555\" 0 0 0 0");
        settle();
        if (holder) holder->close();

        EXPECT_EQ(prompt_.busyQuestions, std::vector<std::string>{"Port COM2 is in use..."});
        EXPECT_EQ(!sign_.packets().empty(), c.sent);
        EXPECT_EQ(std::filesystem::exists(folder(job)), !c.sent);
        if (!c.sent) {
            EXPECT_EQ(prompt_.errors, std::vector<std::string>{"Unable to open port COM2."});
            EXPECT_EQ(ProfileFile(home_ / "resubmit.ini").getString(std::to_string(job), "Site Name"), "North");
        }
        EXPECT_TRUE(app_->doc().empty());
        EXPECT_TRUE(app_->view().jobList().empty());
    }
}

TEST_F(SerialRun, AFileThatCannotBeOpenedIsReportedAndTheJobGoesOn) {
    writeJobFile(24, "a.ezt", textPacket("01", "FIRST"));
    writeJobFile(24, "b.ezt", textPacket("01", "SECOND"));
    app_->queueSubmission("24 \"North\" \"Shop\" \"555\" 0 0 0 0");
    std::filesystem::remove(folder(24) / "a.ezt");  // gone before the run reaches it
    loop_.dispatchPending();
    settle();

    EXPECT_EQ(prompt_.errors, std::vector<std::string>{"Unable to open " + (folder(24) / "a.ezt").string() + "."});
    ASSERT_FALSE(sign_.packets().empty());
    EXPECT_EQ(sign_.packets().front().decoded, textPacket("01", "SECOND"));
    EXPECT_FALSE(std::filesystem::exists(folder(24)));
    EXPECT_TRUE(app_->doc().empty());
}

TEST_F(SerialRun, APrinterJobGivenUpAtItsLastFileLeavesNoPortForTheNextJob) {
    // The printer job's only file is gone when the run reaches it; the
    // serial job queued behind it must go to its own line, not to LPT1.
    const std::filesystem::path device = config_.path() / "lpt1.out";
    test::writeFile(device, "");
    ports_.map("LPT1", device.string());
    site("[Shop]\r\nPort=COM2\r\nBaud Rate=9600\r\nData Format=8N1\r\n[Print]\r\nPort=LPT1\r\n");
    writeJobFile(52, "a.ezt", textPacket("01", "PRINTED"));
    app_->queueSubmission("52 \"Press\" \"Print\" \"\" 0 0 0 0");
    std::filesystem::remove(folder(52) / "a.ezt");
    writeJobFile(53, "m.ezt", textPacket("01", "SERIAL"));
    app_->queueSubmission("53 \"Main St\" \"Shop\" \"555\" 0 0 0 0");
    loop_.dispatchPending();
    settle();

    ASSERT_FALSE(sign_.packets().empty());
    EXPECT_EQ(sign_.packets().front().decoded, textPacket("01", "SERIAL"));
    EXPECT_EQ(test::readFile(device), "");
    EXPECT_FALSE(std::filesystem::exists(folder(53)));
    EXPECT_TRUE(app_->doc().empty());
}

TEST_F(SerialRun, APrinterJobOnAPortRedirectedElsewhereGivesThePortItsRedirectionBack) {
    // LPT1 already goes to another queue (code 85 when the job redirects
    // it): the job takes the port over for its own queue, and the earlier
    // redirection is back once the job has ended. Only loopback is named.
    const std::filesystem::path netuse = config_.path() / "netuse.ini";
    test::writeFile(netuse, "[Connections]\r\nLPT1=\\\\127.0.0.1\\older\r\n");
    site("[Print]\r\nPort=LPT1\r\n");
    writeJobFile(62, "a.ezt", textPacket("01", "QUEUED"));
    std::vector<std::string> seenDuringTheJob;
    onStatus_ = [&](const std::string& status) {
        if (status == "Sending . . .") seenDuringTheJob.push_back(ProfileFile(netuse).getString("Connections", "LPT1"));
    };
    app_->queueSubmission("62 \"Depot\" \"Print\" \"\\\\127.0.0.1\\signs\" 0 0 0 0");
    loop_.dispatchPending();
    settle();

    EXPECT_EQ(ProfileFile(netuse).getString("Connections", "LPT1"), "\\\\127.0.0.1\\older");
    ASSERT_FALSE(seenDuringTheJob.empty());
    EXPECT_EQ(seenDuringTheJob.front(), "\\\\127.0.0.1\\signs") << "the job's own queue while it is sent";
}

TEST_F(SerialRun, AJobWhoseWindowClosesBetweenFilesHandsNoOpenLineToTheNextJob) {
    // Job 60's window closes at 15:00 while its first file is checked (the
    // silent sign takes 5 s); its second file waits for the window, and job
    // 61, due at any hour, must go out on its own line COM3.
    test_peers::Pty line;
    LineRecorder other(line);
    other.attach(loop_);
    ports_.map("COM3", line.slavePath());
    site("[Shop]\r\nPort=COM2\r\nBaud Rate=9600\r\nData Format=8N1\r\n[Other]\r\nPort=COM3\r\n");
    sign_.setSilent(true);
    clock_.setNow(utc(2005, 12, 31, 14, 59) + 57);
    writeJobFile(60, "a.ezt", textPacket("01", "FIRST"));
    writeJobFile(60, "b.ezt", textPacket("01", "SECOND"));
    writeJobFile(61, "m.ezt", textPacket("01", "OTHER"));
    app_->queueSubmission("60 \"Main St\" \"Shop\" \"555\" 1 16 15 0");
    app_->queueSubmission("61 \"North\" \"Other\" \"555\" 0 0 0 0");
    loop_.dispatchPending();
    settle();

    EXPECT_THAT(sign_.bytes(), HasSubstr("FIRST"));
    EXPECT_THAT(sign_.bytes(), Not(HasSubstr("OTHER")));
    EXPECT_THAT(other.all(), HasSubstr(textPacket("01", "OTHER")));
    EXPECT_FALSE(std::filesystem::exists(folder(61)));
    EXPECT_TRUE(std::filesystem::exists(folder(60) / "b.ezt"));
    other.detach();
}

TEST_F(SerialRun, ALineThatHangsUpInTheMiddleOfAFileKeepsTheJob) {
    // A plain recorder on a pty of its own stands for a device that is
    // unplugged after the first 8 KiB; the file is far longer than what the
    // pty can buffer, so the run is still writing when the line goes.
    test_peers::Pty line;
    LineRecorder recorder(line);
    recorder.onBytes = [&](const std::string& all) {
        if (all.size() >= 8192) {
            recorder.detach();
            line.hangUp();
        }
    };
    recorder.attach(loop_);
    ports_.map("COM3", line.slavePath());
    site("[Line]\r\nPort=COM3\r\n");
    writeJobFile(25, "a.ezt", std::string(256 * 1024, 'z'));
    writeJobFile(25, "b.ezt", textPacket("01", "NEXT"));
    submit("25 \"North\" \"Line\" \"555\" 0 0 0 0");

    EXPECT_TRUE(std::filesystem::exists(folder(25) / "a.ezt"));
    EXPECT_TRUE(std::filesystem::exists(folder(25) / "b.ezt"));
    EXPECT_THAT(log(), HasSubstr("a.ezt\t262144\tConnection lost.  \r\n"));
    // The cause follows on a line of its own, with the system's code.
    EXPECT_THAT(log(), HasSubstr("Connection lost.  \r\n\t\tCause: EIO (Input/output error)\r\n")) << log();
    EXPECT_THAT(log(), Not(HasSubstr("b.ezt")));
    EXPECT_EQ(errorBoxes_, 1);
    EXPECT_EQ(ProfileFile(home_ / "resubmit.ini").getString("Resubmittals", "Resub1"), "25");
    EXPECT_TRUE(app_->doc().empty());
    EXPECT_EQ(::vexil::ports::serial::SerialPort::openCount(), 0u);
}

TEST_F(SerialRun, TheMainWindowBorrowsThePortWhileAJobIsSentAndIsToldOfItsFailure) {
    // Two files over one open line, both rejected by the sign.
    using ::vexil::ports::serial::SerialPort;
    std::vector<std::size_t> openAtLend, openAtTakeBack;
    frame_.onLend = [&](const std::string&) { openAtLend.push_back(SerialPort::openCount()); };
    frame_.onTakeBack = [&] { openAtTakeBack.push_back(SerialPort::openCount()); };
    writeJobFile(26, "a.ezt", textPacket("01", "FIRST"));
    writeJobFile(26, "b.ezt", textPacket("01", "SECOND"));
    sign_.setStatus(0x50);
    submit("26 \"Main St\" \"Shop\" \"555\" 1 0 0 0");
    settle();

    EXPECT_EQ(frame_.links, (std::vector<std::string>{"lend COM2", "take back"})) << "one lend for the whole job";
    EXPECT_EQ(openAtLend, std::vector<std::size_t>{1}) << "lent once open";
    EXPECT_EQ(openAtTakeBack, std::vector<std::size_t>{0}) << "taken back once closed";
    EXPECT_EQ(frame_.failures,
              std::vector<std::string>{"Job 26 to Main St could not be sent; see the Error Log (Alt+E)."});
    EXPECT_TRUE(std::filesystem::exists(folder(26) / "b.ezt"));

    // A job that goes through is lent and taken back, and adds no failure.
    sign_.setStatus(0x40);
    writeJobFile(27, "m.ezt", textPacket("01", "FINE"));
    submit("27 \"North\" \"Shop\" \"555\" 1 0 0 0");
    settle();
    EXPECT_EQ(frame_.links, (std::vector<std::string>{"lend COM2", "take back", "lend COM2", "take back"}));
    EXPECT_EQ(frame_.failures.size(), 1u);
    EXPECT_FALSE(std::filesystem::exists(folder(27)));
}

TEST_F(SerialRun, TheWindowClosingWhileThePortIsLentReleasesItAndTheJobIsKept) {
    // The window closes for good (release, then the loop quits) while the
    // run waits for the sign's answer on the lent port: the port closes once
    // that wait returns, and the job keeps its files for resubmission.
    writeJobFile(28, "a.ezt", textPacket("01", "FIRST"));
    writeJobFile(28, "b.ezt", textPacket("01", "SECOND"));
    bool posted = false;
    app_->view().panel().setListener([&](int id, const std::string& text) {
        if (id != kCtlStatus || text != "Checking for Errors . . ." || posted) return;
        posted = true;
        loop_.post([this] {
            frame_.releaseLent();
            loop_.quit(0);
        });
    });
    submit("28 \"Main St\" \"Shop\" \"555\" 1 0 0 0");

    ASSERT_TRUE(posted);
    EXPECT_EQ(frame_.links, (std::vector<std::string>{"lend COM2", "released"})) << "no take-back after a release";
    EXPECT_EQ(::vexil::ports::serial::SerialPort::openCount(), 0u);
    EXPECT_TRUE(std::filesystem::exists(folder(28) / "a.ezt"));
    EXPECT_TRUE(std::filesystem::exists(folder(28) / "b.ezt"));
    EXPECT_EQ(ProfileFile(home_ / "resubmit.ini").getString("Resubmittals", "Resub1"), "28");
    EXPECT_EQ(frame_.failures.size(), 1u);
}

}  // namespace
}  // namespace vexil::txhub::run_test
