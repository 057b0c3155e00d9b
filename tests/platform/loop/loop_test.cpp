// The event loops: virtual time, timers, posted calls, descriptor waits,
// nesting and wake-up, and the signal watch.
#include <chrono>
#include <csignal>
#include <thread>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/poll_loop.h"
#include "platform/signals.h"
#include "platform/virtual_loop.h"

namespace vexil {
namespace {

struct Pipe {
    int r = -1, w = -1;
    // A constructor cannot use ASSERT_EQ, which returns from the function it stands in, so a
    // failure here is recorded and the test goes on.
    Pipe() {
        int fds[2];
        EXPECT_EQ(::pipe(fds), 0);
        r = fds[0];
        w = fds[1];
    }
    ~Pipe() {
        ::close(r);
        ::close(w);
    }
    // A failed ASSERT leaves only put(), not the test that called it.
    void put(char c) const { ASSERT_EQ(::write(w, &c, 1), 1); }
};

TEST(VirtualLoop, LongWaitTakesNoRealTime) {
    VirtualClock clock;
    VirtualLoop loop(clock);
    const TickMs start = clock.ticks();
    const auto real0 = std::chrono::steady_clock::now();
    EXPECT_EQ(loop.waitFor(30'000), WaitStatus::Timeout);
    EXPECT_EQ(clock.ticks() - start, 30'000u);
    // Five seconds leave room for a slow machine and are still far below the thirty that a real
    // wait would take.
    EXPECT_LT(std::chrono::steady_clock::now() - real0, std::chrono::seconds(5));
}

TEST(VirtualLoop, TimersFireAtTheirVirtualTimes) {
    VirtualClock clock;
    VirtualLoop loop(clock);
    const TickMs start = clock.ticks();
    std::vector<TickMs> fast, slow;
    const auto fastId = loop.startTimer(1000, [&] { fast.push_back(clock.ticks() - start); });
    loop.startTimer(2500, [&] { slow.push_back(clock.ticks() - start); });
    loop.waitFor(5000);
    // The tick at 5000 belongs to the wait that ends at 5000: timers due exactly at the deadline
    // still fire.
    EXPECT_EQ(fast, (std::vector<TickMs>{1000, 2000, 3000, 4000, 5000}));
    EXPECT_EQ(slow, (std::vector<TickMs>{2500, 5000}));
    loop.stopTimer(fastId);
    // Virtual time goes from 5000 to 7500, so the slow timer fires a third time while the stopped
    // one stays at five.
    loop.waitFor(2500);
    EXPECT_EQ(fast.size(), 5u);
    EXPECT_EQ(slow.size(), 3u);
}

TEST(VirtualLoop, ReadyDescriptorEndsTheWaitWithoutMovingTime) {
    VirtualClock clock;
    VirtualLoop loop(clock);
    Pipe p;
    // The byte is in the pipe before the wait begins, so no time has to pass for the descriptor to
    // be ready.
    p.put('x');
    WaitFd fd{p.r, POLLIN};
    const TickMs start = clock.ticks();
    EXPECT_EQ(loop.waitFor(10'000, {&fd, 1}), WaitStatus::Ready);
    EXPECT_TRUE(fd.revents & POLLIN);
    EXPECT_EQ(clock.ticks(), start);
}

TEST(VirtualLoop, TimerThatWritesEndsAWaitOnTheDescriptor) {
    // A peer "answers" after 700 virtual ms: the wait sees it then, not at its deadline.
    VirtualClock clock;
    VirtualLoop loop(clock);
    Pipe p;
    const TickMs start = clock.ticks();
    // Timers repeat, but the wait ends at the first tick, so one byte is written. The loop has to
    // look at the descriptor again after running a timer, or the wait would last the full 5000.
    const auto id = loop.startTimer(700, [&] { p.put('a'); });
    WaitFd fd{p.r, POLLIN};
    EXPECT_EQ(loop.waitFor(5000, {&fd, 1}), WaitStatus::Ready);
    EXPECT_EQ(clock.ticks() - start, 700u);
    loop.stopTimer(id);
}

TEST(VirtualLoop, PostedCallsRunInOrderAndTheirOwnPostsLater) {
    VirtualClock clock;
    VirtualLoop loop(clock);
    std::vector<int> order;
    loop.post([&] {
        order.push_back(1);
        loop.post([&] { order.push_back(3); });
    });
    loop.post([&] { order.push_back(2); });
    // One round runs the calls that were queued when it began. Call 3 is posted during that round
    // and has to wait for the next, so a call that keeps posting itself cannot hold up the loop.
    loop.dispatchPending();
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    loop.dispatchPending();
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
}

TEST(VirtualLoop, TimerIsNotEnteredAgainFromItsOwnNestedWait) {
    // A handler of timer 1 that waits (a pause inside a tick) must not see
    // its own timer fire again inside that wait; other timers go on.
    VirtualClock clock;
    VirtualLoop loop(clock);
    int depth = 0, maxDepth = 0, ticks = 0, other = 0;
    // Declared before the timer starts because the handler captures it by reference to stop its
    // own timer.
    EventLoop::Id id = 0;
    id = loop.startTimer(100, [&] {
        ++ticks;
        ++depth;
        maxDepth = std::max(maxDepth, depth);
        // The first tick comes at 100 and waits until 1100. In that time the other timer fires at
        // 250, 500, 750 and 1000, while this one must stay silent although it falls due again.
        if (ticks == 1) loop.waitFor(1000);
        --depth;
        if (ticks == 3) loop.stopTimer(id);
    });
    loop.startTimer(250, [&] { ++other; });
    loop.waitFor(2000);
    EXPECT_EQ(maxDepth, 1);
    EXPECT_EQ(ticks, 3);
    EXPECT_GE(other, 4);
}

TEST(VirtualLoop, QuitEndsRunAndWaits) {
    VirtualClock clock;
    VirtualLoop loop(clock);
    // Both start with the value that is not expected, so the test fails if the handler never gets
    // that far.
    WaitStatus inner = WaitStatus::Ready;
    bool delayed = true;
    loop.startTimer(10, [&] {
        // Posted rather than called, so that the quit happens inside the nested wait below and has
        // to end it from there.
        loop.post([&] { loop.quit(7); });
        inner = loop.waitFor(60'000);
        delayed = loop.delay(10);
    });
    EXPECT_EQ(loop.run(), 7);
    EXPECT_EQ(inner, WaitStatus::Woken);
    EXPECT_FALSE(delayed) << "a loop that is quitting does not delay";
}

TEST(VirtualLoop, DelayIgnoresWakeAndRunsTimers) {
    VirtualClock clock;
    VirtualLoop loop(clock);
    int n = 0;
    loop.startTimer(100, [&] {
        ++n;
        // A wake would end waitFor() early with Woken; delay() has to go on until its full time is
        // over.
        loop.wake();
    });
    const TickMs start = clock.ticks();
    EXPECT_TRUE(loop.delay(1000));
    EXPECT_EQ(clock.ticks() - start, 1000u);
    // Ticks at 100, 200 and so on up to 1000, the last one exactly at the end of the delay.
    EXPECT_EQ(n, 10);
}

TEST(PollLoop, WatchedDescriptorCallsItsHandler) {
    PollLoop loop;
    Pipe p;
    std::string got;
    const auto id = loop.watchFd(p.r, POLLIN, [&](short) {
        char c;
        // Reads one byte per call, so bytes left in the pipe must lead to further calls. Only the
        // loop's thread touches `got`, which therefore needs no lock.
        if (::read(p.r, &c, 1) == 1) got += c;
        if (got.size() == 3) loop.quit(0);
    });
    std::thread writer([&] {
        for (char c : std::string("abc")) {
            p.put(c);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
    EXPECT_EQ(loop.run(), 0);
    writer.join();
    loop.unwatchFd(id);
    EXPECT_EQ(got, "abc");
}

TEST(PollLoop, WakeFromAnotherThreadEndsTheWait) {
    PollLoop loop;
    std::thread t([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        loop.wake();
    });
    // Woken rather than Timeout shows that the other thread ended the wait and not the deadline.
    EXPECT_EQ(loop.waitFor(60'000), WaitStatus::Woken);
    t.join();
}

TEST(PollLoop, PostFromAnotherThreadRunsOnTheLoop) {
    PollLoop loop;
    const auto self = std::this_thread::get_id();
    // A default thread id belongs to no thread, so it cannot equal `self` if the posted call never
    // ran.
    std::thread::id ranOn;
    std::thread t([&] {
        loop.post([&] {
            ranOn = std::this_thread::get_id();
            loop.quit(3);
        });
    });
    // The post may come before or after run() starts; either way the call must run, or nothing
    // ends the loop.
    EXPECT_EQ(loop.run(), 3);
    t.join();
    EXPECT_EQ(ranOn, self);
}

TEST(PollLoop, DeadlineIsKept) {
    PollLoop loop;
    const TickMs start = loop.clock().ticks();
    EXPECT_EQ(loop.waitFor(30), WaitStatus::Timeout);
    // Only the lower bound is checked, as a busy machine may return late.
    EXPECT_GE(loop.clock().ticks() - start, 30u);
}

TEST(SignalWatch, TermArrivesOnTheLoop) {
    PollLoop loop;
    int got = 0;
    auto watch = SignalWatch::install(loop, {SIGTERM, SIGINT}, [&](int s) {
        got = s;
        loop.quit(0);
    });
    // This has to stop the test: without a handler in place, the SIGTERM sent next would end the
    // whole test program.
    ASSERT_TRUE(watch);
    ::kill(::getpid(), SIGTERM);
    // The signal was sent before the loop started, so the watch has to keep it until the loop
    // runs.
    loop.run();
    EXPECT_EQ(got, SIGTERM);
}

}  // namespace
}  // namespace vexil
