// UpdateString end to end through the real library: a pseudo-terminal sign,
// TCP sinks on loopback (one that drops the connection), the simulator's
// message port, a port held by another program, and the vexilstr host.
#include <chrono>
#include <future>
#include <mutex>
#include <thread>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include "library_fixture.h"
#include "platform/message_port.h"
#include "platform/poll_loop.h"
#include "tests/support/child_process.h"
#include "tests/support/device_map.h"
#include "tests/support/files.h"
#include "tests/support/loopback_peer.h"
#include "tests/support/loopback_socket.h"
#include "tests/support/pty_pair.h"
#include "tests/support/scoped_env.h"

// Drives the library's control, directly or through the spawned host, and compares what arrives at
// the far end byte for byte with a literal packet. A test first points XDG_RUNTIME_DIR at a
// private folder, with a listening message port in it or none, then maps COM names to a pty or
// opens a loopback sink, and only then sends. That order matters because the variable belongs to
// the whole process and spawned programs inherit it. Helper threads collect data under a mutex,
// and the test thread reads it as copies. Declaration order also counts: a control declared after
// its sink is released first, which ends the connection.
extern char** environ;

namespace vexil::str::test {
namespace {

using namespace std::chrono_literals;
using test_support::ChildProcess;
using test_support::DeviceMap;
using test_support::LoopbackPeer;
using test_support::PtyPair;

// Eleven bytes come before the text: 01, Z, two address digits, 02, G, the label, 07, the flash
// digit, 1C and the colour digit; 04 ends the packet. The literal is split after \x07 and \x1C
// because a hex escape takes in every hex digit that follows, so "\x070" would be one character.
const std::string kHello("\x01Z01\x02GA\x07"
                         "0\x1C"
                         "2HELLO\x04");

// A message port of the simulator's class on a thread of its own, in a
// private runtime folder; it records each message.
class SimulatorPort {
public:
    // The variable has to be set before the thread starts, since registration happens there. The
    // constructor then blocks on the future until registration has succeeded or failed, so a test
    // cannot send before the port exists.
    SimulatorPort() {
        env_.set("XDG_RUNTIME_DIR", dir_.path().string());
        std::promise<bool> ready;
        auto registered = ready.get_future();
        thread_ = std::thread([this, &ready] {
            // Registered on the thread that runs the loop. The handler also runs off the test
            // thread, hence the lock around messages_.
            auto port = MessagePort::registerClass("NFWVexilSimWnd", loop_, [this](const PortMessage& m) {
                std::lock_guard lock(mutex_);
                messages_.push_back(m);
                return std::int64_t{1};
            });
            // If registration fails, the constructor's expectation reports it and the thread ends
            // without running the loop, so the join in the destructor still returns.
            ready.set_value(port != nullptr);
            if (port) loop_.run();
        });
        EXPECT_TRUE(registered.get());
    }
    // The quit is posted so that it runs on the loop's own thread. The join must finish before the
    // members go, because the handler uses mutex_ and messages_, which are destroyed before
    // thread_.
    ~SimulatorPort() {
        loop_.post([this] { loop_.quit(0); });
        thread_.join();
    }
    // Returns a copy taken under the lock, so the caller can go through it while the port thread
    // keeps adding.
    std::vector<PortMessage> messages() {
        std::lock_guard lock(mutex_);
        return messages_;
    }

private:
    test_support::TempDir dir_{"vxs", "/tmp"};
    // Declared after dir_, so it is destroyed first: the variable is dealt with before the folder
    // it names goes away.
    test_support::ScopedEnv env_;
    PollLoop loop_;
    std::thread thread_;
    std::mutex mutex_;
    std::vector<PortMessage> messages_;
};

// No simulator runs for the tests that do not make one.
class NoSimulator {
    test_support::TempDir dir_{"vxn", "/tmp"};
    test_support::ScopedEnv env_;

public:
    // The folder is new and nothing registers a port in it, so a simulator running on the
    // developer's machine is not reached through this variable.
    NoSimulator() { env_.set("XDG_RUNTIME_DIR", dir_.path().string()); }
};

// Returns an initialized control with sign address 1, which gives the "Z01" in the expected
// packets. Device errors show up later, in update: the tests with an unusable line still pass
// Initialize here.
Ref<IVexilStringUpdateCtrl> serialControl(const char16_t* port) {
    Ref<IVexilStringUpdateCtrl> c = newControl();
    LibString name(port);
    EXPECT_EQ(c->put_SerialComPort(name.get()), S_OK);
    EXPECT_EQ(c->put_SignAddress(1), S_OK);
    EXPECT_EQ(c->Initialize(), S_OK);
    return c;
}

// The TCP counterpart of serialControl, where connect mode 1 selects the network link.
Ref<IVexilStringUpdateCtrl> tcpControl(std::uint16_t port) {
    Ref<IVexilStringUpdateCtrl> c = newControl();
    LibString address(u"127.0.0.1");
    EXPECT_EQ(c->put_ConnectMode(1), S_OK);
    EXPECT_EQ(c->put_NetworkAddress(address.get()), S_OK);
    // The property takes a signed 16-bit value, so a port above 32767 goes in as a negative number
    // with the same bits: 40000 becomes -25536.
    EXPECT_EQ(c->put_NetworkPort(static_cast<std::int16_t>(port)), S_OK);
    EXPECT_EQ(c->put_SignAddress(1), S_OK);
    EXPECT_EQ(c->Initialize(), S_OK);
    return c;
}

TEST(Sign, APtySignReadsTheExactBytes) {
    NoSimulator sim;
    DeviceMap devices;
    PtyPair pty;
    devices.map("COM3", pty.slavePath());
    Ref<IVexilStringUpdateCtrl> c = serialControl(u"COM3");
    ASSERT_EQ(c->put_SerialBaudRate(115200), S_OK);
    ASSERT_EQ(update(*c, u"A", u"HELLO", 2, 0), S_OK);
    EXPECT_EQ(pty.received(), kHello);
    // An empty text is still sent: the end byte 04 follows the colour digit directly. received()
    // gives only the bytes since its last call, so the first packet is not repeated here.
    ASSERT_EQ(update(*c, u"B", u"", 3, 1), S_OK);
    EXPECT_EQ(pty.received(), std::string("\x01Z01\x02GB\x07"
                                          "1\x1C"
                                          "3\x04"));
}

TEST(Sign, LinesTheDeviceCannotTakeFailTheOpen) {
    NoSimulator sim;
    DeviceMap devices;
    PtyPair pty;
    devices.map("COM3", pty.slavePath());
    Ref<IVexilStringUpdateCtrl> c = serialControl(u"COM3");
    ASSERT_EQ(c->put_SerialDataBits(4), S_OK);  // a valid property, a line no device takes
    EXPECT_EQ(update(*c, u"A", u"x"), E_FAIL);
    EXPECT_EQ(lastError(), u"Error: Could not communicate with sign.");
    ASSERT_EQ(c->put_SerialDataBits(8), S_OK);
    ASSERT_EQ(c->put_SerialStopBits(1.5f), S_OK);
    EXPECT_EQ(update(*c, u"A", u"x"), E_FAIL);
    ASSERT_EQ(c->put_SerialDataBits(5), S_OK);  // 1.5 stop bits go with 5 data bits
    EXPECT_EQ(update(*c, u"A", u"x"), S_OK);
    // Eleven bytes of header, the "x" and the end byte make 13, so neither of the two failed calls
    // wrote anything to the line.
    EXPECT_EQ(pty.received().size(), 13u);
}

// serial_holder, another program that holds a port until its input ends.
class Holder {
public:
    // Starts the program and returns once it has written its report line or closed its output. On
    // a failed pipe or spawn the report stays empty, which the test's check of "status 0" catches.
    explicit Holder(int portIndex) {
        int in[2], out[2];
        // Close-on-exec keeps the child from inheriting the write end of its own input. With that
        // end open in the child, closing it here would never give end of input, and the destructor
        // would wait forever. The copies made by dup2 below do not carry the flag.
        if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        // Named strings, because argv points into them and they must live until posix_spawn
        // returns.
        const std::string program = (binDir() / "serial_holder").string(), index = std::to_string(portIndex);
        char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>(index.c_str()), const_cast<char*>("hold"),
                        nullptr};
        // The child gets this process's environment, including what the test's helpers have set.
        // On failure pid_ goes back to -1, so the destructor does not wait for a child that never
        // started.
        if (posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv, environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(in[0]);
        ::close(out[1]);
        input_ = in[1];
        // Its report line says the port is held.
        char c = 0;
        while (::read(out[0], &c, 1) == 1 && c != '\n') report_ += c;
        ::close(out[0]);
    }
    // Closing the input tells the program to end; waiting for it then guarantees that its
    // descriptors are closed and the port is free when the destructor returns. The reverse order
    // would deadlock.
    ~Holder() {
        if (input_ >= 0) ::close(input_);
        if (pid_ > 0) {
            int status = 0;
            ::waitpid(pid_, &status, 0);
        }
    }
    const std::string& report() const { return report_; }

private:
    pid_t pid_ = -1;
    int input_ = -1;
    std::string report_;
};

TEST(Sign, APortHeldByAnotherProgramCannotBeOpenedUntilItIsFree) {
    NoSimulator sim;
    DeviceMap devices;
    PtyPair pty;
    devices.map("COM3", pty.slavePath());
    Ref<IVexilStringUpdateCtrl> c = serialControl(u"COM3");
    {
        // Index 2 means COM3, as the holder counts ports from zero. The inner block sets how long
        // the port is held.
        Holder holder(2);
        ASSERT_EQ(holder.report().rfind("status 0", 0), 0u) << holder.report();
        EXPECT_EQ(update(*c, u"A", u"x"), E_FAIL);
        EXPECT_EQ(lastError(), u"Error: Could not communicate with sign.");
    }
    // The same control succeeds without a new Initialize, so a failed open leaves it usable.
    EXPECT_EQ(update(*c, u"A", u"x"), S_OK);
}

TEST(Sign, ATcpSinkReceivesThePacketsOnOneConnection) {
    NoSimulator sim;
    LoopbackPeer sink(LoopbackPeer::Mode::Collect);
    Ref<IVexilStringUpdateCtrl> c = tcpControl(sink.port());
    ASSERT_EQ(update(*c, u"A", u"HELLO", 2, 0), S_OK);
    ASSERT_EQ(update(*c, u"A", u"HELLO", 2, 0), S_OK);
    c.reset();  // the final release closes the connection
    const auto ended = sink.waitEnded(1, 10s);
    ASSERT_EQ(ended.size(), 1u);
    // The two packets arrive back to back with nothing between them, and accepted() confirms that
    // the second call reused the connection.
    EXPECT_EQ(ended[0], kHello + kHello);
    EXPECT_EQ(sink.accepted(), 1u);
}

// A sink that reads one packet (up to EOT) from each connection, then closes it.
class DroppingSink {
public:
    // The socket listens and port_ is filled in before the thread starts, so port() is valid as
    // soon as the constructor returns. Starting the thread in the body also means that the mutex
    // and condition variable declared after thread_ already exist.
    DroppingSink() {
        fd_ = test_support::listenLoopback(port_);
        thread_ = std::thread([this] {
            while (true) {
                const int c = ::accept(fd_, nullptr, nullptr);
                // This is how the thread ends: the destructor's shutdown makes the blocked accept
                // fail.
                if (c < 0) return;
                std::string packet;
                char b = 0;
                while (::read(c, &b, 1) == 1) {
                    packet += b;
                    // Stops at the end byte 04. If the peer closes earlier, the loop ends too and
                    // the partial packet, perhaps empty, is recorded.
                    if (b == 4) break;
                }
                ::close(c);
                std::lock_guard lock(mutex_);
                // Recorded only after the connection is closed, so a test that sees the packet
                // knows that close has already been called.
                packets_.push_back(packet);
                changed_.notify_all();
            }
        });
    }
    ~DroppingSink() {
        ::shutdown(fd_, SHUT_RDWR);
        ::close(fd_);
        // The join also waits for a connection still being read, so a control that uses this sink
        // should be released first. Declaring it after the sink does that.
        thread_.join();
    }
    std::uint16_t port() const { return port_; }
    // Waits at most 10 seconds and returns whatever has come by then, which may be fewer than n
    // packets, so callers check the size before indexing.
    std::vector<std::string> waitPackets(std::size_t n) {
        std::unique_lock lock(mutex_);
        changed_.wait_for(lock, 10s, [&] { return packets_.size() >= n; });
        return packets_;
    }

private:
    int fd_ = -1;
    std::uint16_t port_ = 0;
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::string> packets_;
};

TEST(Sign, ADroppedConnectionIsReportedAndTheNextCallConnectsAgain) {
    NoSimulator sim;
    DroppingSink sink;
    Ref<IVexilStringUpdateCtrl> c = tcpControl(sink.port());
    ASSERT_EQ(update(*c, u"A", u"one"), S_OK);
    ASSERT_EQ(sink.waitPackets(1).size(), 1u);
    std::this_thread::sleep_for(100ms);  // the peer's close reaches this side
    // The lost connection is reported, not hidden by a silent reconnect, and the text is not kept
    // for later: the second packet the sink gets is "three", not "two".
    EXPECT_EQ(update(*c, u"A", u"two"), E_FAIL);
    EXPECT_EQ(lastError(), u"Error: Could not communicate with sign.");
    ASSERT_EQ(update(*c, u"A", u"three"), S_OK);
    const auto packets = sink.waitPackets(2);
    ASSERT_EQ(packets.size(), 2u);
    EXPECT_EQ(packets[1].substr(11), "three\x04");
}

TEST(Sign, ARefusedConnectionIsReported) {
    NoSimulator sim;
    Ref<IVexilStringUpdateCtrl> c = tcpControl(test_support::unusedPort());
    EXPECT_EQ(update(*c, u"A", u"x"), E_FAIL);
    EXPECT_EQ(lastError(), u"Error: Could not communicate with sign.");
}

// Of the three update calls, the first and the last leave a copy. The messages are read without
// any wait, so the test relies on a copy having been delivered by the time update returns.
TEST(Sign, TheSimulatorGetsItsCopyWithAndWithoutALink) {
    SimulatorPort simulator;
    Ref<IVexilStringUpdateCtrl> c = newControl();
    ASSERT_EQ(c->put_SignAddress(1), S_OK);
    EXPECT_EQ(update(*c, u"A", u"HELLO", 2, 0), E_FAIL);        // no link: the copy still goes
    // The label "?" is rejected as an argument before anything goes out, unlike the missing link
    // above, which fails only after the copy.
    EXPECT_EQ(update(*c, u"?", u"HELLO", 2, 0), E_INVALIDARG);  // refused: no copy

    LoopbackPeer sink(LoopbackPeer::Mode::Collect);
    LibString address(u"127.0.0.1");
    ASSERT_EQ(c->put_ConnectMode(1), S_OK);
    ASSERT_EQ(c->put_NetworkAddress(address.get()), S_OK);
    ASSERT_EQ(c->put_NetworkPort(static_cast<std::int16_t>(sink.port())), S_OK);
    ASSERT_EQ(c->Initialize(), S_OK);
    ASSERT_EQ(update(*c, u"A", u"HELLO", 2, 0), S_OK);

    const auto messages = simulator.messages();
    ASSERT_EQ(messages.size(), 2u);
    for (const PortMessage& m : messages) {
        EXPECT_EQ(m.kind, MessageKind::CopyData);
        EXPECT_EQ(m.dwData, 842u);
        EXPECT_EQ(m.data, kHello);
    }
    c.reset();
    EXPECT_EQ(sink.waitEnded(1, 10s).at(0), kHello);
}

// The host program, as a user runs it.
struct HostRun {
    int status;
    std::string err;
};

HostRun runHost(const std::vector<std::string>& args) {
    test_support::TempDir dir;
    ChildProcess p(binDir() / "vexilstr", args, dir / "out", dir / "err");
    // Members in a braced list are initialized from left to right, so the error text is read after
    // the wait for the program.
    HostRun r{p.wait(30s), p.stderrText()};
    return r;
}

// Both runs inherit the simulator's runtime folder, so each adds one message and the final count
// is two. The first run names no label or flash and still matches kHello, which fixes the defaults
// at "A" and "0".
TEST(Host, PutsAStringOnAPtySignATcpSinkAndTheSimulator) {
    SimulatorPort simulator;
    DeviceMap devices;
    PtyPair pty;
    devices.map("COM2", pty.slavePath());
    HostRun r = runHost({"--serial", "COM2", "--baud", "19200", "--address", "1", "--color", "2", "HELLO"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(pty.received(), kHello);

    LoopbackPeer sink(LoopbackPeer::Mode::Collect);
    r = runHost({"--tcp", "127.0.0.1:" + std::to_string(sink.port()), "--address", "1", "--color", "2", "--flash",
                 "--label", "Q", "HI"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(sink.waitEnded(1, 10s).at(0), std::string("\x01Z01\x02GQ\x07"
                                                        "1\x1C"
                                                        "2HI\x04"));
    EXPECT_EQ(simulator.messages().size(), 2u);
}

// Exit status 2 stands for a command line that is refused, 1 for a run that fails later, as in
// opening the line or loading a file.
TEST(Host, SavedSettingsComeBackAndFailuresSayWhy) {
    NoSimulator sim;
    DeviceMap devices;
    PtyPair pty;
    devices.map("COM4", pty.slavePath());
    test_support::TempDir dir;
    const std::string file = (dir / "sign.ctl").string();
    // No text is given, so the run only stores the settings. The single packet received after the
    // load run shows that nothing was sent here.
    HostRun r = runHost({"--serial", "COM4", "--address", "16", "--parity", "Even", "--save", file});
    ASSERT_EQ(r.status, 0) << r.err;
    r = runHost({"--load", file, "--color", "3", "X"});
    EXPECT_EQ(r.status, 0) << r.err;
    // The address is written as two hex digits: 16 becomes "10". It comes from the saved file, as
    // the second command line does not give it.
    EXPECT_EQ(pty.received(), std::string("\x01Z10\x02GA\x07"
                                          "0\x1C"
                                          "3X\x04"));

    r = runHost({"--serial", "COM4", "--baud", "9601", "X"});  // refused before the control is made
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("--baud 9601: the speed must be one of 110,"), std::string::npos) << r.err;
    r = runHost({"--serial", "COM9", "X"});  // mapped to a missing device
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("Error: Could not communicate with sign."), std::string::npos) << r.err;
    // A send that failed stores nothing.
    r = runHost({"--serial", "COM9", "--save", (dir / "unsent.ctl").string(), "X"});
    EXPECT_EQ(r.status, 1);
    EXPECT_FALSE(std::filesystem::exists(dir / "unsent.ctl"));
    test_support::writeFile(dir / "junk", "not settings");
    r = runHost({"--load", (dir / "junk").string(), "X"});
    EXPECT_EQ(r.status, 1);
    r = runHost({"--color"});
    EXPECT_EQ(r.status, 2);
}

// The command line's text in the locale's encoding reaches the sign as the
// same Windows-1252 bytes as the same text through the API.
TEST(Host, AccentedTextGoesAsTheApiSendsItAndADevicePathNamesTheLine) {
    NoSimulator sim;
    DeviceMap devices;
    PtyPair pty;
    devices.map("COM3", pty.slavePath());
    Ref<IVexilStringUpdateCtrl> c = serialControl(u"COM3");
    ASSERT_EQ(update(*c, u"A", u"caf\u00E9\u20AC\u0416", 1, 0), S_OK);  // the last one Windows-1252 lacks
    const std::string api = pty.received();
    // Skips the 11 header bytes and takes the six characters of text: U+00E9 becomes E9, U+20AC
    // becomes 80, and U+0416 becomes a question mark.
    EXPECT_EQ(api.substr(11, 6), "caf\xE9\x80?");
    // Lets go of the line before the host opens it, because a port held by one program cannot be
    // opened by another.
    c.reset();

    test_support::ScopedEnv env;
    // Set before the host starts, so it decodes its arguments as UTF-8. The bytes below are the
    // UTF-8 form of the text sent above, and matching it also fixes the host's default colour at
    // 1.
    env.set("LC_ALL", "C.UTF-8");
    HostRun r = runHost({"--serial", "COM3", "--address", "1", "caf\xC3\xA9\xE2\x82\xAC\xD0\x96"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(pty.received(), api);

    // The same line by its device path, not through the map's COM3.
    r = runHost({"--serial", pty.slavePath(), "--address", "1", "caf\xC3\xA9\xE2\x82\xAC\xD0\x96"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(pty.received(), api);
}

// What --load and --save refuse: anything but a regular file of a stored
// control's size, looked at before a byte is read or written.
TEST(Host, LoadAndSaveTakeOnlyRegularFilesOfAStoredControlsSize) {
    NoSimulator sim;
    test_support::TempDir dir;
    const auto sparse = dir / "sparse.ctl";
    {
        const int fd = ::open(sparse.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        ASSERT_GE(fd, 0);
        // The cast comes first because 3 << 30 is 3221225472, too large for a 32-bit int.
        // Extending the file this way gives it the size without writing the data.
        ASSERT_EQ(::ftruncate(fd, off_t{3} << 30), 0);  // 3 GiB of nothing
        ::close(fd);
    }
    const auto fifo = dir / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::filesystem::create_directory(dir / "folder");
    struct Case {
        std::string file;
        std::string says;
    };
    // Reading these blindly would go wrong in different ways: /dev/zero never ends, and opening a
    // FIFO that has no writer blocks, which would leave the host hanging.
    const Case loads[] = {
        {sparse.string(), "larger than 64 KiB, not a stored control"},
        {"/dev/zero", "a device, not a stored control"},
        {(dir / "folder").string(), "a folder, not a stored control"},
        {fifo.string(), "a FIFO, not a stored control"},
    };
    for (const Case& c : loads) {
        HostRun r = runHost({"--load", c.file, "X"});
        EXPECT_EQ(r.status, 1) << c.file;
        EXPECT_NE(r.err.find("--load " + c.file + ": " + c.says), std::string::npos) << r.err;
    }

    // --save over a FIFO or a device leaves it as it is; over a hard link it
    // writes a new file and the partner keeps its content. The device is a
    // pty of the test's own, never a node that others use.
    PtyPair pty;
    const Case saves[] = {
        {fifo.string(), "a FIFO: nothing written"},
        {pty.slavePath(), "a device: nothing written"},
    };
    for (const Case& c : saves) {
        HostRun r = runHost({"--address", "7", "--save", c.file});
        EXPECT_EQ(r.status, 1) << c.file;
        EXPECT_NE(r.err.find("--save " + c.file + ": " + c.says), std::string::npos) << r.err;
    }
    struct stat st {};
    // Checks the type as well as the message: a save that renamed a new file over the path would
    // have left a regular file here.
    ASSERT_EQ(::stat(fifo.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    ASSERT_EQ(::stat(pty.slavePath().c_str(), &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));

    const auto first = dir / "first.ctl", partner = dir / "partner.ctl";
    ASSERT_EQ(runHost({"--address", "1", "--save", first.string()}).status, 0);
    // Both names now refer to one file, so writing into it in place would change the partner too.
    // The unchanged partner and the changed first file together show that the name was given a new
    // file.
    std::filesystem::create_hard_link(first, partner);
    const std::string before = test_support::fileText(partner);
    ASSERT_EQ(runHost({"--address", "2", "--save", first.string()}).status, 0);
    EXPECT_EQ(test_support::fileText(partner), before);
    EXPECT_NE(test_support::fileText(first), before);
    // No temporary file with the added ".tmp" may be left beside the target after a successful
    // save.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(first.string() + ".tmp")));
}

}  // namespace
}  // namespace vexil::str::test
