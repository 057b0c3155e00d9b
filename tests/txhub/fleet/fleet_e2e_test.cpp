// A fleet end to end: a real Mosquitto broker started here on 127.0.0.1 (a
// port of its own, persistence on, in a temporary folder), real hubs
// (`txhub --headless --broker ... --hub NAME`, each with its own home,
// settings and runtime folder) with fake TCP signs, the real sender
// (`txhub --send-to`) and the broker's own clients to publish raw messages
// and to record every event.
#include <algorithm>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include <pwd.h>

#include <gmock/gmock.h>
#include <nlohmann/json.hpp>

#include "tests/support/loopback_peer.h"
#include "tests/support/loopback_socket.h"
#include "tests/txhub/e2e/e2e_fixture.h"
#include "tests/txhub/web/http_client.h"
#include "txhub/fleet/fleet_messages.h"

namespace vexil::txhub::e2e {
namespace {

using fleet::JobEvent;
using test_peers::FakeSign;
using test_peers::PeerThread;
using ::testing::HasSubstr;
namespace fs = std::filesystem;

// Fixed paths, with no search of PATH. The fixture's constructor looks for the broker and the
// subscriber here and starts neither when one of them is absent, so that SetUp() can skip the
// test.
constexpr const char* kMosquitto = "/usr/sbin/mosquitto";
constexpr const char* kMosquittoSub = "/usr/bin/mosquitto_sub";
constexpr const char* kMosquittoPub = "/usr/bin/mosquitto_pub";

// Polls every 20 ms and tests the condition before the clock, so `done` runs at least once even
// with a limit of zero. The limit is no hard bound: a slow `done` (one that runs a process, say)
// is left to finish. A timeout gives false and no test failure; the caller has to assert on the
// result.
bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(20ms);
    }
    return true;
}

// Counts occurrences that do not overlap, as the search goes on behind each match: "aa" in "aaaa"
// is found at 0 and at 2, which makes 2. `part` must not be empty, since the search would then
// stay at the same place for ever.
std::size_t count(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
    return n;
}

// The name of the real user id, for the broker's "user" line; an id without an entry in the user
// database falls back to "root".
std::string userName() {
    const passwd* user = ::getpwuid(::getuid());
    return user ? user->pw_name : "root";
}

/// The broker, with its persistence in `folder`; stopped by its pid.
class Broker {
public:
    /// `access`: the listener's access rules (users, TLS).
    explicit Broker(const fs::path& folder, const std::string& access = "allow_anonymous true\n")
        : folder_(folder), port_(test_support::unusedPort()) {
        // The database folder and the configuration have to be in place before start(), which
        // hands the configuration's path to the broker. `access` goes in between two other
        // settings as it is, so it must end with a newline or its last line would run into
        // "persistence true".
        fs::create_directories(folder_ / "db");
        writeFile(folder_ / "mosquitto.conf", "listener " + std::to_string(port_) + " 127.0.0.1\n" + access +
                                                  "persistence true\n"
                                                  "persistence_location " +
                                                  (folder_ / "db").string() +
                                                  "/\nautosave_interval 1\n"
                                                  // Started as root it would change to the user "mosquitto",
                                                  // who may not write the test's folder.
                                                  "user " +
                                                  userName() + "\n");
        start();
    }
    ~Broker() { stop(); }
    // May be called again after stop(): port, configuration and database folder stay the same, so
    // clients find the broker where it was, with its saved sessions. The ASSERT leaves just this
    // method, so a caller goes on even when the broker did not come up.
    void start() {
        ++starts_;
        // Numbered output files keep what an earlier start wrote apart from this one's: the second
        // start writes "out2" and "err2".
        process_ = std::make_unique<Process>(
            std::vector<std::string>{kMosquitto, "-c", (folder_ / "mosquitto.conf").string()},
            folder_ / ("out" + std::to_string(starts_)), folder_ / ("err" + std::to_string(starts_)));
        // Ready means that the port accepts a TCP connection, which is closed again at once. No
        // MQTT is spoken, so the same check serves a listener that asks for a password or TLS.
        ASSERT_TRUE(waitUntil(
            [this] {
                const int fd = test_support::connectLoopback(port_);
                if (fd >= 0) ::close(fd);
                return fd >= 0;
            },
            10s))
            << process_->err();
    }
    // Does nothing when the broker is already stopped, so a test may stop it and the destructor
    // may follow. SIGTERM comes first because Mosquitto writes its database on an orderly exit;
    // SIGKILL follows only when no exit status came within 10 s.
    void stop() {
        if (!process_) return;
        process_->signal(SIGTERM);
        if (process_->wait(10s) < 0) process_->signal(SIGKILL);
        // The empty pointer is what marks the broker as stopped for the next call.
        process_.reset();
    }
    std::uint16_t port() const { return port_; }
    std::string address() const { return "127.0.0.1:" + std::to_string(port_); }

private:
    // The folder belongs to the caller and must outlive the broker, which keeps its configuration
    // and database there.
    fs::path folder_;
    std::uint16_t port_;
    int starts_ = 0;
    std::unique_ptr<Process> process_;
};

// One line of the subscriber's output, taken apart. `hub` comes from the topic the event arrived
// on, the other fields from the message; `job` is the number at the hub, not the sender's.
struct Event {
    std::string hub;
    std::string id;
    int job = 0;
    std::string event;
    std::string text;
};

/// Every event of every hub, through a persistent session of the broker's
/// own subscriber (it comes back after a restart of the broker and gets
/// what was published meanwhile).
class EventRecorder {
public:
    // Keeps a reference to the broker, which must outlive the recorder. The broker has to be
    // running already, as the probe below is published at once.
    EventRecorder(const Broker& broker, const fs::path& folder) : broker_(broker), out_(folder / "events") {
        // "-c" asks for a session that is kept, which needs a client id that stays the same; the
        // process id keeps two test runs apart. "-v" puts the topic before the payload, and
        // events() relies on that to tell which hub spoke.
        process_ = std::make_unique<Process>(
            std::vector<std::string>{kMosquittoSub, "-h", "127.0.0.1", "-p", std::to_string(broker.port()), "-q", "1",
                                     "-c", "-i", "fleet-test-" + std::to_string(::getpid()), "-t",
                                     "vexil/hubs/+/events", "-v"},
            out_, folder / "events.err");
        // Subscribed once a probe comes through.
        EXPECT_TRUE(waitUntil(
            [&] {
                // Published anew at each poll, since a message sent before the subscription exists
                // would not reach it. Several probes may therefore be recorded; they carry the id
                // "probe", so searches for a job's own id pass over them.
                publish(broker_, "vexil/hubs/probe/events", fleet::eventText({"probe", 0, JobEvent::Sent, ""}));
                return !find("probe", "sent").empty();
            },
            10s));
    }
    // Reads the whole output file from its start at each call and keeps no position. A line that
    // cannot be read as an event is left out for now, and looked at again at the next call, when
    // more of it may have been written.
    std::vector<Event> events() const {
        std::vector<Event> out;
        std::istringstream in(readFile(out_));
        std::string line;
        while (std::getline(in, line)) {
            // The first blank ends the topic, so later blanks stay in the payload. In
            // "vexil/hubs/north/events ..." it is at index 23: the 23 characters before it are the
            // topic, and the payload starts at 24.
            const auto blank = line.find(' ');
            if (blank == std::string::npos) continue;
            const auto e = fleet::readEventMessage(line.substr(blank + 1));
            if (!e) continue;
            out.push_back({fleet::hubOfTopic(line.substr(0, blank), "events"), e->id, e->job,
                           std::string(fleet::eventName(e->event)), e->text});
        }
        return out;
    }
    // Keeps repeats, unlike kinds(), so the tests that must prove "once" or compare several
    // answers count its result.
    std::vector<Event> find(const std::string& id, const std::string& event) const {
        std::vector<Event> out;
        for (const Event& e : events())
            if (e.id == id && e.event == event) out.push_back(e);
        return out;
    }
    /// The first event `event` of `id`, waited for.
    std::optional<Event> waitFor(const std::string& id, const std::string& event,
                                 std::chrono::milliseconds limit = 40s) const {
        // Stays empty when the limit passes, without failing the test; callers check it and add
        // the hub's log to the failure. An event recorded before the call is found at the first
        // poll, so the order in which a test waits for its events does not matter.
        std::optional<Event> found;
        waitUntil(
            [&] {
                const auto all = find(id, event);
                if (!all.empty()) found = all.front();
                return found.has_value();
            },
            limit);
        return found;
    }
    /// The events of `id` in order, without repeats of one kind (QoS 1 may
    /// bring a message twice).
    std::vector<std::string> kinds(const std::string& id) const {
        // The first occurrence decides the place: "queued", "queued", "sent" becomes {"queued",
        // "sent"}. A repeat is hidden here, so this proves the order of the kinds and not how
        // often they came.
        std::vector<std::string> out;
        for (const Event& e : events())
            if (e.id == id && std::find(out.begin(), out.end(), e.event) == out.end()) out.push_back(e.event);
        return out;
    }
    /// Publishes with the broker's own client (QoS 1).
    static void publish(const Broker& broker, const std::string& topic, const std::string& payload) {
        // The payload goes through a file, so quotes, line ends and long jobs arrive unchanged,
        // with no limit from the command line. Each call has a folder of its own, which must last
        // until the client has ended.
        TempDir folder;
        writeFile(folder / "payload", payload);
        Process pub({kMosquittoPub, "-h", "127.0.0.1", "-p", std::to_string(broker.port()), "-q", "1", "-t", topic,
                     "-f", (folder / "payload").string()},
                    folder / "out", folder / "err");
        // With QoS 1 the client waits for the broker's acknowledgement before it exits, so status
        // 0 means the broker has the message, not that a hub has read it.
        EXPECT_EQ(pub.wait(10s), 0) << pub.err();
    }

private:
    const Broker& broker_;
    fs::path out_;
    std::unique_ptr<Process> process_;
};

// Joins the whole path for one test: publishJob() or sendTo() gives a job to the broker, the hub
// takes it from there and sends it to a fake sign, and its events come back through the recorder.
// Tests judge by three things: the bytes a sign received, the recorded events and the files in the
// hub's home.
class FleetE2e : public E2eTest {
protected:
    /// A hub's own folders: its home, settings and runtime folder and its
    /// output, side by side below `root`.
    struct Hub {
        std::string name;
        TempDir root;
        // Built from `root`, so it must stay declared after it: members are initialised in the
        // order of their declaration.
        fs::path home = root / "home";
        std::vector<std::string> extra;  ///< more options at every start
        std::string broker;              ///< --broker
        bool waitConnected = true;       ///< a start waits until the hub is on its broker
        bool fromSettings = false;       ///< the broker and the name come from the settings, not options
        // Null until the first start(). It stays set after stop(), so the output of a stopped hub
        // can still be read.
        std::unique_ptr<Process> process;
        // Also the number of the latest output files; hubErr() reads "err1" up to this number.
        int starts = 0;
    };

    FleetE2e() {
        // Leaves both optionals empty; SetUp() then skips the test before its body uses them.
        if (!fs::exists(kMosquitto) || !fs::exists(kMosquittoSub)) return;
        broker_.emplace(brokerFolder_.path());
        // After the broker, because its constructor publishes a probe, and before any hub exists,
        // so that no hub's event is missed.
        recorder_.emplace(*broker_, brokerFolder_.path());
        // Hubs and senders run this copy in `tools_`. Without the check a copy already there would
        // make copy_file throw.
        if (!fs::exists(tools_ / "txhub")) fs::copy_file(binFolder() / "txhub", tools_ / "txhub");
    }
    void SetUp() override {
        // Test bodies and hub() use `broker_` without a check, so this skip is what keeps them
        // from an empty optional.
        if (!broker_) GTEST_SKIP() << "mosquitto and mosquitto-clients are not installed";
    }
    ~FleetE2e() override {
        // Runs before the members are destroyed, so the hubs get their SIGTERM while the broker is
        // still up.
        for (auto& hub : hubs_) stop(*hub);
    }

    /// A hub whose site "Net" is the TCP sign on `port`, and "Slow" one on `slowPort`.
    Hub& hub(const std::string& name, std::uint16_t port, std::uint16_t slowPort = 0,
             std::vector<std::string> extra = {}) {
        // The reference handed out stays good when more hubs are added, because the vector holds
        // pointers and the Hub itself does not move.
        auto& h = *hubs_.emplace_back(std::make_unique<Hub>());
        h.name = name;
        // The sites must be written before start(). Without a `slowPort` the site "Slow" is there
        // with port 0, and no test without one sends to it.
        writeFile(h.home / "locbook.ini", "[Net]\r\nTCPIP=1\r\nIPPort=" + std::to_string(port) +
                                              "\r\n[Slow]\r\nTCPIP=1\r\nIPPort=" + std::to_string(slowPort) + "\r\n");
        // The XDG rules ask for a runtime folder that its user alone can enter, hence mode 0700
        // whatever the umask gave.
        fs::create_directories(h.root / "run");
        ::chmod((h.root / "run").c_str(), 0700);
        h.extra = std::move(extra);
        h.broker = broker_->address();
        start(h);
        return h;
    }
    /// A hub not started yet, its site "Net" the TCP sign on `port`.
    Hub& unstartedHub(const std::string& name, std::uint16_t port) {
        // Made for tests that must place settings before the first start. `broker` is still empty
        // here: the caller sets it, or sets `fromSettings` and writes the address into the
        // settings file, before calling start().
        auto& h = *hubs_.emplace_back(std::make_unique<Hub>());
        h.name = name;
        writeFile(h.home / "locbook.ini", "[Net]\r\nTCPIP=1\r\nIPPort=" + std::to_string(port) + "\r\n");
        fs::create_directories(h.root / "run");
        ::chmod((h.root / "run").c_str(), 0700);
        return h;
    }
    // Used for the first start and for restarts alike: home, settings and runtime folder are kept,
    // so a restarted hub finds what the earlier one left. As in Broker::start(), a failed ASSERT
    // ends this method but not the test.
    void start(Hub& h) {
        ++h.starts;
        const fs::path out = h.root / ("out" + std::to_string(h.starts));
        const fs::path err = h.root / ("err" + std::to_string(h.starts));
        // env sets the two folders for this hub alone and then replaces itself with the hub, so
        // signals sent to the process reach the hub directly.
        std::vector<std::string> argv{"/usr/bin/env",
                                      "XDG_RUNTIME_DIR=" + (h.root / "run").string(),
                                      "XDG_CONFIG_HOME=" + (h.root / "config").string(),
                                      (tools_ / "txhub").string(),
                                      "--headless",
                                      "--home",
                                      h.home.string(),
                                      "--broker",
                                      h.broker,
                                      "--hub",
                                      h.name};
        // Cuts "--broker", its value, "--hub" and its value: 11 entries become 7, ending with the
        // home. Those four must stay last in the list above, and the cut must come before the
        // extra options are added.
        if (h.fromSettings) argv.resize(argv.size() - 4);
        argv.insert(argv.end(), h.extra.begin(), h.extra.end());
        h.process = std::make_unique<Process>(argv, out, err);
        if (!h.waitConnected) return;
        // The error file is new at each start, so a "connected" line of an earlier start cannot
        // satisfy this wait.
        ASSERT_TRUE(waitUntil([&] { return count(h.process->err(), "connected to the broker") >= 1; }, 15s))
            << h.process->err();
    }
    /// Stops the hub with `sig`; its exit status.
    int stop(Hub& h, int sig = SIGTERM) {
        // -1 also stands for a hub that was never started. A negative status from the wait means
        // it did not end within 15 s; it is then killed, and that negative status is what the
        // caller gets.
        if (!h.process) return -1;
        h.process->signal(sig);
        const int status = h.process->wait(15s);
        if (status < 0) h.process->signal(SIGKILL);
        return status;
    }
    /// All the hub's standard error over its starts.
    std::string hubErr(const Hub& h) const {
        std::string all;
        // Read from the files and not from the process, so the lines of starts that were stopped
        // or killed are included.
        for (int i = 1; i <= h.starts; ++i) all += readFile(h.root / ("err" + std::to_string(i)));
        return all;
    }

    /// A job message for `site` with one file holding `text`, with job
    /// number 0 (the hub picks one).
    static std::string job(const std::string& id, const std::string& site, const std::string& text,
                           const std::string& name = "msg.ezt") {
        fleet::JobMessage m;
        m.id = id;
        m.submission = "0 \"Harbour\" \"" + site + "\" \"127.0.0.1\" 1 0 0 0";
        m.files.push_back({name, textPacket("01", text)});
        return fleet::jobMessageText(m);
    }
    void publishJob(const Hub& h, const std::string& payload) {
        // Returns once the broker has the job. It works with the hub stopped too, and waits for no
        // answer from it.
        EventRecorder::publish(*broker_, fleet::jobsTopic(h.name), payload);
    }

    /// `txhub --send-to` of a job folder of the sender's own home; its exit
    /// status, with its output in `out`.
    int sendTo(const std::string& hub, const std::string& text, std::string* out, std::string* id = nullptr,
               std::string broker = {}) {
        // An address given here replaces the fixture's broker, for tests that run one of their
        // own. `out` is written in any case and must not be null; `id` may be.
        if (broker.empty()) broker = broker_->address();
        // Static, so the numbers go on rising from test to test within one run: 701 first, then
        // 702. The number names the job's folder and the output files, and opens the submission;
        // the hub gives the job a number of its own.
        static int folders = 0;
        const int number = 700 + ++folders;
        writeFile(senderHome_ / std::to_string(number) / "msg.ezt", textPacket("01", text));
        Process sender({(tools_ / "txhub").string(), "--home", senderHome_.path().string(), "--broker", broker,
                        "--send-to", hub, std::to_string(number) + " \"Harbour\" \"Net\" \"127.0.0.1\" 1 0 0 0"},
                       senderHome_ / ("out" + std::to_string(number)), senderHome_ / ("err" + std::to_string(number)));
        // 60 s leaves room for the 30 s after which the sender itself gives up on a silent hub.
        const int status = sender.wait(60s);
        *out = sender.out() + sender.err();
        if (id) {
            // The id stands between "(id " and the next ")". For "(id ab12)" `at` is 0 and the
            // bracket is at 8, so 8 - 0 - 4 = 4 characters are taken from index 4: "ab12". Without
            // the mark `*id` stays as it was.
            const auto at = out->find("(id ");
            if (at != std::string::npos) *id = out->substr(at + 4, out->find(')', at) - at - 4);
        }
        return status;
    }

    /// The names below `folder`, as paths relative to it.
    static std::set<std::string> tree(const fs::path& folder) {
        // Folders are listed as well as files, so comparing two results also shows an empty folder
        // that was left behind. It compares names, not contents.
        std::set<std::string> names;
        for (const auto& e : fs::recursive_directory_iterator(folder))
            names.insert(fs::relative(e.path(), folder).string());
        return names;
    }

    // The order of these members counts, as they are destroyed from the last to the first: hubs,
    // recorder, broker, and the broker's folder after all that write into it.
    TempDir brokerFolder_;
    TempDir senderHome_;
    std::optional<Broker> broker_;
    std::optional<EventRecorder> recorder_;
    std::vector<std::unique_ptr<Hub>> hubs_;
};

TEST_F(FleetE2e, AJobSentToEachOfThreeHubsReachesItsSignQueuedThenSent) {
    // Declared before `peers`, so the signs are destroyed after it. Each is allocated by itself,
    // so its address does not change while the vector grows.
    std::vector<std::unique_ptr<FakeSign>> signs;
    PeerThread peers;
    for (int i = 0; i < 3; ++i) peers.attach(*signs.emplace_back(std::make_unique<FakeSign>(FakeSign::Transport::Tcp)));
    const std::string names[] = {"north", "south", "east"};
    std::vector<Hub*> hubs;
    for (int i = 0; i < 3; ++i) hubs.push_back(&hub(names[i], signs[i]->port()));

    std::string ids[3];
    for (int i = 0; i < 3; ++i) {
        std::string out;
        ASSERT_EQ(sendTo(names[i], "TEXT-" + names[i], &out, &ids[i]), 0) << out << hubErr(*hubs[i]);
        // Job 1 at each of them, because every hub numbers the jobs in its own home; the sender's
        // own folder had a number above 700.
        EXPECT_THAT(out, HasSubstr("Hub " + names[i] + " queued the job as job 1"));
    }
    for (int i = 0; i < 3; ++i) {
        const auto sent = recorder_->waitFor(ids[i], "sent");
        ASSERT_TRUE(sent) << hubErr(*hubs[i]);
        EXPECT_EQ(sent->hub, names[i]);
        EXPECT_EQ(recorder_->kinds(ids[i]), (std::vector<std::string>{"queued", "sent"}));
        // Each sign got its own hub's job, and no other.
        for (int j = 0; j < 3; ++j)
            EXPECT_EQ(count(signs[j]->bytes(), "TEXT-" + names[i]), i == j ? 1u : 0u) << names[i] << " on " << j;
        // The job's folder is expected to be gone by the time "sent" has been recorded.
        EXPECT_FALSE(fs::exists(hubs[i]->home / "1"));
    }
    // The hubs' retained states, as --hubs lists them.
    Process list({(tools_ / "txhub").string(), "--broker", broker_->address(), "--hubs"}, tools_ / "hubs.out",
                 tools_ / "hubs.err");
    ASSERT_EQ(list.wait(30s), 0) << list.err();
    // No jobs queued, as all three were seen as sent above.
    EXPECT_THAT(list.out(), HasSubstr("east\tonline\t0 jobs queued\n"));
    EXPECT_THAT(list.out(), HasSubstr("north\tonline\t0 jobs queued\n"));
    EXPECT_THAT(list.out(), HasSubstr("south\tonline\t0 jobs queued\n"));
    // A hub stopped leaves "offline" behind.
    EXPECT_EQ(stop(*hubs[1]), 0) << hubErr(*hubs[1]);
    Process again({(tools_ / "txhub").string(), "--broker", broker_->address(), "--hubs"}, tools_ / "hubs2.out",
                  tools_ / "hubs2.err");
    ASSERT_EQ(again.wait(30s), 0) << again.err();
    EXPECT_THAT(again.out(), HasSubstr("south\toffline\n"));
}

/// Runs `argv` to its end; its exit status.
int run(const std::vector<std::string>& argv, const fs::path& folder) {
    // A failure is reported here with the program's error text; callers wrap the call in an ASSERT
    // to stop the test as well, since each step needs the files of the one before.
    Process p(argv, folder / "run.out", folder / "run.err");
    const int status = p.wait(60s);
    EXPECT_EQ(status, 0) << argv.front() << ": " << p.err();
    return status;
}

TEST_F(FleetE2e, HubsAndSendersReachABrokerThatAsksForAUserAPasswordAndTls) {
    // A certificate authority of the test's own, and the broker's
    // certificate for 127.0.0.1 signed by it.
    TempDir pki;
    const std::string openssl = "/usr/bin/openssl";
    if (!fs::exists(openssl)) GTEST_SKIP() << "openssl is not installed";
    writeFile(pki / "ext.cnf", "subjectAltName=IP:127.0.0.1\n");
    ASSERT_EQ(run({openssl, "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", (pki / "ca.key").string(),
                   "-out", (pki / "ca.crt").string(), "-subj", "/CN=fleet-test-ca", "-days", "2"},
                  pki.path()),
              0);
    ASSERT_EQ(run({openssl, "req", "-newkey", "rsa:2048", "-nodes", "-keyout", (pki / "broker.key").string(), "-out",
                   (pki / "broker.csr").string(), "-subj", "/CN=127.0.0.1"},
                  pki.path()),
              0);
    ASSERT_EQ(run({openssl, "x509", "-req", "-in", (pki / "broker.csr").string(), "-CA", (pki / "ca.crt").string(),
                   "-CAkey", (pki / "ca.key").string(), "-CAcreateserial", "-out", (pki / "broker.crt").string(),
                   "-days", "2", "-extfile", (pki / "ext.cnf").string()},
                  pki.path()),
              0);
    const std::string password = "s3cret-Pw-for-depot7";
    ASSERT_EQ(run({"/usr/bin/mosquitto_passwd", "-b", "-c", (pki / "passwd").string(), "depot7", password}, pki.path()),
              0);
    TempDir folder;
    // A second broker beside the fixture's. The recorder listens to the other one, so this test
    // has no events to wait for and looks at the sign's bytes and the hubs' logs. Its certificate,
    // keys and password file must exist by now, as it reads them when it starts.
    Broker secure(folder.path(), "allow_anonymous false\npassword_file " + (pki / "passwd").string() + "\ncafile " +
                                     (pki / "ca.crt").string() + "\ncertfile " + (pki / "broker.crt").string() +
                                     "\nkeyfile " + (pki / "broker.key").string() + "\n");
    // Here the password has a line end that mosquitto_passwd was not given; the good hub's login
    // shows that it does not count as part of the password.
    writeFile(pki / "password", password + "\n");
    writeFile(pki / "wrong", "not-the-password\n");
    auto brokerSettings = [&](const std::string& passwordFile) {
        return "[Settings]\r\nBrokerUser=depot7\r\nBrokerPasswordFile=" + (pki / passwordFile).string() +
               "\r\nBrokerCaFile=" + (pki / "ca.crt").string() + "\r\n";
    };

    FakeSign sign(FakeSign::Transport::Tcp);
    PeerThread peers;
    peers.attach(sign);
    Hub& good = unstartedHub("depot7", sign.port());
    good.broker = secure.address();
    writeFile(good.root / "config" / "Brenlow Devices, Inc." / "txhub.ini", brokerSettings("password"));
    start(good);
    // This one is a hub by its settings alone.
    Hub& wrong = unstartedHub("depot8", sign.port());
    // It is never going to connect, so start() must not wait for that and fail after 15 s.
    wrong.waitConnected = false;
    wrong.fromSettings = true;
    writeFile(wrong.root / "config" / "Brenlow Devices, Inc." / "txhub.ini",
              brokerSettings("wrong") + "Broker=" + secure.address() + "\r\nHub=depot8\r\n");
    start(wrong);

    // The sender needs the user, password file and CA too, and sendTo() passes nothing but the
    // broker's address on its command line.
    settings(brokerSettings("password"));
    std::string out;
    ASSERT_EQ(sendTo("depot7", "OVER-TLS", &out, nullptr, secure.address()), 0) << out << hubErr(good);
    EXPECT_TRUE(waitUntil([&] { return count(sign.bytes(), "OVER-TLS") == 1; }, 20s)) << hubErr(good);

    // A wrong password is refused; the hub says so and goes on.
    EXPECT_TRUE(waitUntil([&] { return count(wrong.process->err(), "refused") >= 1; }, 20s)) << hubErr(wrong);
    // A refused login must not end the process.
    EXPECT_TRUE(wrong.process->running());
    // No password in any line the hubs or the sender wrote.
    for (const std::string& text : {hubErr(good), hubErr(wrong), good.process->out(), out}) {
        // Both passwords are looked for in every text, so a hub that quotes the one that was
        // refused is caught too. `out` still holds the successful send here; the next sendTo()
        // overwrites it.
        EXPECT_THAT(text, ::testing::Not(HasSubstr(password)));
        EXPECT_THAT(text, ::testing::Not(HasSubstr("not-the-password")));
    }
    // A sender without the CA does not trust the broker.
    settings("[Settings]\r\nBrokerUser=depot7\r\nBrokerPasswordFile=" + (pki / "password").string() + "\r\n");
    // The failed TLS handshake shows as a hub that did not answer, with exit status 1, once the
    // sender's 30 s are over.
    EXPECT_EQ(sendTo("depot7", "PLAIN", &out, nullptr, secure.address()), 1);
    EXPECT_THAT(out, HasSubstr("hub depot7 did not answer within 30 s"));
}

TEST_F(FleetE2e, AJobToAClosedPortFailsWithTheLogsTextAndIsInTheHubsFailedJobs) {
    // Nothing listens on this port, so the connection is refused at once; 111 in the text expected
    // below is Linux's ECONNREFUSED.
    const std::uint16_t closed = test_support::unusedPort();
    Hub& h = hub("west", closed);
    publishJob(h, job("closed-1", "Net", "NEVER"));
    const auto failed = recorder_->waitFor("closed-1", "failed");
    ASSERT_TRUE(failed) << hubErr(h);
    EXPECT_EQ(failed->text,
              "msg.ezt: Socket Error: 111; Cause: connection refused by 127.0.0.1:" + std::to_string(closed));
    EXPECT_EQ(recorder_->kinds("closed-1"), (std::vector<std::string>{"queued", "failed"}));
    // The message had number 0, so the number the hub chose is taken from the event. It names both
    // the section in resubmit.ini and the folder, whose file must still be there to be sent again.
    EXPECT_THAT(readFile(h.home / "resubmit.ini"), HasSubstr("[" + std::to_string(failed->job) + "]"));
    EXPECT_TRUE(fs::exists(h.home / std::to_string(failed->job) / "msg.ezt"));
}

TEST_F(FleetE2e, AJobPublishedWhileItsHubIsStoppedIsSentWhenItStarts) {
    FakeSign sign(FakeSign::Transport::Tcp);
    PeerThread peers;
    peers.attach(sign);
    Hub& h = hub("depot", sign.port());
    // The hub must have been on the broker once before: its subscription is what makes the broker
    // keep a QoS 1 message for it while it is away.
    EXPECT_EQ(stop(h), 0) << hubErr(h);
    publishJob(h, job("while-away", "Net", "WHILE-AWAY"));
    // Time for an answer that should not come. Without it the check below could pass merely
    // because it ran too early.
    std::this_thread::sleep_for(300ms);
    EXPECT_TRUE(recorder_->find("while-away", "queued").empty());
    start(h);
    ASSERT_TRUE(recorder_->waitFor("while-away", "sent")) << hubErr(h);
    EXPECT_EQ(count(sign.bytes(), "WHILE-AWAY"), 1u);
}

TEST_F(FleetE2e, TheBrokerRestartedInTheMiddleOfARunLosesNothingAndTheHubsComeBack) {
    FakeSign sign(FakeSign::Transport::Tcp);
    PeerThread peers;
    // Keeps the job running long enough for the broker to be stopped between "queued" and "sent".
    sign.setReplyDelay(1500);  // a run of a few seconds
    peers.attach(sign);
    // Port 0 lets the system choose, so the real port and the token have to be read from the line
    // the hub prints.
    Hub& a = hub("yard", sign.port(), 0, {"--web", "127.0.0.1:0"});
    Hub& b = hub("quay", test_support::unusedPort());
    // The hub's console shows its link to the broker.
    const std::regex line(R"(console is at http://127\.0\.0\.1:(\d+)/\?token=([0-9a-f]{64}))");
    std::smatch m;
    // Kept in a variable because the matches in `m` point into this text and are used after the
    // search.
    const std::string err = a.process->err();
    ASSERT_TRUE(std::regex_search(err, m, line)) << err;
    const auto consolePort = static_cast<std::uint16_t>(std::stoi(m[1]));
    const std::string bearer = "Authorization: Bearer " + m[2].str();
    auto brokerLink = [&] {
        const auto reply = test::http(consolePort, "GET", "/api/broker", {bearer});
        return nlohmann::json::parse(reply.body, nullptr, false);
    };
    // The default is what a missing key counts as: false here, where a link is waited for, and
    // true below, where its loss is. So a reply without "connected" ends neither wait.
    ASSERT_TRUE(waitUntil([&] { return brokerLink().value("connected", false); }, 10s));
    EXPECT_EQ(brokerLink().value("hub", ""), "yard");
    EXPECT_EQ(brokerLink().value("broker", ""), broker_->address());
    publishJob(a, job("during-restart", "Net", "DURING-RESTART"));
    // The broker may be stopped only after this, or the hub might not have the job yet.
    ASSERT_TRUE(recorder_->waitFor("during-restart", "queued")) << hubErr(a);
    broker_->stop();
    EXPECT_TRUE(waitUntil([&] { return !brokerLink().value("connected", true); }, 10s));
    EXPECT_THAT(brokerLink().value("text", ""), HasSubstr("not connected"));
    // The job ends while the broker is away.
    ASSERT_TRUE(waitUntil([&] { return count(sign.bytes(), "DURING-RESTART") == 1; }, 20s));
    // With its folder gone the job is finished, and the broker is still down. "sent" can thus
    // reach the recorder only if the hub keeps the event and publishes it after the restart.
    ASSERT_TRUE(waitUntil([&] { return !fs::exists(a.home / "1"); }, 20s)) << hubErr(a);
    // Same port and same database, so the hubs and the recorder need no new settings to find it
    // and their sessions go on.
    broker_->start();
    const auto sent = recorder_->waitFor("during-restart", "sent");
    ASSERT_TRUE(sent) << hubErr(a);
    // Both hubs are back, and take new jobs.
    for (Hub* h : {&a, &b})
        EXPECT_TRUE(waitUntil([&] { return count(h->process->err(), "connected to the broker") >= 2; }, 20s))
            << hubErr(*h);
    EXPECT_THAT(hubErr(a), HasSubstr("is away"));
    EXPECT_TRUE(waitUntil([&] { return brokerLink().value("connected", false); }, 10s));
    sign.setReplyDelay(0);
    std::string out;
    EXPECT_EQ(sendTo("yard", "AFTER-RESTART", &out), 0) << out;
    EXPECT_TRUE(waitUntil([&] { return count(sign.bytes(), "AFTER-RESTART") == 1; }, 20s));
    // The site of this hub is a closed port, so "failed" is the expected end and is proof enough
    // that it takes jobs again.
    publishJob(b, job("quay-after", "Net", "X"));
    EXPECT_TRUE(recorder_->waitFor("quay-after", "failed")) << hubErr(b);
}

TEST_F(FleetE2e, AHubKilledAfterQueuedSendsTheJobAfterItsRestartExactlyOnce) {
    FakeSign busy(FakeSign::Transport::Tcp), sign(FakeSign::Transport::Tcp);
    PeerThread peers;
    // Set before the hub exists, so the very first job already meets a sign that does not answer.
    busy.setSilent(true);  // holds the run on the first job
    peers.attach(busy);
    peers.attach(sign);
    Hub& h = hub("harbour", sign.port(), busy.port());
    publishJob(h, job("first", "Slow", "FIRST"));
    publishJob(h, job("behind", "Net", "BEHIND"));
    const auto queued = recorder_->waitFor("behind", "queued");
    ASSERT_TRUE(queued) << hubErr(h);
    // "queued" for the second job does not show where the run is. The first job's bytes at the
    // silent sign do: the run is held there, so "behind" cannot have been sent when the kill
    // comes.
    ASSERT_TRUE(waitUntil([&] { return count(busy.bytes(), "FIRST") >= 1; }, 20s));
    // SIGKILL leaves the hub no chance to save anything, so what it knows after the restart was on
    // disk before.
    stop(h, SIGKILL);
    EXPECT_EQ(count(sign.bytes(), "BEHIND"), 0u);
    // Must come before the restart, as the first job would otherwise hold the run again and
    // "behind" would stay waiting.
    busy.setSilent(false);
    start(h);
    ASSERT_TRUE(recorder_->waitFor("behind", "sent")) << hubErr(h);
    // The sender, not having seen "queued", sends the same job again: the
    // hub answers "queued" and sends nothing more.
    const std::size_t queuedBefore = recorder_->find("behind", "queued").size();
    publishJob(h, job("behind", "Net", "BEHIND"));
    // A count that grows and not just an event that exists, because "queued" was recorded before
    // the job was published again.
    ASSERT_TRUE(waitUntil([&] { return recorder_->find("behind", "queued").size() > queuedBefore; }, 20s));
    // That something does not happen cannot be waited for, so a second sending gets this long to
    // show itself.
    std::this_thread::sleep_for(1500ms);
    EXPECT_EQ(count(sign.bytes(), "BEHIND"), 1u);
    EXPECT_EQ(recorder_->find("behind", "sent").size(), 1u);
    // The last answer names the job number of the first one: the hub recognised the id and made no
    // new job.
    EXPECT_EQ(recorder_->find("behind", "queued").back().job, queued->job);
}

TEST_F(FleetE2e, AHubStoppedWhileTakingAJobQueuesItWhenItsFilesWereInPlaceAndElseForgetsIt) {
    FakeSign sign(FakeSign::Transport::Tcp);
    PeerThread peers;
    peers.attach(sign);
    Hub& h = hub("mill", sign.port());
    stop(h, SIGKILL);
    // What a hub killed in the middle of taking two jobs leaves: one whose
    // folder was renamed in (not queued yet), one whose files were still
    // being written in their own folder.
    const std::string now = std::to_string(std::time(nullptr));
    // The started and killed hub has left its home behind, and these files are put into it. Each
    // line holds, with tabs between, the id, the job number, a time, a "P" and the submission,
    // which opens with that same number.
    writeFile(h.home / "fleet" / "ids", "renamed\t5\t" + now + "\tP\t5 \"Harbour\" \"Net\" \"127.0.0.1\" 1 0 0 0\n" +
                                            "staged\t6\t" + now + "\tP\t6 \"Harbour\" \"Net\" \"127.0.0.1\" 1 0 0 0\n");
    // The two jobs differ in where their files lie: number 5 directly in the home, as a finished
    // folder, and number 6 still below fleet/incoming.
    writeFile(h.home / "5" / "msg.ezt", textPacket("01", "RENAMED"));
    writeFile(h.home / "fleet" / "incoming" / "6" / "msg.ezt", textPacket("01", "STAGED"));
    start(h);
    ASSERT_TRUE(recorder_->waitFor("renamed", "sent")) << hubErr(h);
    EXPECT_EQ(recorder_->kinds("renamed"), (std::vector<std::string>{"queued", "sent"}));
    EXPECT_EQ(count(sign.bytes(), "RENAMED"), 1u);
    EXPECT_FALSE(fs::exists(h.home / "fleet" / "incoming" / "6"));
    EXPECT_FALSE(fs::exists(h.home / "6"));
    // The id has to go as well as the files. If it stayed, the copy published below would count as
    // a repeat and its text would never be sent.
    EXPECT_THAT(readFile(h.home / "fleet" / "ids"), ::testing::Not(HasSubstr("staged")));
    EXPECT_TRUE(recorder_->find("staged", "queued").empty());
    // The sender's next copy of the forgotten one is taken afresh.
    publishJob(h, job("staged", "Net", "STAGED"));
    ASSERT_TRUE(recorder_->waitFor("staged", "sent")) << hubErr(h);
    EXPECT_EQ(count(sign.bytes(), "STAGED"), 1u);
}

TEST_F(FleetE2e, AJobTheOperatorRemovesFromTheQueueIsFailedWithThatText) {
    FakeSign busy(FakeSign::Transport::Tcp), sign(FakeSign::Transport::Tcp);
    busy.setSilent(true);  // holds the run on the first job
    PeerThread peers;
    peers.attach(busy);
    peers.attach(sign);
    // "Net" is the answering sign and "Slow" the silent one, so "held" blocks the run and
    // "removed" stays in the queue long enough to be deleted.
    Hub& h = hub("lock", sign.port(), busy.port(), {"--web", "127.0.0.1:0"});
    const std::regex line(R"(console is at http://127\.0\.0\.1:(\d+)/\?token=([0-9a-f]{64}))");
    std::smatch m;
    const std::string err = h.process->err();
    ASSERT_TRUE(std::regex_search(err, m, line)) << err;
    publishJob(h, job("held", "Slow", "HELD"));
    publishJob(h, job("removed", "Net", "REMOVED"));
    const auto queued = recorder_->waitFor("removed", "queued");
    ASSERT_TRUE(queued) << hubErr(h);
    // The address takes the hub's own job number, known from the "queued" event, and the token
    // from the console's line goes along as a bearer token.
    const auto reply = test::http(static_cast<std::uint16_t>(std::stoi(m[1])), "DELETE",
                                  "/api/queue/" + std::to_string(queued->job), {"Authorization: Bearer " + m[2].str()});
    ASSERT_EQ(reply.status, 200) << reply.body;
    const auto failed = recorder_->waitFor("removed", "failed");
    ASSERT_TRUE(failed) << hubErr(h);
    EXPECT_THAT(failed->text, HasSubstr("removed from the queue before it was sent"));
    EXPECT_TRUE(recorder_->find("removed", "sent").empty());
    // The sign for this job was answering all along, so no bytes means that the job was never
    // tried.
    EXPECT_EQ(count(sign.bytes(), "REMOVED"), 0u);
}

TEST_F(FleetE2e, TheSameIdPublishedTwiceIsSentOnce) {
    FakeSign sign(FakeSign::Transport::Tcp);
    PeerThread peers;
    peers.attach(sign);
    Hub& h = hub("pier", sign.port());
    publishJob(h, job("twice", "Net", "TWICE"));
    publishJob(h, job("twice", "Net", "TWICE"));
    ASSERT_TRUE(recorder_->waitFor("twice", "sent")) << hubErr(h);
    // The second copy could still be sent after the first one's "sent"; this gives it the time to
    // show.
    std::this_thread::sleep_for(1500ms);
    EXPECT_EQ(count(sign.bytes(), "TWICE"), 1u);
    EXPECT_EQ(recorder_->find("twice", "sent").size(), 1u);
    const auto queued = recorder_->find("twice", "queued");
    // An ASSERT, since the next line reads both entries. Both copies are answered, with the same
    // job number, though one job exists.
    ASSERT_EQ(queued.size(), 2u);
    EXPECT_EQ(queued[0].job, queued[1].job);
    // A second job would have had number 2 and a folder of that name.
    EXPECT_FALSE(fs::exists(h.home / "2"));
}

TEST_F(FleetE2e, APathInAFileNameOrASubmissionTheHubRefusesGivesRefusedAndWritesNothingOutsideTheHome) {
    Hub& h = hub("gate", test_support::unusedPort());
    // One level above the home, so that a file which got out is seen: from a job folder such as
    // home/1, "../../escaped.ezt" would land right here.
    const fs::path root = h.root.path();
    // Taken after the hub has started, so the files that any start makes are in both lists and do
    // not show as a difference.
    const auto before = tree(root);
    const auto homeBefore = tree(h.home);
    struct Case {
        std::string id;
        std::string payload;
        std::string text;
    };
    // The base for the messages below, which are copies with another id and one thing wrong each.
    // Here that is the job number "x1"; the refusal has to quote it.
    fleet::JobMessage badNumber;
    badNumber.id = "bad-number";
    badNumber.submission = "x1 \"Harbour\" \"Net\" \"127.0.0.1\" 1 0 0 0";
    badNumber.files.push_back({"msg.ezt", "A"});
    fleet::JobMessage notUnderstood = badNumber;
    notUnderstood.id = "not-understood";
    notUnderstood.submission = "0 Harbour Net";
    fleet::JobMessage tooLong = badNumber;
    tooLong.id = "too-long";
    // The part before the zeros has 36 characters, so the submission has 1136, above the 1023 that
    // the refusal names.
    tooLong.submission = "0 \"Harbour\" \"Net\" \"127.0.0.1\" 1 0 0 " + std::string(1100, '0');
    fleet::JobMessage nothingToSend = badNumber;
    nothingToSend.id = "nothing-to-send";
    nothingToSend.submission = "0 \"Harbour\" \"Net\" \"127.0.0.1\" 1 0 0 0";
    // The submission is good this time; the one file is not of a kind that is sent to a sign, so
    // the job counts as having no files.
    nothingToSend.files = {{"notes.txt", "no sign file"}};
    const Case cases[] = {
        {"up", job("up", "Net", "X", "../../escaped.ezt"), "not a plain file name"},
        {"absolute", job("absolute", "Net", "X", (root / "escaped.ezt").string()), "not a plain file name"},
        {"folder", job("folder", "Net", "X", "sub/msg.ezt"), "not a plain file name"},
        {"bad-number", fleet::jobMessageText(badNumber), "\"x1\""},
        {"not-understood", fleet::jobMessageText(notUnderstood), "not understood"},
        {"too-long", fleet::jobMessageText(tooLong), "1023"},
        {"nothing-to-send", fleet::jobMessageText(nothingToSend), "no files"},
    };
    // All are published before the first wait, so the hub must also go on to the next job after a
    // refusal.
    for (const Case& c : cases) publishJob(h, c.payload);
    for (const Case& c : cases) {
        const auto refused = recorder_->waitFor(c.id, "refused", 20s);
        ASSERT_TRUE(refused) << c.id << "\n" << hubErr(h);
        EXPECT_THAT(refused->text, HasSubstr(c.text)) << c.id;
        EXPECT_TRUE(recorder_->find(c.id, "queued").empty()) << c.id;
    }
    auto outside = [](std::set<std::string> names) {
        // Drops the home and all below it; what remains is the hub's output, settings and runtime
        // folder, where nothing may have been added.
        std::erase_if(names, [](const std::string& n) { return n.starts_with("home"); });
        return names;
    };
    EXPECT_EQ(outside(tree(root)), outside(before));
    // Inside the home only the hub's own files changed: no job folder stays.
    auto homeAfter = tree(h.home);
    // Takes away what was there before, so the loop below judges new names alone: logs and the
    // hub's "fleet" files may appear, while a job folder such as "1" fails the test.
    for (const auto& name : homeBefore) homeAfter.erase(name);
    for (const auto& name : homeAfter) EXPECT_TRUE(name.ends_with(".log") || name.starts_with("fleet")) << name;
    EXPECT_TRUE(fs::is_empty(h.home / "fleet" / "incoming") || !fs::exists(h.home / "fleet" / "incoming"));
}

}  // namespace
}  // namespace vexil::txhub::e2e
