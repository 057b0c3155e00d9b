#include "platform/stream_listener.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/virtual_loop.h"

namespace {

using vexil::StreamListener;

/// A listening Unix socket in the abstract namespace, private to this test
/// process; the StreamListener takes it over.
class ListenerTest : public ::testing::Test {
protected:
    ListenerTest() {
        static int serial = 0;
        const std::string name = "vexil-listener-test-" + std::to_string(::getpid()) + "-" + std::to_string(++serial);
        addr_.sun_family = AF_UNIX;
        name.copy(addr_.sun_path + 1, sizeof addr_.sun_path - 2);
        length_ = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
        listenFd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        EXPECT_EQ(::bind(listenFd_, reinterpret_cast<const sockaddr*>(&addr_), length_), 0);
        EXPECT_EQ(::listen(listenFd_, 16), 0);
    }
    ~ListenerTest() override {
        for (const int fd : clients_) ::close(fd);
    }

    /// A client connected to the listening socket (it waits in the backlog
    /// until the listener accepts it).
    int connectClient() {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        EXPECT_EQ(::connect(fd, reinterpret_cast<const sockaddr*>(&addr_), length_), 0);
        clients_.push_back(fd);
        return fd;
    }

    /// Runs what is due now, including what the first round made ready.
    void settle() {
        for (int i = 0; i < 3; ++i) loop_.dispatchPending();
    }

    /// The connections accepted just before `ms` from now and at it.
    std::pair<std::uint64_t, std::uint64_t> acceptedAround(const StreamListener& listener, vexil::TickMs ms) {
        clock_.advance(ms - 1);
        settle();
        const std::uint64_t before = listener.acceptedConnections();
        clock_.advance(1);
        settle();
        return {before, listener.acceptedConnections()};
    }

    vexil::VirtualClock clock_;
    vexil::VirtualLoop loop_{clock_};
    sockaddr_un addr_{};
    socklen_t length_ = 0;
    int listenFd_ = -1;
    std::vector<int> clients_;
};

/// What a client received until the listener closed its side.
std::string drain(int fd) {
    std::string got;
    char buf[64];
    ssize_t n;
    while ((n = ::recv(fd, buf, sizeof buf, MSG_DONTWAIT)) > 0) got.append(buf, static_cast<std::size_t>(n));
    return n == 0 ? got : got + "<open>";
}

TEST_F(ListenerTest, WaitingForRoomHoldsTheBacklogUntilAPlaceComesFreeOrMayBeGiven) {
    StreamListener::Rules rules;
    rules.connections = 2;
    rules.whenFull = StreamListener::WhenFull::WaitForRoom;
    rules.fullRetryMs = 250;
    bool firstMayGo = false;
    std::vector<StreamListener::Id> opened;
    StreamListener* self = nullptr;
    StreamListener::Handlers handlers;
    handlers.opened = [&](StreamListener::Id id, int) { opened.push_back(id); };
    handlers.mayEvict = [&](StreamListener::Id id) { return firstMayGo && id == opened.front(); };
    // The descriptor is still open here: a last answer reaches the peer.
    handlers.closing = [&](StreamListener::Id id) { EXPECT_TRUE(self->sendNow(id, "bye")); };
    StreamListener listener(loop_, listenFd_, rules, handlers);
    self = &listener;

    const int first = connectClient();
    connectClient();
    connectClient();
    settle();
    EXPECT_EQ(listener.openConnections(), 2u);
    EXPECT_EQ(listener.acceptedConnections(), 2u) << "the third waits in the backlog";

    // A place that comes free takes the next one at once.
    listener.close(opened[1]);
    settle();
    EXPECT_EQ(listener.acceptedConnections(), 3u);
    EXPECT_EQ(listener.openConnections(), 2u);

    // Full again; once a connection may give its place, the listener finds
    // it when it looks again, after fullRetryMs.
    connectClient();
    settle();
    firstMayGo = true;
    settle();
    EXPECT_EQ(listener.acceptedConnections(), 3u) << "no new look before the retry";
    EXPECT_EQ(acceptedAround(listener, rules.fullRetryMs), (std::pair<std::uint64_t, std::uint64_t>{3, 4}));
    EXPECT_EQ(listener.openConnections(), 2u);
    EXPECT_EQ(listener.descriptor(opened.front()), -1);
    EXPECT_EQ(drain(first), "bye");
}

TEST_F(ListenerTest, AConnectionOwedItsAnswerIsNeverClosedForRoom) {
    StreamListener::Rules rules;
    rules.connections = 1;
    rules.fullRetryMs = 250;
    auto standing = StreamListener::Standing::Held;
    StreamListener::Handlers handlers;
    handlers.standing = [&](StreamListener::Id) { return standing; };
    StreamListener listener(loop_, listenFd_, rules, handlers);

    const int first = connectClient();
    connectClient();
    settle();
    EXPECT_EQ(listener.acceptedConnections(), 1u) << "the second waits while the first is owed its answer";
    clock_.advance(10 * rules.fullRetryMs);
    settle();
    EXPECT_EQ(listener.acceptedConnections(), 1u);

    // Answered, it may give its place: the next look finds it.
    standing = StreamListener::Standing::Talking;
    EXPECT_EQ(acceptedAround(listener, rules.fullRetryMs), (std::pair<std::uint64_t, std::uint64_t>{1, 2}));
    EXPECT_EQ(listener.openConnections(), 1u);
    EXPECT_EQ(drain(first), "");
}

// An owner that takes input at a pace of its own holds it: the loop no
// longer tells it of bytes waiting (a loop that did would spin on them),
// the bytes wait unread and hold the connection's place, and a release
// tells it again.
TEST_F(ListenerTest, HeldInputWaitsUnreadUntilReleased) {
    std::vector<StreamListener::Id> opened;
    int told = 0;
    StreamListener::Handlers handlers;
    handlers.opened = [&](StreamListener::Id id, int) { opened.push_back(id); };
    handlers.readable = [&](StreamListener::Id) { ++told; };
    StreamListener listener(loop_, listenFd_, StreamListener::Rules{}, handlers);
    const int client = connectClient();
    settle();
    ASSERT_EQ(opened.size(), 1u);
    listener.holdInput(opened[0], true);
    ASSERT_EQ(::send(client, "abc", 3, 0), 3);
    settle();
    EXPECT_EQ(told, 0) << "held: not told";
    EXPECT_TRUE(listener.inputWaits(opened[0]));
    listener.holdInput(opened[0], true);  // twice is once
    listener.holdInput(opened[0], false);
    settle();
    EXPECT_GT(told, 0) << "released: told of what waits";
    char b[8];
    EXPECT_EQ(listener.receive(opened[0], b, sizeof b), 3);
    listener.holdInput(opened[0], true);
    listener.close(opened[0]);  // a held connection closes as any other
    EXPECT_EQ(listener.openConnections(), 0u);
}

TEST_F(ListenerTest, AnAcceptThatFailsForLackOfDescriptorsRestsBeforeItIsTriedAgain) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizers check memory through descriptors of their own, which the limit takes away";
#endif
    StreamListener::Rules rules;
    rules.acceptRestMs = 1000;
    StreamListener listener(loop_, listenFd_, rules, {});
    connectClient();

    // No descriptor left for the accepted connection.
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
    const int lowestFree = ::dup(0);
    ASSERT_GE(lowestFree, 0);
    ::close(lowestFree);
    rlimit tight = saved;
    tight.rlim_cur = static_cast<rlim_t>(lowestFree);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &tight), 0);
    settle();
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &saved), 0);
    EXPECT_EQ(listener.acceptedConnections(), 0u);

    // Descriptors are back, but the listener rests for acceptRestMs first.
    settle();
    EXPECT_EQ(listener.acceptedConnections(), 0u);
    EXPECT_EQ(acceptedAround(listener, rules.acceptRestMs), (std::pair<std::uint64_t, std::uint64_t>{0, 1}));
}

}  // namespace
