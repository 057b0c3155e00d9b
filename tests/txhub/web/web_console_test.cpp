// The console of the real `txhub --headless --web 127.0.0.1:0` over loopback:
// the job list and the active job while a fake sign takes a job, a failed
// job resubmitted and delivered, the door's refusals, and the options
// written as the Options dialog writes them.
#include <fstream>
#include <regex>

#include <sys/socket.h>

#include <gmock/gmock.h>

#include "http_client.h"
#include "tests/txhub/e2e/e2e_fixture.h"
#include "tests/txhub/program/txhub_process.h"

namespace vexil::txhub::e2e {
namespace {

using test::http;
using test::HttpConnection;
using test_peers::FakeSign;
using test_peers::PeerThread;
using ::testing::HasSubstr;
using ::testing::Not;

// A port on 127.0.0.1 with nobody listening.
std::uint16_t closedPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t size = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &size);
    ::close(fd);
    return ntohs(a.sin_port);
}

class WebConsole : public E2eTest {
protected:
    // Starts the copy that serves the console; reads its port and token
    // from the line it prints.
    void startConsole(const std::string& submission) {
        // It stays when idle: a failed job is resubmitted after the queue emptied.
        const auto program = tools_ / "txhub";
        if (!std::filesystem::exists(program)) std::filesystem::copy_file(binFolder() / "txhub", program);
        hub_ = std::make_unique<Process>(
            std::vector<std::string>{program.string(), "--headless", "--remove-on-close", "--home",
                                     home_.path().string(), "--web", "127.0.0.1:0", "--", submission},
            tools_ / "console.out", tools_ / "console.err");
        const std::regex line(R"(console is at http://127\.0\.0\.1:(\d+)/\?token=([0-9a-f]{64}))");
        std::smatch m;
        std::string err;
        ASSERT_TRUE(test::waitFor([&] {
            err = hub_->err();
            return std::regex_search(err, m, line);
        })) << hub_->err();
        port_ = static_cast<std::uint16_t>(std::stoi(m[1]));
        token_ = m[2];
        // The token is kept owner-only where --web-token finds it.
        EXPECT_EQ(test::readFile(config_ / "vexil" / "txhub-web-token"), token_ + "\n");
    }
    test::HttpReply get(const std::string& path) {
        return http(port_, "GET", path, {"Authorization: Bearer " + token_});
    }
    test::HttpReply command(const std::string& method, const std::string& path) {
        return http(port_, method, path, {"Authorization: Bearer " + token_});
    }
    void sites(std::uint16_t signPort, std::uint16_t deadPort) {
        site("[Net]\r\nTCPIP=1\r\nIPPort=" + std::to_string(signPort) +
             "\r\n[Dead]\r\nTCPIP=1\r\nIPPort=" + std::to_string(deadPort) + "\r\n");
    }
    std::unique_ptr<Process> hub_;
    std::uint16_t port_ = 0;
    std::string token_;
};

TEST_F(WebConsole, TheApiShowsTheQueueAndTheActiveJobAndResubmitsAFailedJob) {
    FakeSign sign(FakeSign::Transport::Tcp);
    sign.setReplyDelay(700);  // each status answer holds the job active a while
    PeerThread peers;
    peers.attach(sign);
    const std::uint16_t dead = closedPort();
    sites(sign.port(), dead);
    jobFile(51, "a.ezt", textPacket("01", "FIRST"));
    jobFile(51, "b.ezt", textPacket("01", "SECOND"));
    jobFile(52, "c.ezt", textPacket("01", "THIRD"));
    jobFile(53, "d.ezt", textPacket("01", "FOURTH"));
    startConsole("51 \"Harbour\" \"Net\" \"127.0.0.1\" 1 0 0 0");
    ASSERT_FALSE(HasFatalFailure());
    // Two more jobs handed over while the first is sent.
    for (const char* s : {"52 \"Quay\" \"Net\" \"127.0.0.1\" 1 0 0 0", "53 \"Pier\" \"Dead\" \"127.0.0.1\" 1 0 0 0"})
        ASSERT_EQ(start(s)->wait(), 0);

    HttpConnection events(port_, "GET", "/api/events", {"Authorization: Bearer " + token_});
    std::string queue, active;
    ASSERT_TRUE(test::waitFor([&] {
        queue = get("/api/queue").body;
        active = get("/api/active").body;
        return active.find(R"("job":"51")") != std::string::npos &&
               active.find(R"("bytesSent":"0")") == std::string::npos &&
               active.find(R"("bytesSent":"")") == std::string::npos;
    })) << active;
    EXPECT_THAT(
        queue,
        HasSubstr(R"({"job":51,"phone":"127.0.0.1","removeQuestion":"Are you sure you want to remove )"
                  R"(the selected jobs from the job list, including the current Active Job?","site":"Harbour"})"));
    EXPECT_THAT(queue, HasSubstr(R"("job":52,"phone":"127.0.0.1","removeQuestion":"Are you sure you want to remove )"
                                 R"(the selected jobs from the job list?","site":"Quay")"));
    EXPECT_THAT(active, HasSubstr(R"("status":"Sending . . .")"));

    // The event stream told of the run as it went: more than the first state.
    events.readFor(1500ms);
    std::size_t states = 0;
    for (auto at = events.text().find("event: state"); at != std::string::npos;
         at = events.text().find("event: state", at + 1))
        ++states;
    EXPECT_GE(states, 2u) << events.text();
    EXPECT_THAT(events.text(), HasSubstr(R"("job":"51")"));

    // Job 53 goes to a closed port: it fails and waits in the Error Log.
    std::string failed;
    ASSERT_TRUE(
        test::waitFor([&] { return (failed = get("/api/failed").body).find(R"("job":53)") != std::string::npos; }, 60s))
        << hub_->err();
    EXPECT_THAT(failed, HasSubstr(R"("site":"Pier")"));
    EXPECT_THAT(get("/api/failed/53").body,
                HasSubstr(R"({"label":"IPPort:","value":")" + std::to_string(dead) + "\"}"));
    ASSERT_TRUE(test::waitFor([&] { return get("/api/queue").body.find(R"("jobs":[])") != std::string::npos; }, 30s));

    // The sign is back on another port; the record is mended, and Resubmit sends the job.
    std::string record = resubmit();
    record = std::regex_replace(record, std::regex("IPPort=" + std::to_string(dead)),
                                "IPPort=" + std::to_string(sign.port()));
    writeFile(home_ / "resubmit.ini", record);
    sign.setReplyDelay(0);
    const auto resubmitted = command("POST", "/api/failed/53/resubmit");
    EXPECT_EQ(resubmitted.status, 200) << resubmitted.body;
    ASSERT_TRUE(test::waitFor([&] {
        for (const auto& p : sign.packets())
            if (p.decoded.find("FOURTH") != std::string::npos) return true;
        return false;
    })) << hub_->err();
    ASSERT_TRUE(test::waitFor([&] { return !std::filesystem::exists(folder(53)); }));
    EXPECT_THAT(get("/api/failed").body, Not(HasSubstr(R"("job":53)")));
    // A second resubmit finds nothing: the window's text for an empty selection.
    const auto again = command("POST", "/api/failed/53/resubmit");
    EXPECT_EQ(again.status, 404);
    EXPECT_EQ(again.body, R"({"error":"No job selected for removal."})");
    peers.call([&] { sign.detach(); });
}

TEST_F(WebConsole, WithoutTheTokenNothingIsShownOrChanged) {
    FakeSign sign(FakeSign::Transport::Tcp);
    sign.setSilent(true);  // the job stays active, the next one queued
    PeerThread peers;
    peers.attach(sign);
    sites(sign.port(), closedPort());
    jobFile(61, "a.ezt", textPacket("01", "ONE"));
    jobFile(62, "b.ezt", textPacket("01", "TWO"));
    writeFile(home_ / "010203.log", "first\r\nsecond\r\n");
    startConsole("61 \"Harbour\" \"Net\" \"127.0.0.1\" 1 0 0 0");
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(start("62 \"Quay\" \"Net\" \"127.0.0.1\" 1 0 0 0")->wait(), 0);
    ASSERT_TRUE(test::waitFor([&] { return get("/api/queue").body.find(R"("job":62)") != std::string::npos; }));

    const std::string cookie = "Cookie: txhub_token=" + token_;
    struct Case {
        std::string method, path;
        std::vector<std::string> headers;
        int status;
    };
    const Case refused[] = {
        {"GET", "/api/queue", {}, 401},
        {"GET", "/", {}, 401},
        {"GET", "/api/events", {"Authorization: Bearer wrong"}, 401},
        {"GET", "/api/queue", {"Authorization: Bearer " + token_.substr(1) + "0"}, 401},
        {"DELETE", "/api/queue/62", {}, 401},
        {"DELETE", "/api/queue/62", {"Authorization: Bearer nope"}, 401},
        {"DELETE", "/api/queue/62", {"Cookie: txhub_token=nope", "X-Txhub-Console: 1"}, 401},
        {"DELETE", "/api/queue/62", {cookie}, 403},
        {"GET", "/?token=wrong", {}, 401},
    };
    for (const Case& c : refused) {
        const auto r = http(port_, c.method, c.path, c.headers);
        EXPECT_EQ(r.status, c.status) << c.method << " " << c.path;
        EXPECT_THAT(r.body, Not(HasSubstr("62"))) << c.path;
        EXPECT_THAT(r.headers, Not(HasSubstr("Set-Cookie")));
    }
    EXPECT_THAT(get("/api/queue").body, HasSubstr(R"("job":62)"));
    EXPECT_TRUE(std::filesystem::exists(folder(62)));

    // Opened once with its token, the page sets the cookie and drops the token from the address.
    const auto opened = http(port_, "GET", "/?token=" + token_);
    EXPECT_EQ(opened.status, 303);
    EXPECT_THAT(opened.headers, HasSubstr("Set-Cookie: txhub_token=" + token_ + "; Path=/; HttpOnly; SameSite=Strict"));
    EXPECT_THAT(opened.headers, HasSubstr("Location: /\r"));
    EXPECT_THAT(http(port_, "GET", "/", {cookie}).body, HasSubstr("<title>VexilNET Communications Manager</title>"));
    EXPECT_THAT(http(port_, "GET", "/api/queue", {cookie}).body, HasSubstr(R"("job":62)"));

    // Log names are a day's file name only.
    for (const char* name :
         {"..%2Fresubmit.ini", "..%2F010203.log", "%2Fetc%2Fpasswd", "%2F010203.log", "..", "x.ini"}) {
        const auto r = get(std::string("/api/logs/") + name);
        EXPECT_EQ(r.status, 400) << name << " " << r.body;
    }
    EXPECT_EQ(get("/api/logs/990101.log").status, 404);
    EXPECT_EQ(get("/api/logs/010203.log").body,
              R"({"lines":["first","second",""],"name":"010203.log","truncated":false})");
    // Listed by name (today's log, written by the run, may sort either side of it).
    EXPECT_THAT(get("/api/logs").body, HasSubstr(R"("010203.log")"));

    // The page's own request removes the job; a job not queued gets the window's text.
    EXPECT_EQ(http(port_, "DELETE", "/api/queue/62", {cookie, "X-Txhub-Console: 1"}).status, 200);
    EXPECT_THAT(get("/api/queue").body, Not(HasSubstr(R"("job":62)")));
    EXPECT_FALSE(std::filesystem::exists(folder(62)));
    const auto missing = command("DELETE", "/api/queue/62");
    EXPECT_EQ(missing.status, 404);
    EXPECT_EQ(missing.body, R"({"error":"No job selected for removal."})");
    peers.call([&] { sign.detach(); });
}

TEST_F(WebConsole, TheOptionsAreWrittenAsTheDialogWritesThemAndBadValuesAreRefused) {
    FakeSign sign(FakeSign::Transport::Tcp);
    sign.setSilent(true);
    PeerThread peers;
    peers.attach(sign);
    sites(sign.port(), closedPort());
    jobFile(71, "a.ezt", textPacket("01", "ONE"));
    startConsole("71 \"Harbour\" \"Net\" \"127.0.0.1\" 1 0 0 0");
    ASSERT_FALSE(HasFatalFailure());
    const auto settingsFile = config_ / "Brenlow Devices, Inc." / "txhub.ini";
    auto put = [&](const std::string& body, std::vector<std::string> headers = {}) {
        if (headers.empty()) headers = {"Authorization: Bearer " + token_};
        headers.push_back("Content-Type: application/json");
        return http(port_, "PUT", "/api/options", headers, body);
    };
    // What the dialog opens with when nothing is set.
    EXPECT_EQ(get("/api/options").body,
              R"({"clock24":false,"daysToTrack":1,"logEnabled":true,"logLimited":true,"parallelLinks":1})");

    struct Case {
        const char* body;
        const char* answer;
        const char* file;  ///< the settings file afterwards
    };
    const Case written[] = {
        {R"({"logEnabled":false,"logLimited":true,"daysToTrack":"30","clock24":true})",
         R"({"clock24":true,"daysToTrack":30,"logEnabled":false,"logLimited":true,"parallelLinks":1})",
         "[Log Options]\r\nLog Enabled=0\r\nLog Limited=1\r\nDays To Track=30\r\n\r\n[Settings]\r\n24HourClock=1\r\n"},
        // A value left out keeps what the dialog would open with.
        {R"({"logEnabled":true})",
         R"({"clock24":true,"daysToTrack":30,"logEnabled":true,"logLimited":true,"parallelLinks":1})",
         "[Log Options]\r\nLog Enabled=1\r\nLog Limited=1\r\nDays To Track=30\r\n\r\n[Settings]\r\n24HourClock=1\r\n"},
        // The field's text is read as the dialog reads it: no number, or a negative one, is 0.
        {R"({"daysToTrack":"abc"})",
         R"({"clock24":true,"daysToTrack":0,"logEnabled":true,"logLimited":true,"parallelLinks":1})",
         "[Log Options]\r\nLog Enabled=1\r\nLog Limited=1\r\nDays To Track=0\r\n\r\n[Settings]\r\n24HourClock=1\r\n"},
        {R"({"daysToTrack":-5})",
         R"({"clock24":true,"daysToTrack":0,"logEnabled":true,"logLimited":true,"parallelLinks":1})",
         "[Log Options]\r\nLog Enabled=1\r\nLog Limited=1\r\nDays To Track=0\r\n\r\n[Settings]\r\n24HourClock=1\r\n"},
        {R"({"daysToTrack":" 7 day"})",
         R"({"clock24":true,"daysToTrack":7,"logEnabled":true,"logLimited":true,"parallelLinks":1})",
         "[Log Options]\r\nLog Enabled=1\r\nLog Limited=1\r\nDays To Track=7\r\n\r\n[Settings]\r\n24HourClock=1\r\n"},
        // Not limited: the days are 0 whatever the field says.
        {R"({"logLimited":false,"daysToTrack":"12","clock24":false})",
         R"({"clock24":false,"daysToTrack":0,"logEnabled":true,"logLimited":false,"parallelLinks":1})",
         "[Log Options]\r\nLog Enabled=1\r\nLog Limited=0\r\nDays To Track=0\r\n\r\n[Settings]\r\n24HourClock=0\r\n"},
        // Parallel Links beside them, as the dialog writes it.
        {R"({"parallelLinks":4})",
         R"({"clock24":false,"daysToTrack":0,"logEnabled":true,"logLimited":false,"parallelLinks":4})",
         "[Log Options]\r\nLog Enabled=1\r\nLog Limited=0\r\nDays To Track=0\r\n\r\n[Settings]\r\n24HourClock=0\r\n"
         "Parallel Links=4\r\n"},
    };
    for (const Case& c : written) {
        const auto r = put(c.body);
        EXPECT_EQ(r.status, 200) << c.body << " " << r.body;
        EXPECT_EQ(r.body, c.answer) << c.body;
        EXPECT_EQ(get("/api/options").body, c.answer) << c.body;
        EXPECT_EQ(test::readFile(settingsFile), c.file) << c.body;
    }

    const std::string before = test::readFile(settingsFile);
    const Case refused[] = {
        {R"({"daysToTrack":"1234567","logLimited":true})",
         R"({"error":"\"daysToTrack\" takes at most 6 characters, as the dialog's field does."})", nullptr},
        {R"({"daysToTrack":1234567})",
         R"({"error":"\"daysToTrack\" takes at most 6 characters, as the dialog's field does."})", nullptr},
        {R"({"daysToTrack":1.5})", R"({"error":"\"daysToTrack\" is the text of the days field, or a whole number."})",
         nullptr},
        {R"({"logEnabled":"yes"})", R"({"error":"\"logEnabled\" is true or false."})", nullptr},
        {R"({"clock24":1,"logLimited":true,"parallelLinks":1})", R"({"error":"\"clock24\" is true or false."})",
         nullptr},
        {R"({"logLimited":true,"colour":"red"})", R"({"error":"\"colour\" is not one of the options."})", nullptr},
        {R"({"parallelLinks":0})", R"({"error":"\"parallelLinks\" is a whole number from 1 to 1000."})", nullptr},
        {R"({"parallelLinks":1001})", R"({"error":"\"parallelLinks\" is a whole number from 1 to 1000."})", nullptr},
        {R"({"parallelLinks":"4"})", R"({"error":"\"parallelLinks\" is a whole number from 1 to 1000."})", nullptr},
        {R"([true])",
         R"({"error":"The options are a JSON object with logEnabled, logLimited, daysToTrack, clock24 and parallelLinks."})",
         nullptr},
        {R"({"logEnabled":)",
         R"({"error":"The options are a JSON object with logEnabled, logLimited, daysToTrack, clock24 and parallelLinks."})",
         nullptr},
    };
    for (const Case& c : refused) {
        const auto r = put(c.body);
        EXPECT_EQ(r.status, 400) << c.body;
        EXPECT_EQ(r.body, c.answer) << c.body;
    }
    EXPECT_EQ(test::readFile(settingsFile), before);
    const std::string cookie = "Cookie: txhub_token=" + token_;
    EXPECT_EQ(put(R"({"logLimited":true})", {cookie}).status, 403);
    EXPECT_EQ(put(R"({"logLimited":true})", {}).status, 200);  // with the header: the baseline of the next ones
    const std::string afterBaseline = test::readFile(settingsFile);
    EXPECT_EQ(put(R"({"logLimited":false})", {"Authorization: Bearer wrong"}).status, 401);
    EXPECT_EQ(put(R"({"logLimited":false})", {cookie}).status, 403);
    EXPECT_EQ(put(R"({"logLimited":false,"daysToTrack":")" + std::string(70000, '1') + "\"}").status, 413);
    EXPECT_EQ(test::readFile(settingsFile), afterBaseline);
    EXPECT_THAT(afterBaseline, HasSubstr("Log Limited=1"));
    // The page's own request writes too.
    EXPECT_EQ(put(R"({"clock24":true})", {cookie, "X-Txhub-Console: 1"}).status, 200);
    EXPECT_THAT(test::readFile(settingsFile), HasSubstr("24HourClock=1"));

    // A settings file that cannot be written: the dialog's text, naming it.
    std::filesystem::remove(settingsFile);
    std::filesystem::create_directory(settingsFile);
    const auto unsaved = put(R"({"clock24":false})");
    EXPECT_EQ(unsaved.status, 500);
    EXPECT_EQ(unsaved.body, R"({"error":"The options could not be saved in )" + settingsFile.string() + ".\"}");
    peers.call([&] { sign.detach(); });
}

}  // namespace
}  // namespace vexil::txhub::e2e
