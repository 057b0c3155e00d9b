// txhub --headless over serial lines: a sign on a pty, a modem, a pager, and
// the operator's removal of the active job.
#include <gmock/gmock.h>

#include "e2e_fixture.h"
#include "platform/profile.h"
#include "signproto/packet_writer.h"

namespace vexil::txhub::e2e {
namespace {

using test_peers::FakeModem;
using test_peers::FakeSign;
using test_peers::PeerThread;
using test_peers::ReceivedPacket;
using ::testing::HasSubstr;
using ::testing::Not;

// Drives the headless program over serial lines to a sign, a modem and a pager, and checks the
// bytes that arrive, the log, the resubmit record and the exit status. The fixtures map a COM port
// to a pseudo-terminal and write the site entry; the tests add the job files where the fixture has
// not done so, then start the program. Signs and the modem are served on a peer thread and changed
// or detached through it, while the pager line is only recorded.
std::string configPacket() {
    const std::string command = "E$AAU0100E010BAU0100FE05";
    return "\x01Z01\x02" + command + "\x03" + signproto::checksumText(signproto::checksum(command)) + "\x04";
}

class SerialE2e : public E2eTest {
protected:
    SerialE2e() : sign_(FakeSign::Transport::Pty) {
        ports_.map("COM2", sign_.slavePath());
        site("[Shop]\r\nPort=COM2\r\nBaud Rate=19200\r\nData Format=8N1\r\n");
        peers_.attach(sign_);
    }
    // Runs before the members are destroyed, so the peer thread is still there to let go of the
    // sign.
    ~SerialE2e() override {
        peers_.call([this] { sign_.detach(); });
    }
    FakeSign sign_;
    PeerThread peers_;
};

TEST_F(SerialE2e, AJobOfThreeFilesArrivesInOrderIsLoggedAndItsFolderGoes) {
    // Two literals, because \x02E in one would be taken as a single escape, the character 0x2E.
    const std::string sequence = "\x01Z01\x02"
                                 "E.SAB\x04";
    const std::string message = textPacket("01", "WELCOME");
    jobFile(21, "config.tbl", configPacket());
    jobFile(21, "run.seq", sequence);
    jobFile(21, "m.ezt", message);
    auto hub = start("21 \"Main St\" \"Shop\" \"5551234\" 1 0 0 0");
    ASSERT_EQ(hub->wait(), 0) << hub->err();
    // Three files at three packets each plus the clock packet make ten.
    ASSERT_EQ(sign_.waitPackets(10, 10s), 10u) << hub->err();

    const std::vector<ReceivedPacket> got = sign_.packets();
    std::vector<std::string> kinds;
    for (const ReceivedPacket& p : got) {
        kinds.push_back(p.isClearErrors() ? "clear" : p.isReadStatus() ? "status" : p.isClock() ? "clock" : "file");
        // On a serial site 20 zero bytes come before each packet; the TCP tests expect none.
        EXPECT_EQ(p.zerosBefore, 20u);
    }
    EXPECT_THAT(kinds, ::testing::ElementsAre("clear", "file", "status", "clear", "file", "status", "clear", "file",
                                              "status", "clock"));
    // Each file is the second packet of its group of three, hence the indexes 1, 4 and 7.
    EXPECT_THAT(got[1].decoded, Not(HasSubstr("E010"))) << "the start code was replaced before sending";
    EXPECT_THAT(got[1].decoded, HasSubstr("BAU0100FE05"));
    EXPECT_EQ(got[4].decoded, sequence);
    EXPECT_EQ(got[7].decoded, message);

    const std::string text = log();
    EXPECT_THAT(text, HasSubstr("Site:\tMain St\r\nPhone:\t5551234\r\n"));
    EXPECT_THAT(text, HasSubstr("FILE\tSIZE\tSTATUS\r\n"));
    // The logged size is that of the file on disk, although its start code was changed for
    // sending.
    EXPECT_THAT(text, HasSubstr("config.tbl\t" + std::to_string(configPacket().size()) + "\tOK\r\n"));
    EXPECT_THAT(text, HasSubstr("run.seq\t" + std::to_string(sequence.size()) + "\tOK\r\n"));
    EXPECT_THAT(text, HasSubstr("m.ezt\t" + std::to_string(message.size()) + "\tOK\r\n"));
    EXPECT_THAT(text, HasSubstr("Job Started:\t"));
    EXPECT_THAT(text, HasSubstr("Job Ended:\t"));
    EXPECT_FALSE(std::filesystem::exists(folder(21)));
    EXPECT_EQ(resubmit(), "");

    // Standard output: a line per change of status or file.
    const std::string out = hub->out();
    EXPECT_THAT(out, HasSubstr("File: config.tbl (job 21)\n"));
    EXPECT_THAT(out, HasSubstr("File: m.ezt (job 21)\n"));
    EXPECT_THAT(out, HasSubstr("Status: Clearing Errors . . .\nStatus: Sending . . .\nStatus: Checking for Errors"));
    EXPECT_THAT(out, HasSubstr("Status: Idle\n"));
}

TEST_F(SerialE2e, ASignAnsweringStatus11KeepsTheFileAndTheJobIsRecorded) {
    // Set before the start, so that the first status reply already carries the error.
    peers_.call([this] { sign_.setStatus(0x11); });
    const std::string message = textPacket("01", "WELCOME");
    jobFile(22, "m.ezt", message);
    auto hub = start("22 \"Main St\" \"Shop\" \"5551234\" 1 0 0 0");
    // A job of the run failed: a program that exits when idle says so.
    ASSERT_EQ(hub->wait(), 1) << hub->err();

    EXPECT_THAT(log(), HasSubstr("m.ezt\t" + std::to_string(message.size()) +
                                 "\t01:Serial checksum error.  01:Parity error.  \r\n"));
    EXPECT_EQ(readFile(folder(22) / "m.ezt"), message);
    const ProfileFile record(home_ / "resubmit.ini");
    EXPECT_EQ(record.getString("Resubmittals", "Resub1"), "22");
    EXPECT_EQ(record.getString("22", "Driver Name"), "Shop");
    EXPECT_EQ(record.getString("22", "Baud Rate"), "19200");
    EXPECT_EQ(record.keys("22").back(), "Time Stamp");
    // The notice is written by a detached process, so the count polls for up to a second before it
    // settles.
    EXPECT_EQ(errorBoxStarts(), 1);
    EXPECT_EQ(errorBoxCalls(), "started [--job] [22] [--site] [Main St]\n") << "the notice names the job and its site";
}

class ModemE2e : public E2eTest {
protected:
    // The sign has no line of its own and is reached through the modem, which takes it in its
    // constructor; sign_ must therefore stay declared before modem_.
    ModemE2e() : sign_(FakeSign::Transport::None), modem_(sign_) {
        ports_.map("COM1", modem_.slavePath());
        site("[Dial]\r\nPort=COM1\r\nModem=1\r\nDial Prefix=9,\r\n");
        peers_.attach(sign_);
        peers_.attach(modem_);
    }
    ~ModemE2e() override {
        peers_.call([this] {
            modem_.detach();
            sign_.detach();
        });
    }
    FakeSign sign_;
    FakeModem modem_;
    PeerThread peers_;
};

TEST_F(ModemE2e, AThreeFileJobDialsOnceAndHangsUpOnce) {
    for (const char* name : {"a.ezt", "b.ezt", "c.ezt"}) jobFile(31, name, textPacket("01", name));
    auto hub = start("31 \"Farm\" \"Dial\" \"5551234\" 1 0 0 0");
    ASSERT_EQ(hub->wait(), 0) << hub->err();

    EXPECT_EQ(modem_.dials(), 1);
    EXPECT_EQ(modem_.hangUps(), 1);
    EXPECT_EQ(modem_.escapes(), 1);
    // The site's prefix "9," is put before the job's number for dialing, while the status line
    // below shows the number without it.
    EXPECT_THAT(modem_.commands(), ::testing::Contains("ATDT9,5551234"));
    std::size_t files = 0;
    for (const auto& p : sign_.packets())
        if (!p.isClearErrors() && !p.isReadStatus() && !p.isClock()) ++files;
    EXPECT_EQ(files, 3u);
    EXPECT_THAT(log(), HasSubstr("Status:\tConnected\r\n"));
    EXPECT_THAT(hub->out(), HasSubstr("Status: Dialing 5551234 . . .\n"));
    EXPECT_THAT(hub->out(), HasSubstr("Status: Disconnecting Modem . . .\n"));
    EXPECT_FALSE(std::filesystem::exists(folder(31)));
}

class PagerE2e : public PagerFixture<E2eTest> {};

TEST_F(PagerE2e, FourHundredBytesGoInThreePacketsPacedByThePacketDelay) {
    // The 392 characters of text and 8 bytes of framing make 400, sent as 150, 150 and 100.
    pagerSite(2);
    ASSERT_EQ(data_.size(), 400u);
    auto hub = start("41 \"Route 9\" \"Pager\" \"777\" 0 0 0 0");
    ASSERT_EQ(hub->wait(), 0) << hub->err();
    const std::string packets = header_ + data_.substr(0, 150) + trailer_ + header_ + data_.substr(150, 150) +
                                trailer_ + header_ + data_.substr(300) + trailer_;
    // The program's exit does not mean the recorder has read everything. Waiting for the start of
    // the clock packet ensures that all three packets are in before they are compared.
    ASSERT_TRUE(recorder_.waitFor(trailer_ + header_ + "]!", 5s)) << "the clock follows under its own header";
    EXPECT_EQ(recorder_.all().substr(0, packets.size()), packets);
    // The delay of 2 s is counted down by the one-second tick, so a packet
    // follows its predecessor's trailer after more than one second.
    const std::size_t packet = header_.size() + 150 + trailer_.size();
    // With a header of 8 and a trailer of 5 bytes a packet takes 163, so byte 163 opens the second
    // packet and byte 162 ends the first. The limit of 900 ms leaves room for the recorder, which
    // stamps bytes when it reads them.
    for (std::size_t n = 1; n <= 2; ++n)
        EXPECT_GE(recorder_.timeOf(n * packet) - recorder_.timeOf(n * packet - 1), 900ms) << "packet " << n + 1;
    EXPECT_FALSE(std::filesystem::exists(folder(41)));
}

TEST_F(PagerE2e, RemovingTheActiveJobMidFileEndsItWithoutARecord) {
    // The longer delay keeps the job waiting between its first and second packet, so the signal
    // arrives in the middle of the file.
    pagerSite(4);
    auto hub = start("41 \"Route 9\" \"Pager\" \"777\" 0 0 0 0", {"--remove-on-close"});
    const std::string first = header_ + data_.substr(0, 150) + trailer_;
    ASSERT_TRUE(recorder_.waitFor(first, 20s)) << hub->err();
    // A close request: the removal question is answered Yes, the active job
    // is ended, and the program exits once its queue is empty.
    hub->signal(SIGTERM);
    // A job removed by the operator does not count as failed, so the status is 0 and not 1.
    ASSERT_EQ(hub->wait(), 0) << hub->err();

    EXPECT_EQ(recorder_.all(), first) << "no further packet and no clock";
    EXPECT_THAT(hub->out(), HasSubstr("Status: Terminating . . .\n"));
    EXPECT_THAT(log(), HasSubstr("Job Terminated By User"));
    EXPECT_EQ(resubmit(), "");
    // Here the poll runs its full time, which gives a wrongly started notice the chance to show
    // up.
    EXPECT_EQ(errorBoxStarts(), 0);
    EXPECT_FALSE(std::filesystem::exists(folder(41)));
}

}  // namespace
}  // namespace vexil::txhub::e2e
