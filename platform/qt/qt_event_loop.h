// The suite's event loop on top of Qt's, for programs with a window: watched
// descriptors are socket notifiers, timers are QTimers, posted calls are
// queued invocations, and a wait is a nested QEventLoop that ends on a
// notifier of the waited descriptors, a deadline timer or wake().
#pragma once

#include <atomic>
#include <map>
#include <memory>
#include <vector>

#include "platform/event_loop.h"

class QEventLoop;
class QObject;
class QSocketNotifier;
class QTimer;

namespace vexil {

class QtEventLoop final : public EventLoop {
public:
    /// Needs a QCoreApplication (or QApplication) that outlives the loop.
    QtEventLoop();
    ~QtEventLoop() override;

    Clock& clock() override { return SystemClock::instance(); }
    void dispatchPending() override;
    WaitStatus waitUntil(TickMs deadline, std::span<WaitFd> fds = {}) override;
    void wake() override;
    Id watchFd(int fd, short events, FdCallback cb) override;
    void unwatchFd(Id id) override;
    Id startTimer(TickMs intervalMs, Callback cb) override;
    void stopTimer(Id id) override;
    void post(Callback cb) override;
    int run() override;
    void quit(int code = 0) override;
    bool quitting() const override { return quitting_; }

private:
    struct Watch;
    struct Timer;
    std::unique_ptr<QObject> context_;  ///< parent of notifiers and timers; target of posted calls
    Id nextId_ = 1;
    std::map<Id, std::unique_ptr<Watch>> watches_;
    std::map<Id, std::unique_ptr<Timer>> timers_;
    std::vector<QEventLoop*> waits_;  ///< running waits, innermost last
    std::atomic<bool> wakeRequested_{false};
    bool quitting_ = false;
};

}  // namespace vexil
