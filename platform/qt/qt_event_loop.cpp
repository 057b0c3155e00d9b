/*
 * Runs the waits, watches, timers and posted calls of the event loop on Qt's own dispatch. A
 * socket notifier serves only as a hint: poll(2) is asked again before a handler runs or a wait
 * reports Ready. Watches and timers are looked up by id at each signal, so a handler may remove
 * its own entry. Waits can nest, and waits_ lists the running ones so that wake() can end the
 * innermost and quit() all of them.
 */
#include "platform/qt/qt_event_loop.h"

#include <algorithm>
#include <limits>

#include <poll.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QObject>
#include <QSocketNotifier>
#include <QTimer>

namespace vexil {

namespace {

// The exact poll(2) events of a descriptor that a notifier reported.
short readyEvents(int fd, short events) {
    // The zero timeout makes this a look, not a wait. The result may hold POLLERR or POLLHUP
    // unasked, and is 0 when poll fails.
    pollfd p{fd, events, 0};
    return ::poll(&p, 1, 0) > 0 ? p.revents : 0;
}

std::vector<std::unique_ptr<QSocketNotifier>> makeNotifiers(int fd, short events, QObject* parent) {
    std::vector<std::unique_ptr<QSocketNotifier>> out;
    if (events & (POLLIN | POLLPRI))
        out.push_back(std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read, parent));
    if (events & POLLOUT) out.push_back(std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Write, parent));
    // Errors and hang-ups surface on the read or exception notifier.
    out.push_back(std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Exception, parent));
    return out;
}

}  // namespace

struct QtEventLoop::Watch {
    int fd;
    short events;
    std::shared_ptr<FdCallback> cb;
    std::vector<std::unique_ptr<QSocketNotifier>> notifiers;
};

struct QtEventLoop::Timer {
    std::unique_ptr<QTimer> timer;
    std::shared_ptr<Callback> cb;
    bool running = false;
};

QtEventLoop::QtEventLoop() : context_(std::make_unique<QObject>()) {}

QtEventLoop::~QtEventLoop() {
    watches_.clear();
    timers_.clear();
}

void QtEventLoop::dispatchPending() {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

WaitStatus QtEventLoop::waitUntil(TickMs deadline, std::span<WaitFd> fds) {
    for (auto& f : fds) f.revents = 0;
    if (quitting_) return WaitStatus::Woken;
    // Takes up a wake() that came before this wait, which could otherwise sleep through it.
    if (wakeRequested_.exchange(false)) return WaitStatus::Woken;

    // Something may be ready already; look before sleeping.
    bool ready = false;
    for (auto& f : fds) {
        f.revents = readyEvents(f.fd, f.events);
        ready = ready || f.revents;
    }
    if (ready) {
        // Timers and posted calls get their turn here too; a caller whose descriptor is ready
        // every time would otherwise starve them.
        dispatchPending();
        return WaitStatus::Ready;
    }

    QEventLoop loop;
    WaitStatus status = WaitStatus::Timeout;
    std::vector<std::unique_ptr<QSocketNotifier>> notifiers;
    for (auto& f : fds) {
        for (auto& n : makeNotifiers(f.fd, f.events, nullptr)) {
            QObject::connect(n.get(), &QSocketNotifier::activated, &loop, [&loop, &f, &status] {
                f.revents = readyEvents(f.fd, f.events);
                if (f.revents) {
                    status = WaitStatus::Ready;
                    loop.quit();
                }
            });
            notifiers.push_back(std::move(n));
        }
    }
    QTimer deadlineTimer;
    deadlineTimer.setSingleShot(true);
    deadlineTimer.setTimerType(Qt::PreciseTimer);
    if (deadline != std::numeric_limits<TickMs>::max()) {
        const TickMs now = clock().ticks();
        const TickMs left = deadline > now ? deadline - now : 0;
        // A deadline of 1500 at tick 1200 gives 300 ms; one already past gives 0, which ends the
        // wait as soon as the loop runs. The cap keeps long spans within QTimer's int.
        deadlineTimer.setInterval(static_cast<int>(std::min<TickMs>(left, std::numeric_limits<int>::max())));
        QObject::connect(&deadlineTimer, &QTimer::timeout, &loop, [&loop, &status] {
            status = WaitStatus::Timeout;
            loop.quit();
        });
        deadlineTimer.start();
    }

    waits_.push_back(&loop);
    status = WaitStatus::Timeout;
    // Woken is set by wake() and quit() through wakeRequested_/quitting_.
    loop.exec();
    waits_.pop_back();
    // A wake() that arrives along with a ready descriptor stays flagged and ends the next wait at
    // once.
    if (status == WaitStatus::Ready) return status;
    if (quitting_ || wakeRequested_.exchange(false)) return WaitStatus::Woken;
    // The loop ended with time left, no ready descriptor and no flag, as when the queued call of
    // an earlier wake() arrives after its flag was taken: not a timeout.
    if (clock().ticks() < deadline && status == WaitStatus::Timeout && deadline != std::numeric_limits<TickMs>::max())
        return WaitStatus::Woken;
    return status;
}

void QtEventLoop::wake() {
    // Set before the call is queued, so the wait that the call ends finds the flag. The queued
    // call runs in the thread of context_, which keeps this read of waits_ there whatever thread
    // wakes the loop.
    wakeRequested_ = true;
    QMetaObject::invokeMethod(
        context_.get(),
        [this] {
            if (!waits_.empty()) waits_.back()->quit();
        },
        Qt::QueuedConnection);
}

EventLoop::Id QtEventLoop::watchFd(int fd, short events, FdCallback cb) {
    const Id id = nextId_++;
    auto w = std::make_unique<Watch>();
    w->fd = fd;
    w->events = events;
    w->cb = std::make_shared<FdCallback>(std::move(cb));
    w->notifiers = makeNotifiers(fd, events, nullptr);
    for (auto& n : w->notifiers) {
        QObject::connect(n.get(), &QSocketNotifier::activated, context_.get(), [this, id] {
            auto it = watches_.find(id);
            if (it == watches_.end() || quitting_) return;
            const short revents = readyEvents(it->second->fd, it->second->events);
            // An earlier handler may have drained the descriptor since the notifier fired.
            if (!revents) return;
            // This shared pointer keeps the callback alive if it unwatches its own id while
            // running.
            auto handler = it->second->cb;
            (*handler)(revents);
        });
    }
    watches_[id] = std::move(w);
    return id;
}

void QtEventLoop::unwatchFd(Id id) {
    auto it = watches_.find(id);
    if (it == watches_.end()) return;
    // A notifier may be the sender of the signal being handled; delete later.
    for (auto& n : it->second->notifiers) {
        // Disabled, the notifier stays silent until Qt deletes it; release() keeps the erase below
        // from deleting it now.
        n->setEnabled(false);
        n.release()->deleteLater();
    }
    watches_.erase(it);
}

EventLoop::Id QtEventLoop::startTimer(TickMs intervalMs, Callback cb) {
    const Id id = nextId_++;
    auto t = std::make_unique<Timer>();
    t->timer = std::make_unique<QTimer>();
    t->timer->setTimerType(Qt::PreciseTimer);
    // An interval of 0 becomes 1 ms, since a QTimer at 0 fires on every pass and would keep the
    // loop busy.
    t->timer->setInterval(static_cast<int>(std::clamp<TickMs>(intervalMs, 1, std::numeric_limits<int>::max())));
    t->cb = std::make_shared<Callback>(std::move(cb));
    QObject::connect(t->timer.get(), &QTimer::timeout, context_.get(), [this, id] {
        auto it = timers_.find(id);
        // A timer whose handler is still running (in a nested wait) is not
        // entered again, as with PollLoop.
        if (it == timers_.end() || it->second->running || quitting_) return;
        auto handler = it->second->cb;
        it->second->running = true;
        (*handler)();
        // Looked up again because the handler may have stopped this timer, which leaves the old
        // iterator dangling.
        it = timers_.find(id);
        if (it != timers_.end() && it->second->cb == handler) it->second->running = false;
    });
    t->timer->start();
    timers_[id] = std::move(t);
    return id;
}

void QtEventLoop::stopTimer(Id id) {
    auto it = timers_.find(id);
    if (it == timers_.end()) return;
    it->second->timer->stop();
    // The timer may be the sender of the timeout being handled, so its deletion waits as well.
    it->second->timer.release()->deleteLater();
    timers_.erase(it);
}

void QtEventLoop::post(Callback cb) {
    QMetaObject::invokeMethod(
        context_.get(),
        [this, cb = std::move(cb)] {
            // Tested when the call's turn comes, not when it was posted: calls that come up
            // between quit() and the end of run() are dropped.
            if (!quitting_) cb();
        },
        Qt::QueuedConnection);
}

int QtEventLoop::run() {
    const int code = QCoreApplication::exec();
    // Cleared so that the loop can run again; while it is set, waits return at once and handlers
    // are skipped.
    quitting_ = false;
    return code;
}

void QtEventLoop::quit(int code) {
    // Set before the waits are ended, so that one without a ready descriptor returns Woken instead
    // of Timeout.
    quitting_ = true;
    for (QEventLoop* l : waits_) l->quit();
    QCoreApplication::exit(code);
}

}  // namespace vexil
