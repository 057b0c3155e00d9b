// A message port served by the Qt event loop: accepted and read through
// socket notifiers, with a bad peer first to show the per-connection watches.
#include <atomic>

#include <QCoreApplication>

#include "platform/qt/qt_event_loop.h"
#include "tests/platform/msgport/port_fixture.h"

namespace {

using namespace msgport_test;

TEST_F(PortTest, QtEventLoopServesPort) {
    int argc = 1;
    char name[] = "msgport_qt_test";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    vexil::QtEventLoop loop;

    // Atomic so that a handler called on a wrong thread can be noticed without a data race.
    std::atomic<int> calls{0};
    std::atomic<bool> onLoopThread{true};
    const auto loopThread = std::this_thread::get_id();
    auto port = vexil::MessagePort::registerClass("Qt.Port", loop, [&](const vexil::PortMessage& m) -> std::int64_t {
        ++calls;
        if (std::this_thread::get_id() != loopThread) onLoopThread = false;
        return m.kind == vexil::MessageKind::Show ? 11 : msgport_peer::digest(m.wParam, m.dwData, m.data);
    });
    ASSERT_TRUE(port);

    // Connected before the loop runs, so this peer is already waiting when the real sender
    // arrives.
    const int bad = connectRaw("Qt.Port");
    ASSERT_GE(bad, 0);
    const std::string wrong = frame("XXXX", 1, 0, 0, 0, {});
    ASSERT_EQ(::send(bad, wrong.data(), wrong.size(), MSG_NOSIGNAL), static_cast<ssize_t>(wrong.size()));

    // The length is given because the text holds a zero byte, at which a plain C string would end
    // after "qt".
    const std::string data("qt\0data", 7);
    std::int64_t copyResult = 0, showResult = 0;
    // The sends wait for replies that this thread's loop must produce, so they need a thread of
    // their own.
    std::thread sender([&] {
        copyResult = vexil::sendCopyData("Qt.Port", 5, 586, data, 20'000);
        showResult = vexil::sendShow("Qt.Port", 20'000);
        loop.post([&] { loop.quit(0); });
    });
    // Two sends may take 20 s each, 40 s together, so the watchdog's 60 s ends only a run that is
    // stuck, with 1 instead of 0.
    const auto watchdog = loop.startTimer(60'000, [&] { loop.quit(1); });
    EXPECT_EQ(loop.run(), 0);
    loop.stopTimer(watchdog);
    sender.join();

    // Read after the join, as the sender's results are plain variables.
    EXPECT_EQ(copyResult, msgport_peer::digest(5, 586, data));
    EXPECT_EQ(showResult, 11);
    // Two calls for two sends: the wrong frame did not reach the handler.
    EXPECT_EQ(calls, 2);
    EXPECT_TRUE(onLoopThread);
    char reply[32];
    // Does not wait for data; max turns recv's -1 into an empty reply, where the cast would make
    // it a huge length.
    EXPECT_EQ(parseReply(std::string(reply, static_cast<std::size_t>(
                                                std::max<ssize_t>(0, ::recv(bad, reply, sizeof reply, MSG_DONTWAIT))))),
              0);
    ::close(bad);
}

}  // namespace
