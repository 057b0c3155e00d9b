/*
 * Exercises message ports: a receiver registers a class name, which becomes a Unix socket in a
 * private folder below the runtime folder, and a sender reaches it by that name and gets a number
 * back, 0 meaning failure. The sender blocks, so its receivers run in a peer process, in a
 * ServedPort or in a thread. The receiver is also driven alone, with hand-built frames over raw
 * connections: the test writes first and then turns the port's loop itself, mostly in virtual
 * time, so time-outs cost nothing. Last, the sender meets raw sockets that misbehave.
 */
#include <atomic>
#include <chrono>
#include <latch>

#include <sys/stat.h>

#include "platform/process.h"
#include "platform/virtual_loop.h"
#include "tests/platform/msgport/port_fixture.h"

namespace {

using namespace msgport_test;
using vexil::kMaxPortData;

// ---------------------------------------------------------------- names and folder

TEST_F(PortTest, ClassNamesAndPaths) {
    // A leading dot is allowed, as ".hidden" is an ordinary file name; only "." and "..", which
    // name folders, are refused below.
    for (std::string_view name : {"BDXCommMgr", "NFWVexilSimWnd", "a.b_c-9", ".hidden"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(vexil::validClassName(name));
        const auto path = vexil::portPath(name);
        ASSERT_TRUE(path);
        EXPECT_EQ(*path, runtime_ / "vexil" / std::string(name));
    }
    using namespace std::string_view_literals;
    // 120 characters do not fit a Unix socket address, whose path holds 108 bytes on Linux, even
    // before the folder is added.
    const std::string tooLong(120, 'x');
    // The sv suffix keeps the length: "nul\0inside" has 10 characters here, while a plain C string
    // would end after "nul", which is a valid name.
    for (std::string_view name : {""sv, "."sv, ".."sv, "a/b"sv, "../up"sv, "a b"sv, "tab\t"sv, "caf\xc3\xa9"sv,
                                  "nul\0inside"sv, std::string_view(tooLong)}) {
        SCOPED_TRACE(name);
        std::string error;
        EXPECT_FALSE(vexil::portPath(name, &error));
        EXPECT_FALSE(error.empty());
        vexil::PollLoop loop;
        EXPECT_FALSE(vexil::MessagePort::registerClass(name, loop, {}, &error));
        EXPECT_FALSE(vexil::findClass(name));
        // The sender has no way to report an error besides its result, so a bad name gives 0 like
        // any other failure.
        EXPECT_EQ(vexil::sendCopyData(name, 0, 1, "x", 1000), 0);
    }
    // Three characters only, so the slash and not the length must be the reason.
    EXPECT_FALSE(vexil::validClassName(tooLong.substr(0, 2) + "/"));
    EXPECT_TRUE(vexil::validClassName(tooLong));  // a valid name, only too long for a socket path

    struct stat st {};
    ASSERT_EQ(::stat((runtime_ / "vexil").c_str(), &st), 0);
    // The mask takes in the set-id and sticky bits too, so the mode must be 0700 and nothing more.
    EXPECT_EQ(st.st_mode & 07777, 0700u);
}

TEST_F(PortTest, UnsafeFolderRefused) {
    const auto dir = runtime_ / "vexil";
    const auto elsewhere = runtime_ / "elsewhere";
    struct Case {
        const char* what;
        std::function<void()> setUp;
    };
    // The mode is set by a separate chmod because the umask would take bits away from one given at
    // creation.
    auto makeDir = [&](mode_t mode) {
        std::filesystem::create_directory(dir);
        ::chmod(dir.c_str(), mode);
    };
    std::vector<Case> cases = {
        {"group may enter", [&] { makeDir(0710); }},
        {"others may enter", [&] { makeDir(0701); }},
        {"open to all", [&] { makeDir(0777); }},
        {"symbolic link",
         [&] {
             // The target is a private folder that would pass on its own, so the link itself must
             // be the reason for refusal.
             std::filesystem::create_directory(elsewhere);
             ::chmod(elsewhere.c_str(), 0700);
             std::filesystem::create_directory_symlink(elsewhere, dir);
         }},
        {"a file", [&] { std::ofstream(dir) << "x"; }},
        {"runtime folder writable by all without sticky bit", [&] { ::chmod(runtime_.c_str(), 0777); }},
    };
    // Giving a folder to another user takes root, so this case is added only then.
    if (::geteuid() == 0) {
        cases.push_back({"another user's", [&] {
                             makeDir(0700);
                             ASSERT_EQ(::chown(dir.c_str(), 65534, 65534), 0);
                         }});
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from nothing. Removing a symbolic link does not remove its target, so
        // "elsewhere" needs a removal of its own, and the last case before may have changed the
        // runtime folder's mode.
        std::filesystem::remove_all(dir);
        std::filesystem::remove_all(elsewhere);
        ::chmod(runtime_.c_str(), 0700);
        c.setUp();
        std::string error;
        EXPECT_FALSE(vexil::portPath("Any", &error));
        EXPECT_FALSE(error.empty());
        vexil::PollLoop loop;
        // Registering and finding must refuse the folder as well, not only the function that gives
        // the path.
        EXPECT_FALSE(vexil::MessagePort::registerClass("Any", loop, {}, &error));
        EXPECT_FALSE(vexil::findClass("Any"));
    }
    // A sticky world-writable runtime folder (like /tmp) is fine, and so is a private folder.
    std::filesystem::remove_all(dir);
    std::filesystem::remove_all(elsewhere);
    ::chmod(runtime_.c_str(), 01777);
    // In a sticky folder other users cannot rename or remove what is ours, which is why 01777
    // passes where 0777 was refused.
    EXPECT_TRUE(vexil::portPath("Any"));
    ::chmod(runtime_.c_str(), 0700);
}

// ---------------------------------------------------------------- two processes

TEST_F(PortTest, TwoProcessesCopyDataAndShow) {
    ASSERT_GT(spawnPeer({"serve", "Peer.Main"}), 0);
    vexil::PollLoop loop;
    // The peer registers in its own time, and a message sent before that would just give 0.
    ASSERT_TRUE(vexil::waitForPort("Peer.Main", loop, 20'000));

    std::string allBytes;
    for (int i = 0; i < 256; ++i) allBytes.push_back(static_cast<char>(i));
    std::string big(1 << 20, '\0');
    // i * 131 alone repeats every 256 bytes. Adding i >> 11 moves the pattern on by one every 2048
    // bytes, so neighbouring blocks of that size differ and a mix-up shows.
    for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 131 + (i >> 11));
    std::string largest(kMaxPortData, 'q');
    // The two ends differ from the filling, so a lost first or last byte changes the digest.
    largest[0] = '\0';
    largest[kMaxPortData - 1] = '\xff';
    struct Case {
        const char* what;
        std::uint64_t wParam, dwData;
        std::string data;
    };
    // The two numbers of the third case differ from each other and in both halves, so a cut to 32
    // bits or an exchange of the two would be noticed.
    const std::vector<Case> cases = {
        {"empty", 0, 586, {}},
        {"text", 1, 842, "hello"},
        {"NUL bytes and every byte value", 0x0123456789ABCDEFull, 0xFEDCBA9876543210ull,
         std::string("\0a\0\0b", 5) + allBytes},
        {"one mebibyte", 7, 330, big},
        {"exactly the limit", 0, 586, largest},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The peer works out the digest from what it received, this side from what it sent, so
        // equal numbers vouch for both numbers and the data at once.
        EXPECT_EQ(vexil::sendCopyData("Peer.Main", c.wParam, c.dwData, c.data),
                  msgport_peer::digest(c.wParam, c.dwData, c.data));
    }
    EXPECT_EQ(vexil::sendShow("Peer.Main"), msgport_peer::kShowReply);
    // More than the limit is not sent at all; the receiver is unaffected.
    EXPECT_EQ(vexil::sendCopyData("Peer.Main", 0, 1, std::string(kMaxPortData + 1, 'x')), 0);
    EXPECT_EQ(vexil::sendCopyData("Peer.Main", 0, 1, "after"), msgport_peer::digest(0, 1, "after"));

    // Asked to quit, the peer answers, exits 0, and its port removes its socket.
    const pid_t pid = static_cast<pid_t>(vexil::sendCopyData("Peer.Main", 0, msgport_peer::kAskPid, {}));
    // The pid in the reply is that of the spawned child, so the answers did come from another
    // process.
    ASSERT_EQ(pid, peers_.front());
    // The answer 1 has to arrive before the peer ends; a peer that quit without replying would
    // give 0.
    EXPECT_EQ(vexil::sendCopyData("Peer.Main", 0, msgport_peer::kAskQuit, {}), 1);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    // The child has been waited for, so its pid must not stay in the list: the system may give the
    // number to another process.
    peers_.clear();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_FALSE(std::filesystem::exists(runtime_ / "vexil" / "Peer.Main"));
    EXPECT_FALSE(vexil::findClass("Peer.Main"));
    EXPECT_EQ(vexil::sendShow("Peer.Main"), 0);
}

TEST_F(PortTest, SecondRegistrationRefused) {
    ASSERT_GT(spawnPeer({"serve", "Peer.Twice"}), 0);
    vexil::PollLoop loop;
    ASSERT_TRUE(vexil::waitForPort("Peer.Twice", loop, 20'000));

    std::string error;
    EXPECT_FALSE(vexil::MessagePort::registerClass("Peer.Twice", loop, {}, &error));
    EXPECT_NE(error.find("another program"), std::string::npos) << error;
    // A second peer process is refused too.
    const pid_t second = spawnPeer({"serve", "Peer.Twice"});
    int status = 0;
    ASSERT_EQ(::waitpid(second, &status, 0), second);
    // Waited for above, so its pid is no longer ours to keep.
    std::erase(peers_, second);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << status;
    // The refused attempts left the holder's socket alone.
    EXPECT_EQ(vexil::sendCopyData("Peer.Twice", 0, 1, "still"), msgport_peer::digest(0, 1, "still"));

    // Within one process: refused while held, free again once the holder is gone.
    auto first = vexil::MessagePort::registerClass("Local.Twice", loop, {}, &error);
    ASSERT_TRUE(first) << error;
    EXPECT_FALSE(vexil::MessagePort::registerClass("Local.Twice", loop, {}, &error));
    // Destroying the port is what frees the name; its socket file goes with it.
    first.reset();
    EXPECT_FALSE(std::filesystem::exists(runtime_ / "vexil" / "Local.Twice"));
    // The returned port is a temporary, so this registration ends with the statement.
    EXPECT_TRUE(vexil::MessagePort::registerClass("Local.Twice", loop, {}, &error)) << error;
}

TEST_F(PortTest, StaleSocketOfKilledProcessRecovered) {
    const pid_t pid = spawnPeer({"serve", "Peer.Stale"});
    vexil::PollLoop loop;
    ASSERT_TRUE(vexil::waitForPort("Peer.Stale", loop, 20'000));
    // A killed process cannot remove its socket, so the file stays behind with nobody listening.
    killPeer(pid);

    struct stat st {};
    ASSERT_EQ(::lstat((runtime_ / "vexil" / "Peer.Stale").c_str(), &st), 0);
    EXPECT_TRUE(S_ISSOCK(st.st_mode));
    // The file alone must not count as a port; there has to be someone who takes the connection.
    EXPECT_FALSE(vexil::findClass("Peer.Stale"));
    EXPECT_EQ(vexil::sendCopyData("Peer.Stale", 0, 1, "x"), 0);

    // Registration has to replace the dead socket. The handler returns 1000 plus the size, so 1004
    // for "four" proves that this port answered.
    ServedPort port("Peer.Stale", [](const vexil::PortMessage& m) { return 1000 + std::ssize(m.data); });
    ASSERT_TRUE(port) << port.error();
    EXPECT_TRUE(vexil::findClass("Peer.Stale"));
    EXPECT_EQ(vexil::sendCopyData("Peer.Stale", 0, 1, "four"), 1004);
}

TEST_F(PortTest, DestroyedPortRemovesOnlyItsOwnSocket) {
    vexil::PollLoop loop;
    auto old = vexil::MessagePort::registerClass("Local.Swap", loop, {});
    ASSERT_TRUE(old);
    // Someone removed the socket and another port took the class meanwhile.
    std::filesystem::remove(runtime_ / "vexil" / "Local.Swap");
    auto current = vexil::MessagePort::registerClass("Local.Swap", loop, {});
    ASSERT_TRUE(current);
    // Both ports have the same path, so the old one cannot go by the name when it cleans up; it
    // has to know whether the file there is still its own.
    old.reset();
    EXPECT_TRUE(std::filesystem::exists(runtime_ / "vexil" / "Local.Swap"));
    EXPECT_TRUE(vexil::findClass("Local.Swap"));
    current.reset();
    EXPECT_FALSE(std::filesystem::exists(runtime_ / "vexil" / "Local.Swap"));
}

TEST_F(PortTest, SimultaneousRegistrationsOverStaleSocketLeaveOneOwner) {
    constexpr int kThreads = 8;
    for (int round = 0; round < 25; ++round) {
        SCOPED_TRACE(round);
        // Each round needs a dead socket, as replacing one is where registrations can collide: one
        // thread could remove the socket that another has just made.
        makeStaleSocket("Race");
        // Declared before the ports, so the loops outlive the ports registered on them.
        std::vector<std::unique_ptr<vexil::PollLoop>> loops;
        for (int i = 0; i < kThreads; ++i) loops.push_back(std::make_unique<vexil::PollLoop>());
        std::vector<std::unique_ptr<vexil::MessagePort>> ports(kThreads);
        // Holds the threads until all eight have arrived, so that their registrations overlap as
        // far as possible.
        std::latch go(kThreads);
        std::vector<std::thread> threads;
        for (int i = 0; i < kThreads; ++i) {
            threads.emplace_back([&, i] {
                go.arrive_and_wait();
                // Each thread writes only its own element, and the vector has its full size
                // already, so no lock is needed.
                ports[i] = vexil::MessagePort::registerClass("Race", *loops[i], {});
            });
        }
        for (auto& t : threads) t.join();
        EXPECT_EQ(std::count_if(ports.begin(), ports.end(), [](const auto& p) { return p != nullptr; }), 1);
        // One owner is not enough: its socket must also have survived the attempts of the seven
        // that lost.
        EXPECT_TRUE(vexil::findClass("Race"));
        // Destroys the winner, whose socket file must go so that the next round starts clean.
        ports.clear();
        EXPECT_FALSE(std::filesystem::exists(runtime_ / "vexil" / "Race"));
    }
}

// ---------------------------------------------------------------- the receiver against bad peers

/// Runs `loop` until `fd` has delivered a whole reply or end of file, at most
/// a minute of the loop's time; returns what arrived.
std::string awaitReply(vexil::EventLoop& loop, int fd) {
    std::string got;
    // A fixed point in the loop's time, so several waits together cannot exceed the minute.
    const vexil::TickMs deadline = loop.clock().ticks() + 60'000;
    // A whole reply has 16 bytes.
    while (got.size() < 16 && loop.clock().ticks() < deadline) {
        vexil::WaitFd w{fd, POLLIN, 0};
        // A wake or a time-out only leads back to the loop's condition, which ends the wait once
        // the deadline is reached.
        if (loop.waitUntil(deadline, std::span(&w, 1)) != vexil::WaitStatus::Ready) continue;
        char buf[64];
        // Must not block: the port is served by the same loop on this thread, so a blocking read
        // would keep the reply from being written.
        const ssize_t n = ::recv(fd, buf, sizeof buf, MSG_DONTWAIT);
        // End of file or an error ends the wait; the caller then sees a reply that is too short.
        if (n <= 0) break;
        got.append(buf, static_cast<std::size_t>(n));
    }
    return got;
}

void sendAll(int fd, std::string_view bytes) {
    // One call has to take everything. The callers turn the receiver's loop on this same thread,
    // so nobody would empty the socket while a send was waiting for room.
    ASSERT_EQ(::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL), static_cast<ssize_t>(bytes.size()));
}

TEST_F(PortTest, MalformedRequestsRefusedAndReceiverKeepsServing) {
    vexil::VirtualClock clock;
    vexil::VirtualLoop loop(clock);
    int calls = 0;
    auto port = vexil::MessagePort::registerClass("Sturdy", loop, [&](const vexil::PortMessage& m) {
        ++calls;
        return 500 + static_cast<std::int64_t>(m.data.size());
    });
    ASSERT_TRUE(port);

    // What the bad client does after its bytes: nothing more, close its sending side, keep silent,
    // or close altogether.
    enum class Then { Nothing, CloseWrite, Stall, CloseAtOnce };
    const std::string good = frame("VXWM", 1, 0, 586, 4, "data");
    struct Case {
        const char* what;
        std::string bytes;
        Then then;
    };
    // The header has 28 bytes, so the first 10 bytes of a good request leave it unfinished. The
    // largest length field is there for the arithmetic: 0xFFFFFFFF plus 28 in 32 bits would wrap
    // round to 27.
    const std::vector<Case> cases = {
        {"wrong magic", frame("VXWX", 1, 0, 586, 4, "data"), Then::Nothing},
        {"unknown kind", frame("VXWM", 3, 0, 586, 4, "data"), Then::Nothing},
        {"oversized length", frame("VXWM", 1, 0, 586, kMaxPortData + 1, "data"), Then::Nothing},
        {"largest length field", frame("VXWM", 1, 0, 586, 0xFFFFFFFFu, ""), Then::Nothing},
        {"short header, then closed", good.substr(0, 10), Then::CloseWrite},
        {"short data, then closed", frame("VXWM", 1, 0, 586, 100, std::string(50, 'd')), Then::CloseWrite},
        {"short header, then stalled", good.substr(0, 10), Then::Stall},
        {"short data, then stalled", frame("VXWM", 1, 0, 586, 100, std::string(50, 'd')), Then::Stall},
        {"nothing, then stalled", {}, Then::Stall},
        {"connects and goes", {}, Then::CloseAtOnce},
    };
    int goodSent = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Taken before the connection is made, so the time measured cannot be shorter than what
        // the receiver allowed it.
        const vexil::TickMs start = clock.ticks();
        const int bad = connectRaw("Sturdy");
        ASSERT_GE(bad, 0);
        if (!c.bytes.empty()) sendAll(bad, c.bytes);
        // Only the sending side is closed; the client must still be able to read the 0 that
        // answers it.
        if (c.then == Then::CloseWrite) ::shutdown(bad, SHUT_WR);
        if (c.then == Then::CloseAtOnce) ::close(bad);

        // A good request is served while the bad one is pending.
        const int ok = connectRaw("Sturdy");
        ASSERT_GE(ok, 0);
        sendAll(ok, good);
        // 500 plus the four bytes of "data". Waiting for this reply also turns the loop, which
        // lets the receiver see the bad connection.
        EXPECT_EQ(parseReply(awaitReply(loop, ok)), 504);
        ::close(ok);
        ++goodSent;
        // This client has closed its descriptor, so there is no reply to read.
        if (c.then == Then::CloseAtOnce) continue;

        // The bad request gets 0: at once, or once the receive time-out has passed.
        EXPECT_EQ(parseReply(awaitReply(loop, bad)), 0);
        const vexil::TickMs took = clock.ticks() - start;
        if (c.then == Then::Stall) {
            // A header that does not come in time ends sooner than a request.
            const bool headerDone = c.bytes.size() >= 28;
            EXPECT_GE(took, headerDone ? vexil::kPortReceiveTimeoutMs : vexil::kPortHeaderTimeoutMs);
            if (!headerDone) {
                EXPECT_LT(took, vexil::kPortReceiveTimeoutMs);
            }
        } else {
            // A request that is wrong or cut off by its sender must not have to wait for a
            // time-out.
            EXPECT_LT(took, vexil::kPortReceiveTimeoutMs);
        }
        ::close(bad);
    }
    // The handler ran once for each good request, so no bad one reached it.
    EXPECT_EQ(calls, goodSent);
}

TEST_F(PortTest, AReceiverRefusesFramesOverItsOwnLimitAtTheHeader) {
    vexil::VirtualClock clock;
    vexil::VirtualLoop loop(clock);
    int calls = 0;
    // The last argument is this port's own limit of 1024 bytes of data.
    auto port = vexil::MessagePort::registerClass(
        "Small", loop,
        [&](const vexil::PortMessage&) {
            ++calls;
            return 1;
        },
        nullptr, 1024);
    ASSERT_TRUE(port);
    // Only the header of a 2 KiB request: refused before any data is sent.
    const int big = connectRaw("Small");
    ASSERT_GE(big, 0);
    // The header announces 2048 bytes but none follow, so the receiver can judge by the length
    // field alone.
    sendAll(big, frame("VXWM", 1, 0, 586, 2048, ""));
    const vexil::TickMs start = clock.ticks();
    EXPECT_EQ(parseReply(awaitReply(loop, big)), 0);
    // Sooner than the header time-out, so the 0 comes from the limit and not from waiting in vain.
    EXPECT_LT(clock.ticks() - start, vexil::kPortHeaderTimeoutMs);
    ::close(big);
    EXPECT_EQ(calls, 0);
}

TEST_F(PortTest, IdleConnectionsDoNotKeepAGoodSenderWaiting) {
    vexil::VirtualClock clock;
    vexil::VirtualLoop loop(clock);
    auto port = vexil::MessagePort::registerClass("Crowded", loop, [](const vexil::PortMessage&) { return 7; });
    ASSERT_TRUE(port);
    std::vector<int> idle;
    // None of these sends a byte, so each would be held until its header time-out if nothing
    // limited them.
    for (int i = 0; i < 400; ++i) {
        const int fd = connectRaw("Crowded");
        ASSERT_GE(fd, 0);
        idle.push_back(fd);
    }
    // Lets the receiver take up idle connections before the good one arrives.
    loop.dispatchPending();
    const int ok = connectRaw("Crowded");
    ASSERT_GE(ok, 0);
    sendAll(ok, frame("VXWM", 1, 0, 586, 4, "good"));
    const vexil::TickMs start = clock.ticks();
    EXPECT_EQ(parseReply(awaitReply(loop, ok)), 7);
    EXPECT_LT(clock.ticks() - start, vexil::kPortHeaderTimeoutMs) << "served before the idle ones time out";
    ::close(ok);
    for (int fd : idle) ::close(fd);
}

TEST_F(PortTest, AllConnectionsTogetherHoldTheBudgetAtMostAndFewSilentOnes) {
    vexil::VirtualClock clock;
    vexil::VirtualLoop loop(clock);
    auto port = vexil::MessagePort::registerClass("Budget", loop, [](const vexil::PortMessage&) { return 7; });
    ASSERT_TRUE(port);
    // Senders of the largest request that stall after a piece of it: the
    // budget takes a few of them, the rest are refused at the header.
    std::vector<int> large;
    for (std::size_t i = 0; i < 8; ++i) {
        const int fd = connectRaw("Budget");
        ASSERT_GE(fd, 0);
        // The header announces the largest request, but only 64 KiB of it are sent, so what is
        // reserved and what has arrived are far apart.
        sendAll(fd, frame("VXWM", 1, 0, 586, kMaxPortData, std::string(64 * 1024, 'x')));
        large.push_back(fd);
    }
    std::vector<int> mute;
    for (int i = 0; i < 300; ++i) {
        const int fd = connectRaw("Budget");
        ASSERT_GE(fd, 0);
        mute.push_back(fd);
    }
    // A round runs what is ready at that moment; accepting, reading and refusing follow from one
    // another and need several.
    for (int i = 0; i < 4; ++i) loop.dispatchPending();

    const vexil::PortLoad held = port->load();
    EXPECT_LE(held.reservedBytes, vexil::kPortBufferBudget);
    // Reserved is the announced size, buffered what has really arrived, so the second can never be
    // the larger.
    EXPECT_LE(held.bufferedBytes, held.reservedBytes);
    // Equal and not merely at most: 300 silent connections are more than the receiver keeps.
    EXPECT_EQ(held.silent, vexil::kPortSilentConnections);
    std::size_t reading = 0;
    for (std::size_t i = 0; i < large.size(); ++i) {
        SCOPED_TRACE(i);
        char reply[16];
        const ssize_t n = ::recv(large[i], reply, sizeof reply, MSG_DONTWAIT);
        // Nothing to read and still open means that this request is being received; a refused one
        // has its 16-byte reply waiting.
        if (n < 0) {
            // Holds only if the requests being read come first without a gap: with three of them,
            // the indexes 0, 1 and 2 meet the counts 0, 1 and 2.
            EXPECT_EQ(i, reading) << "the first to come are read";
            ++reading;
        } else {
            ASSERT_EQ(n, 16) << "beyond the budget: answered at its header";
            EXPECT_EQ(parseReply(std::string(reply, 16)), 0);
        }
    }
    EXPECT_GE(reading, 1u);
    EXPECT_LE(reading * kMaxPortData, vexil::kPortBufferBudget);
    // The full announced size counts for each request being read, and the refused ones no longer
    // hold anything.
    EXPECT_EQ(held.reservedBytes, reading * kMaxPortData);
    // The refused senders and the silent connections over the limit must have been closed, not
    // just left alone.
    EXPECT_EQ(held.connections, reading + vexil::kPortSilentConnections);

    // A good sender behind them all is served without waiting for anyone.
    const int ok = connectRaw("Budget");
    ASSERT_GE(ok, 0);
    sendAll(ok, frame("VXWM", 1, 0, 586, 4, "good"));
    const vexil::TickMs start = clock.ticks();
    EXPECT_EQ(parseReply(awaitReply(loop, ok)), 7);
    // Virtual time has not moved at all, so no time-out had to free a place first.
    EXPECT_EQ(clock.ticks(), start);
    ::close(ok);
    for (int fd : large) ::close(fd);
    for (int fd : mute) ::close(fd);
}

TEST_F(PortTest, ARequestWhoseSenderGaveUpIsNotActedOn) {
    // The loop is busy while the sender times out and closes; its whole
    // request waits in the socket. Acting on it would do what the sender
    // already reported as failed.
    vexil::VirtualClock clock;
    vexil::VirtualLoop loop(clock);
    std::vector<std::string> got;
    auto port = vexil::MessagePort::registerClass("GaveUp", loop, [&](const vexil::PortMessage& m) {
        got.push_back(m.data);
        return 1;
    });
    ASSERT_TRUE(port);
    const int gone = connectRaw("GaveUp");
    ASSERT_GE(gone, 0);
    // The loop does not turn before the close below, so the whole request and the end of the
    // connection are both waiting when the receiver first looks.
    sendAll(gone, frame("VXWM", 1, 0, 586, 4, "gone"));
    ::close(gone);
    // A sender that only closed its sending side still waits for the reply.
    const int half = connectRaw("GaveUp");
    ASSERT_GE(half, 0);
    // After the shutdown the receiver reads end of file here just as it does for the closed
    // connection, so end of file alone must not count as giving up.
    sendAll(half, frame("VXWM", 1, 0, 586, 4, "half"));
    ::shutdown(half, SHUT_WR);
    EXPECT_EQ(parseReply(awaitReply(loop, half)), 1);
    ::close(half);
    // This wait turned the loop for both connections, yet only the second request reached the
    // handler.
    EXPECT_EQ(got, std::vector<std::string>{"half"});
}

TEST_F(PortTest, RequestArrivingInPiecesIsReassembled) {
    vexil::VirtualClock clock;
    vexil::VirtualLoop loop(clock);
    std::vector<vexil::PortMessage> got;
    auto port = vexil::MessagePort::registerClass("Pieces", loop, [&](const vexil::PortMessage& m) {
        got.push_back(m);
        return 9;
    });
    ASSERT_TRUE(port);
    const std::string data("x\0y\0z", 5);
    // The bytes within each number differ, so a byte lost or put in the wrong place while the
    // header is pieced together would show.
    const std::string bytes = frame("VXWM", 1, 0x1122334455667788ull, 0x8877665544332211ull, 5, data);
    const int fd = connectRaw("Pieces");
    ASSERT_GE(fd, 0);
    // The loop turns after each byte, so the receiver has to resume 32 times, within the header as
    // well as within the data.
    for (char b : bytes) {
        sendAll(fd, std::string_view(&b, 1));
        loop.dispatchPending();
    }
    EXPECT_EQ(parseReply(awaitReply(loop, fd)), 9);
    ::close(fd);
    // The pieces must make one message; a handler called early or twice would change the count.
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].kind, vexil::MessageKind::CopyData);
    EXPECT_EQ(got[0].wParam, 0x1122334455667788ull);
    EXPECT_EQ(got[0].dwData, 0x8877665544332211ull);
    EXPECT_EQ(got[0].data, data);
}

TEST_F(PortTest, HandlerMayWaitOrThrow) {
    // A handler that waits lets the loop serve other requests meanwhile (as a
    // window procedure that pumps messages would); one that throws answers 0.
    std::atomic<bool> slowEntered{false};
    std::atomic<bool> fastServed{false};
    ServedPort port("Nested", [&](vexil::EventLoop& loop, const vexil::PortMessage& m) -> std::int64_t {
        switch (m.dwData) {
        case 1: {
            slowEntered = true;
            // A limit for the wait: if the second request is never served, the handler answers -1
            // and the test fails instead of hanging.
            const vexil::TickMs end = loop.clock().ticks() + 20'000;
            while (!fastServed && loop.clock().ticks() < end) loop.waitFor(10);
            return fastServed ? 1 : -1;
        }
        case 2: fastServed = true; return 2;
        default: throw std::runtime_error("refused");
        }
    });
    ASSERT_TRUE(port) << port.error();
    std::int64_t slowResult = 0;
    // The sender blocks until its reply comes, so it needs a thread of its own while this one
    // sends the second request.
    std::thread slow([&] { slowResult = vexil::sendCopyData("Nested", 0, 1, {}); });
    while (!slowEntered) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // Sent only after the first handler has been entered, and that handler does not return until
    // this request is served, so the answer has to come from within its wait.
    EXPECT_EQ(vexil::sendCopyData("Nested", 0, 2, {}), 2);
    slow.join();
    // Read after join(), which is why slowResult can be a plain number.
    EXPECT_EQ(slowResult, 1);
    EXPECT_EQ(vexil::sendCopyData("Nested", 0, 3, {}), 0);
    // The exception before must not have stopped the port.
    EXPECT_EQ(vexil::sendCopyData("Nested", 0, 2, {}), 2);
}

TEST_F(PortTest, PeerOfAnotherUserIsNotServed) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to connect as another user";
    vexil::PollLoop loop;  // the other process takes real time
    int calls = 0;
    // A call would return 1 at least, so the handler's answer cannot be mistaken for a refusal
    // with 0.
    auto port = vexil::MessagePort::registerClass("Private", loop, [&](const vexil::PortMessage&) { return ++calls; });
    ASSERT_TRUE(port);
    // Open the way for the other user (the folder alone would stop it), so
    // only the receiver's own check stands between it and the handler.
    const auto path = runtime_ / "vexil" / "Private";
    // Folders need only the search bit to be passed through, while connecting to the socket needs
    // write permission on it.
    ASSERT_EQ(::chmod(runtime_.c_str(), 0711), 0);
    ASSERT_EQ(::chmod(path.parent_path().c_str(), 0711), 0);
    ASSERT_EQ(::chmod(path.c_str(), 0777), 0);

    // Nothing is written to this pipe. The child keeps the writing end, which closes when it exits
    // and so tells the parent's loop.
    int done[2];
    ASSERT_EQ(::pipe(done), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        // Answers through its exit code: 0 closed unanswered, 1 answered, 2 could not connect.
        ::close(done[0]);
        // The group goes first, as after setuid() the process would no longer have the right to
        // change it.
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(3);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        // addr was zeroed and one byte is left out, so the path always ends in a NUL.
        std::strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) ::_exit(2);
        const std::string request = frame("VXWM", 1, 0, 1, 0, {});
        ::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
        char reply[16];
        // Blocks until the receiver answers or closes; a close without an answer gives 0. The
        // child then leaves by _exit(), so it does not run the test program's own clean-up.
        const ssize_t n = ::recv(fd, reply, sizeof reply, 0);
        ::_exit(n > 0 ? 1 : 0);
    }
    ::close(done[1]);
    ASSERT_GT(child, 0);
    // Run the receiver until the child has finished (its end of the pipe closes).
    vexil::WaitFd w{done[0], POLLIN, 0};
    const vexil::TickMs limit = loop.clock().ticks() + 60'000;
    // The loop serves the port during this wait, and the hang-up of the pipe counts as Ready
    // although no byte ever comes.
    while (loop.clock().ticks() < limit && loop.waitUntil(limit, std::span(&w, 1)) != vexil::WaitStatus::Ready) {}
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ::close(done[0]);
    ::chmod(runtime_.c_str(), 0700);
    ::chmod(path.parent_path().c_str(), 0700);
    ASSERT_TRUE(WIFEXITED(status));
    // 0 also rules out codes 2 and 3, so the child did change its user and did connect before it
    // was turned away.
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(calls, 0);
}

// ---------------------------------------------------------------- the sender against bad receivers

/// A listening socket at a class's path, without a MessagePort behind it.
int rawListener(std::string_view className) {
    const auto addr = classAddress(className);
    if (!addr) return -1;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // bind() makes the socket file and closing does not remove it, so the caller has to delete it
    // before the class can be used again.
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&*addr), sizeof *addr) != 0 || ::listen(fd, 4) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

TEST_F(PortTest, SenderGivesZeroForBadReceivers) {
    // The default disposition of SIGPIPE stays in force: a sender writing to
    // a receiver that has gone must not be killed by it.
    ASSERT_EQ(::signal(SIGPIPE, SIG_DFL), SIG_DFL);
    enum class Receiver { NeverAccepts, ClosesAtOnce, ReadsThenCloses, WrongReplyMagic, ShortReply };
    struct Case {
        const char* what;
        Receiver receiver;
        std::size_t dataSize;
    };
    // 8 MiB do not fit the socket buffers, so the sender is still writing when the receiver stays
    // away or closes; a single byte is written at once and the failure comes while waiting for the
    // reply.
    const std::vector<Case> cases = {
        {"never accepts, small request", Receiver::NeverAccepts, 1},
        {"never accepts, request larger than the socket buffers", Receiver::NeverAccepts, 8u << 20},
        {"closes at once while the request is written", Receiver::ClosesAtOnce, 8u << 20},
        {"reads the request, then closes", Receiver::ReadsThenCloses, 1},
        {"reply with a wrong magic", Receiver::WrongReplyMagic, 1},
        {"reply cut short", Receiver::ShortReply, 1},
    };
    constexpr vexil::TickMs kTimeoutMs = 300;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const int listener = rawListener("Bad.Receiver");
        ASSERT_GE(listener, 0);
        std::thread peer;
        // Without a thread nobody accepts: the connection succeeds into the backlog and then
        // nothing more happens.
        if (c.receiver != Receiver::NeverAccepts) {
            peer = std::thread([&c, listener] {
                const int fd = ::accept(listener, nullptr, nullptr);
                if (fd < 0) return;
                if (c.receiver != Receiver::ClosesAtOnce) {
                    std::string got;
                    char buf[4096];
                    // Takes the 28 header bytes and all the data first, so the sender is already
                    // waiting for its reply when the bad one comes.
                    while (got.size() < 28 + c.dataSize) {
                        const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
                        if (n <= 0) break;
                        got.append(buf, static_cast<std::size_t>(n));
                    }
                    // Full length but the wrong fourth letter, so only a check of the magic can
                    // refuse it.
                    if (c.receiver == Receiver::WrongReplyMagic)
                        ::send(fd, "VXWQ\1\0\0\0\0\0\0\0\0\0\0\0", 16, MSG_NOSIGNAL);
                    // The right magic, but 7 bytes of 16 before the close.
                    if (c.receiver == Receiver::ShortReply) ::send(fd, "VXWR\1\0\0", 7, MSG_NOSIGNAL);
                }
                ::close(fd);
            });
        }
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(vexil::sendCopyData("Bad.Receiver", 0, 1, std::string(c.dataSize, 'z'), kTimeoutMs), 0);
        const auto took = std::chrono::steady_clock::now() - start;
        // It waited for the reply rather than giving up at once (ticks are whole milliseconds).
        if (c.receiver == Receiver::NeverAccepts) {
            EXPECT_GE(took, std::chrono::milliseconds(kTimeoutMs - 5));
        }
        // Far above the 300 ms time-out, so a slow machine passes and a sender that hangs does
        // not.
        EXPECT_LT(took, std::chrono::seconds(20));
        // The thread uses both `c` and the listener, so it has to end before the listener closes
        // and the next case begins.
        if (peer.joinable()) peer.join();
        ::close(listener);
        // The file outlives the closed socket, and the next bind() to the same path would fail on
        // it.
        std::filesystem::remove(runtime_ / "vexil" / "Bad.Receiver");
    }
    // The same holds for the show request.
    const int listener = rawListener("Bad.Receiver");
    ASSERT_GE(listener, 0);
    EXPECT_EQ(vexil::sendShow("Bad.Receiver", kTimeoutMs), 0);
    ::close(listener);
}

}  // namespace
