// The Qt-backed loop keeps the same contract as PollLoop.
#include <chrono>
#include <thread>

#include <poll.h>
#include <unistd.h>

#include <QCoreApplication>
#include <gtest/gtest.h>

#include "platform/qt/qt_event_loop.h"

namespace vexil {
namespace {

// Qt allows one application object per process and needs it to deliver events, so the tests of
// this suite share it.
class QtLoopTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // QCoreApplication keeps a reference to argc and uses argv later, so both must live as
        // long as it does; locals would be gone after this function.
        static int argc = 1;
        static char name[] = "qt_loop_test";
        static char* argv[] = {name, nullptr};
        if (!QCoreApplication::instance()) app_ = new QCoreApplication(argc, argv);
    }
    static QCoreApplication* app_;
};
QCoreApplication* QtLoopTest::app_ = nullptr;

TEST_F(QtLoopTest, WaitEndsOnDescriptorDeadlineAndWake) {
    QtEventLoop loop;
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);

    WaitFd fd{fds[0], POLLIN};
    const TickMs t0 = loop.clock().ticks();
    // Nothing has been written to the pipe yet, so only the deadline can end this wait.
    EXPECT_EQ(loop.waitFor(40, {&fd, 1}), WaitStatus::Timeout);
    EXPECT_GE(loop.clock().ticks() - t0, 40u);

    std::thread writer([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        char c = 'x';
        ASSERT_EQ(::write(fds[1], &c, 1), 1);
    });
    // The minute is far beyond the writer's 20 ms, so Ready has to come from the byte.
    EXPECT_EQ(loop.waitFor(60'000, {&fd, 1}), WaitStatus::Ready);
    EXPECT_TRUE(fd.revents & POLLIN);
    writer.join();

    std::thread waker([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        loop.wake();
    });
    // Waits without the descriptor: its byte is still unread and would end the wait at once as
    // Ready.
    EXPECT_EQ(loop.waitFor(60'000), WaitStatus::Woken);
    waker.join();
    ::close(fds[0]);
    ::close(fds[1]);
}

TEST_F(QtLoopTest, TimersPostsAndWatchesRunInsideWaitsAndRun) {
    QtEventLoop loop;
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    int ticks = 0, reads = 0, depth = 0, maxDepth = 0;
    // The callback takes the byte out; left in the pipe, it would keep the descriptor readable and
    // the watch firing.
    const auto watch = loop.watchFd(fds[0], POLLIN, [&](short) {
        char c;
        if (::read(fds[0], &c, 1) == 1) ++reads;
    });
    const auto timer = loop.startTimer(10, [&] {
        ++ticks;
        ++depth;
        maxDepth = std::max(maxDepth, depth);
        if (ticks == 1) loop.delay(50);  // a nested wait: this timer is not re-entered
        --depth;
    });
    loop.post([&] {
        char c = 'y';
        ASSERT_EQ(::write(fds[1], &c, 1), 1);
    });
    loop.delay(200);
    // About 150 of the 200 ms remain after the nested delay, room for some fifteen ticks, so three
    // allow for a slow machine.
    EXPECT_GE(ticks, 3);
    EXPECT_EQ(maxDepth, 1);
    EXPECT_EQ(reads, 1);
    loop.stopTimer(timer);
    loop.unwatchFd(watch);

    // Queued before run starts, so quit is called from inside it and its code becomes run's
    // result.
    loop.post([&] { loop.quit(5); });
    EXPECT_EQ(loop.run(), 5);
    ::close(fds[0]);
    ::close(fds[1]);
}

}  // namespace
}  // namespace vexil
