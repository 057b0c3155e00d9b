// A job that failed at a real transmission run (a fake sign on a pty as
// COM2 that reports an error) is resubmitted from the Error Log and then
// reaches the sign whole: config.tbl, run.seq and both message files, in
// that order, and its folder and record go.
#include <gmock/gmock.h>

#include "logs_fixture.h"
#include "platform/virtual_loop.h"
#include "signproto/packet_writer.h"
#include "tests/peers/sign_peers.h"
#include "txhub/app/error_log.h"
#include "txhub/engine/comm_run.h"
#include "txhub/jobs/commands.h"

namespace vexil::txhub::logs_test {
namespace {

using test_peers::FakeSign;
using test_peers::ReceivedPacket;

std::string configPacket() {
    const std::string command = "E$AAU0100E010BAU0100FE05";
    return "\x01Z01\x02" + command + "\x03" + signproto::checksumText(signproto::checksum(command)) + "\x04";
}
std::string packet(const std::string& command) { return "\x01Z01\x02" + command + "\x04"; }

TEST(ResubmitDelivery, AFailedJobIsResubmittedAndDeliveredWhole) {
    VirtualClock clock;
    VirtualLoop loop(clock, 20);
    TempDir home, config;
    test_peers::PortMap ports;
    FakeSign sign(FakeSign::Transport::Pty);
    ports.map("COM2", sign.slavePath());
    sign.attach(loop);
    Operator prompt;
    Frame frame;
    CTxhubApp app(loop, home.path(), config / "txhub.ini", prompt, frame);
    CommRunSettings settings;
    settings.printer.netuseFile = config / "netuse.ini";
    int errorBoxes = 0;
    settings.errorBox = [&] { ++errorBoxes; };
    CommRun run(app.view(), std::move(settings));
    app.setTransmissionRun(&run);
    auto settle = [&] {
        loop.dispatchPending();
        for (int i = 0; i < 5; ++i) loop.waitFor(50);
    };

    writeFile(home / "locbook.ini", "[Shop]\r\nPort=COM2\r\nBaud Rate=9600\r\nData Format=8N1\r\n");
    const std::string sequence = packet("E.SAB"), first = packet("AAHELLO"), second = packet("ABWORLD");
    writeFile(home / "21" / "config.tbl", configPacket());
    writeFile(home / "21" / "run.seq", sequence);
    writeFile(home / "21" / "a.ezt", first);
    writeFile(home / "21" / "b.ezt", second);

    // The sign reports a checksum error: every file stays, the job is recorded.
    sign.setStatus(0x50);
    app.queueSubmission("21 \"Main St\" \"Shop\" \"5551234\" 1 0 0 0");
    settle();
    ASSERT_EQ(errorBoxes, 1);
    ASSERT_TRUE(std::filesystem::exists(home / "21" / "run.seq"));
    ASSERT_TRUE(app.doc().empty());
    const std::size_t before = sign.packets().size();

    sign.setStatus(0x40);
    ErrorLog log(app);
    ASSERT_EQ(log.lines().size(), 1u);
    log.resubmit({0});
    ASSERT_EQ(app.doc().queue().size(), 4u);
    settle();

    std::vector<std::string> files;
    const std::vector<ReceivedPacket> got = sign.packets();
    for (std::size_t i = before; i < got.size(); ++i)
        if (!got[i].isClearErrors() && !got[i].isReadStatus() && !got[i].isClock()) files.push_back(got[i].decoded);
    ASSERT_EQ(files.size(), 4u);
    EXPECT_THAT(files[0], ::testing::StartsWith("\x01Z01\x02"
                                                "E$"));
    EXPECT_EQ(files[1], sequence);
    EXPECT_EQ(files[2], first);
    EXPECT_EQ(files[3], second);
    EXPECT_FALSE(std::filesystem::exists(home / "21")) << "delivered: the folder goes";
    EXPECT_EQ(errorBoxes, 1);
    EXPECT_TRUE(readResubmitIndex(ProfileFile(home / "resubmit.ini")).empty());
    EXPECT_TRUE(app.view().jobList().empty());
    sign.detach();
}

}  // namespace
}  // namespace vexil::txhub::logs_test
