// Redirections of LPT1-LPT3 in a private netuse.ini, the job's connect and
// restore around them, and the network error messages.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ports/printer/netuse_connections.h"
#include "ports/printer/netuse_job.h"
#include "ports/printer/printer_messages.h"
#include "tests/support/files.h"

namespace vexil::ports {
namespace {

namespace fs = std::filesystem;

// Takes the place of a message box: keeps the texts in the order shown and answers kIdOk at once,
// so no test waits for a user.
class RecordingSink : public MessageSink {
public:
    int showMessage(std::string_view text) override {
        shown.emplace_back(text);
        return kIdOk;
    }
    std::vector<std::string> shown;
};

class NetUseTest : public ::testing::Test {
protected:
    std::string fileText() const { return test_support::fileText(file_); }
    // Folds the return code and the out-parameter into one string. Any code other than kNetOk
    // reads as "(none)", so the tests that care about the exact code call getConnection
    // themselves.
    std::string connection(NetUse& netUse, std::string_view local) {
        std::string remote;
        return netUse.getConnection(local, remote) == kNetOk ? remote : "(none)";
    }

    test_support::TempDir dir_{"netout-netuse"};
    // Built from dir_, which therefore has to be declared above it.
    fs::path file_ = dir_ / "vexil" / "netuse.ini";  // the folder does not exist yet
};

TEST_F(NetUseTest, AddGetCancelWithThePlatformCodes) {
    NetUse netUse(file_);
    EXPECT_EQ(netUse.addConnection(R"(\\printhost\signs)", "", "LPT1"), kNetOk);
    // Pins the stored form: CR LF line ends, the port name as key, and the backslashes of the
    // remote name written as they are, not doubled.
    EXPECT_EQ(fileText(), "[Connections]\r\nLPT1=\\\\printhost\\signs\r\n");
    EXPECT_EQ(connection(netUse, "lpt1"), R"(\\printhost\signs)") << "local names in any letter case";
    // The lowercase name has to find the entry stored as LPT1; otherwise this would add a second
    // key instead of being refused.
    EXPECT_EQ(netUse.addConnection(R"(\\other\q)", "", "lpt1"), kNetAlreadyAssigned);
    EXPECT_EQ(connection(netUse, "LPT1"), R"(\\printhost\signs)") << "a refused add changes nothing";

    struct Case {
        const char* remote;
        const char* local;
        int code;
    };
    // The rows run in order against the same store. The last one can return kNetOk only if none of
    // the refused LPT2 rows left an entry behind, since that would make it kNetAlreadyAssigned.
    const Case cases[] = {
        {R"(\\h\q)", "LPT4", kNetBadDevice},
        {R"(\\h\q)", "COM1", kNetBadDevice},
        {"garbage", "LPT0", kNetBadDevice},  // the local name is checked first
        {R"(h\q)", "LPT2", kNetBadNetName},
        {R"(\\h)", "LPT2", kNetBadNetName},
        {R"(\\h\)", "LPT2", kNetBadNetName},
        {R"(\\\q)", "LPT2", kNetBadNetName},
        {R"(\\h\q\more)", "LPT2", kNetBadNetName},
        {R"(\\h st\q)", "LPT2", kNetBadNetName},
        {R"(\\h:631\q)", "LPT2", kNetBadNetName},
        {"\\\\h\\q\r\nLPT3=\\\\x\\y", "LPT2", kNetBadNetName},  // no second line smuggled into the file
        {R"(\\h\q)", "LPT2", kNetOk},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.remote) + " on " + c.local);
        EXPECT_EQ(netUse.addConnection(c.remote, "", c.local), c.code);
    }
    // The row with CR LF inside its remote name would have produced an LPT3 line had the text been
    // written out unchanged.
    EXPECT_EQ(connection(netUse, "LPT3"), "(none)");
    // Port and remote name are both valid here, so the password alone causes the refusal.
    EXPECT_EQ(netUse.addConnection(R"(\\h\q)", "secret", "LPT3"), kNetNotSupported) << "passwords are not kept";
    EXPECT_EQ(fileText().find("secret"), std::string::npos);

    // Filled beforehand to show that a failed lookup clears the caller's string instead of leaving
    // the old value in it.
    std::string remote = "stale";
    EXPECT_EQ(netUse.getConnection("LPT3", remote), kNetNotConnected);
    EXPECT_EQ(remote, "");
    EXPECT_EQ(netUse.getConnection("LPT9", remote), kNetBadDevice);
    EXPECT_EQ(netUse.cancelConnection("LPT3", true), kNetNotConnected);
    EXPECT_EQ(netUse.cancelConnection("PRN", true), kNetBadDevice);
    EXPECT_EQ(netUse.cancelConnection("LPT1", true), kNetOk);
    EXPECT_EQ(connection(netUse, "LPT1"), "(none)");
    // Cancelling LPT1 removes its own entry and leaves the neighbouring one, added by the last
    // table row, in place.
    EXPECT_EQ(connection(netUse, "LPT2"), R"(\\h\q)");
}

TEST_F(NetUseTest, QueueNamesSplitIntoServerAndQueue) {
    const auto q = parseQueueName(R"(\\127.0.0.1\sign_raw-2)");
    ASSERT_TRUE(q);
    EXPECT_EQ(q->server, "127.0.0.1");
    EXPECT_EQ(q->queue, "sign_raw-2");
    // In a URI a slash divides the path and a percent sign starts an escape, so neither is
    // accepted within a queue name.
    EXPECT_FALSE(parseQueueName(R"(\\srv\q/../x)"));
    EXPECT_FALSE(parseQueueName(R"(\\srv\q%2f)"));
    // Legal queue names beyond letters, digits and ".-_" are taken as they are.
    for (const char* name : {R"(\\srv\signs$)", R"(\\srv\Sign(2)+Main)", R"(\\srv\a=b&c)"}) {
        const auto legal = parseQueueName(name);
        ASSERT_TRUE(legal) << name;
        EXPECT_EQ(legal->queue, std::string_view(name).substr(6)) << name;
    }
    // The last name has its dollar sign in the server part: the character is legal in a queue name
    // but not in a server name.
    for (const char* name : {"\\\\srv\\q\x01", "\\\\srv\\q\t", R"(\\srv\q#frag)", R"(\\srv\q r)", R"(\\s$v\q)"})
        EXPECT_FALSE(parseQueueName(name)) << name;
}

TEST_F(NetUseTest, JobOnAPortThatWasRedirectedElsewhereGetsTheOldRedirectionBack) {
    NetUse netUse(file_);
    ASSERT_EQ(netUse.addConnection(R"(\\old\queue)", "", "LPT1"), kNetOk);
    RecordingSink sink;

    // Port 5 means LPT1. The port is already taken, so the call puts the new queue in place of the
    // old one and returns the old name for the later restore.
    std::string saved = connectJobQueue(netUse, 5, R"(\\new\signs)", sink);
    EXPECT_EQ(saved, R"(\\old\queue)");
    EXPECT_EQ(connection(netUse, "LPT1"), R"(\\new\signs)");
    EXPECT_TRUE(sink.shown.empty()) << "85 is handled, not shown";

    // The saved name is passed by reference and emptied once it is back in the store, so the same
    // string cannot restore twice.
    EXPECT_EQ(restoreJobQueue(netUse, 5, saved), kNetOk);
    EXPECT_EQ(saved, "");
    EXPECT_EQ(connection(netUse, "LPT1"), R"(\\old\queue)");
}

TEST_F(NetUseTest, JobOnAFreePortLeavesItsRedirectionInPlace) {
    NetUse netUse(file_);
    RecordingSink sink;
    // The other jobs here use 5, 6 and 7 for LPT1 to LPT3; 9 lies outside that range and still
    // lands on LPT1.
    for (auto [port, local] : {std::pair{7, "LPT3"}, std::pair{9, "LPT1"}}) {
        SCOPED_TRACE(port);
        std::string saved = connectJobQueue(netUse, port, R"(\\srv\q)", sink);
        EXPECT_EQ(saved, "");
        // An empty saved name means there was nothing to put back: the restore succeeds and leaves
        // the job's own redirection alone.
        EXPECT_EQ(restoreJobQueue(netUse, port, saved), kNetOk);
        EXPECT_EQ(connection(netUse, local), R"(\\srv\q)");
    }
    EXPECT_EQ(connection(netUse, "LPT2"), "(none)");
    EXPECT_TRUE(sink.shown.empty());
}

TEST_F(NetUseTest, JobWithoutAQueueNameMakesNoNetworkCall) {
    NetUse netUse(file_);
    RecordingSink sink;
    std::string saved = connectJobQueue(netUse, 6, "", sink);
    EXPECT_EQ(saved, "");
    // Storing a redirection would have created the file, so its absence shows that none was added.
    EXPECT_FALSE(fs::exists(file_));
    EXPECT_TRUE(sink.shown.empty());
}

TEST_F(NetUseTest, JobWithABadQueueNameShowsTheMessageAndGoesOn) {
    NetUse netUse(file_);
    RecordingSink sink;
    // The name lacks the two leading backslashes and is refused. The text is shown once, and the
    // empty result tells a later restore that there is nothing to put back.
    std::string saved = connectJobQueue(netUse, 6, "printhost/signs", sink);
    EXPECT_EQ(saved, "");
    ASSERT_EQ(sink.shown.size(), 1u);
    EXPECT_EQ(sink.shown[0], "The Network Resource Name Was Invalid");
    EXPECT_EQ(connection(netUse, "LPT2"), "(none)");
}

TEST(NetworkErrorMessages, SevenCodesShowTheirMessageOthersShowNothing) {
    const std::pair<int, const char*> known[] = {
        {5, "You Do Not Have Rights To Access This Queue\nPlease See Your Network Administrator"},
        {8, "Not Enough Memory to Complete Operation"},
        {50, "The Version of Windows you are\ndoes not support this feature"},
        {59, "An Error Occured On The Network"},
        {67, "The Network Resource Name Was Invalid"},
        {487, "Bad Network Pointer"},
        {1200, "Printer Port You Selected Does Not Exist\nPlease Edit Your Device"},
    };
    for (const auto& [code, text] : known) {
        SCOPED_TRACE(code);
        RecordingSink sink;
        EXPECT_EQ(showNetworkError(code, sink), kIdOk) << "the dialog result";
        ASSERT_EQ(sink.shown.size(), 1u);
        EXPECT_EQ(sink.shown[0], text);
    }
    // Codes without a text are returned unchanged, where a shown message returns the dialog
    // result. 1201 sits right beside the known 1200, so matching by range would fail here.
    for (int code : {0, 1222, 85, 2250, -1, 1201}) {
        SCOPED_TRACE(code);
        RecordingSink sink;
        EXPECT_EQ(showNetworkError(code, sink), code);
        EXPECT_TRUE(sink.shown.empty());
    }
}

}  // namespace
}  // namespace vexil::ports
