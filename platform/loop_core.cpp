/*
 * Runs posted calls, due timers and watched descriptors in rounds, and sleeps between rounds
 * through the virtual sleep. waitUntil drives it: each round runs posted calls, then due timers,
 * then polls, and run is that same wait repeated until quit. A handler may start a nested wait or
 * add and remove timers and watches, so entries are looked up again by id and callbacks are held
 * by shared_ptr while they run. The maps and the quit state have no lock and belong to the loop's
 * thread; other threads come in through post and wake.
 */
#include "platform/loop_core.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <system_error>

#include <sys/eventfd.h>
#include <unistd.h>

namespace vexil {

bool EventLoop::delay(TickMs ms) {
    const TickMs deadline = clock().ticks() + ms;
    while (!quitting()) {
        if (waitUntil(deadline) == WaitStatus::Timeout) return true;
        // A wake does not end the delay. With delay(50) at tick 1000, a wake at 1020 leads to
        // another wait for the 30 ticks left, as the deadline stays 1050.
        if (clock().ticks() >= deadline) return true;
    }
    return false;
}

namespace detail {

LoopCore::LoopCore() {
    wakeFd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wakeFd_ < 0) throw std::system_error(errno, std::generic_category(), "eventfd");
}

LoopCore::~LoopCore() {
    if (wakeFd_ >= 0) ::close(wakeFd_);
}

void LoopCore::drainWake() {
    std::uint64_t value = 0;
    // A read takes the whole eventfd counter and resets it, so the next one fails with EAGAIN and
    // ends the loop. This relies on EFD_NONBLOCK.
    while (::read(wakeFd_, &value, sizeof value) > 0) {}
}

void LoopCore::wake() {
    // The flag is set before the write, so a loop roused by the descriptor finds it. With no wait
    // running it stays set, and the next wait returns Woken at once.
    wakeRequested_ = true;
    const std::uint64_t one = 1;
    [[maybe_unused]] auto n = ::write(wakeFd_, &one, sizeof one);
}

void LoopCore::post(Callback cb) {
    {
        std::lock_guard lock(postedMutex_);
        posted_.push_back(std::move(cb));
    }
    // Ends the sleep without setting wakeRequested_: the wait runs the call and then goes on.
    const std::uint64_t one = 1;
    [[maybe_unused]] auto n = ::write(wakeFd_, &one, sizeof one);
}

EventLoop::Id LoopCore::watchFd(int fd, short events, FdCallback cb) {
    const Id id = nextId_++;
    watches_[id] = Watch{fd, events, std::make_shared<FdCallback>(std::move(cb))};
    return id;
}

void LoopCore::unwatchFd(Id id) { watches_.erase(id); }

EventLoop::Id LoopCore::startTimer(TickMs intervalMs, Callback cb) {
    const Id id = nextId_++;
    // An interval of 0 would be due again at once and keep waits from sleeping.
    const TickMs interval = std::max<TickMs>(intervalMs, 1);
    timers_[id] = Timer{interval, clock().ticks() + interval, std::make_shared<Callback>(std::move(cb))};
    return id;
}

void LoopCore::stopTimer(Id id) { timers_.erase(id); }

TickMs LoopCore::nextTimerDue() const {
    TickMs next = std::numeric_limits<TickMs>::max();
    // A running timer cannot fire again until its handler returns. Counting it would make a nested
    // wait in that handler spin once it came due.
    for (const auto& [id, t] : timers_)
        if (!t.running) next = std::min(next, t.due);
    return next;
}

bool LoopCore::runPosted() {
    // Only what was posted before this call runs now; what its handlers post
    // waits for the next round, as a message queue would have it.
    std::deque<Callback> batch;
    {
        std::lock_guard lock(postedMutex_);
        batch.swap(posted_);
    }
    for (auto& cb : batch) {
        if (quitting_) break;
        cb();
    }
    if (quitting_ && !batch.empty()) {
        // Keep nothing queued once quitting; handlers are not run after quit.
        std::lock_guard lock(postedMutex_);
        posted_.clear();
    }
    return !batch.empty();
}

bool LoopCore::runDueTimers() {
    bool ran = false;
    const TickMs now = clock().ticks();
    std::vector<Id> due;
    for (const auto& [id, t] : timers_)
        if (!t.running && t.due <= now) due.push_back(id);
    for (Id id : due) {
        auto it = timers_.find(id);
        if (it == timers_.end() || it->second.running || quitting_) continue;
        // A timer that came due several times while the loop was busy fires
        // once, as a window timer does; the next tick is one interval on.
        it->second.due = now + it->second.interval;
        // Due at 1000 with interval 100 and reached at 1350, the timer is now set for 1450. The
        // mark keeps a nested wait from entering the same handler again.
        it->second.running = true;
        auto cb = it->second.cb;
        (*cb)();
        ran = true;
        // The handler may have stopped its own timer, so the old iterator cannot be used.
        it = timers_.find(id);
        if (it != timers_.end() && it->second.cb == cb) it->second.running = false;
    }
    return ran;
}

bool LoopCore::pollWatched(TickMs until, std::span<WaitFd> fds, bool& waitReady) {
    std::vector<pollfd> pfds;
    std::vector<Id> ids;
    pfds.reserve(1 + watches_.size() + fds.size());
    pfds.push_back(pollfd{wakeFd_, POLLIN, 0});
    for (const auto& [id, w] : watches_) {
        pfds.push_back(pollfd{w.fd, w.events, 0});
        ids.push_back(id);
    }
    // Slot 0 is the wake descriptor, then come the watches, then the caller's descriptors: with
    // two watches, waitBase is 3.
    const std::size_t waitBase = pfds.size();
    for (const auto& f : fds) pfds.push_back(pollfd{f.fd, f.events, 0});

    const int n = sleep(pfds, until);
    waitReady = false;
    if (n <= 0) return false;
    if (pfds[0].revents) drainWake();
    for (std::size_t i = 0; i < fds.size(); ++i) {
        fds[i].revents = pfds[waitBase + i].revents;
        if (fds[i].revents) waitReady = true;
    }
    bool ran = false;
    for (std::size_t i = 0; i < ids.size(); ++i) {
        if (!pfds[i + 1].revents || quitting_) continue;
        auto it = watches_.find(ids[i]);
        // An earlier handler in this round may have removed this watch.
        if (it == watches_.end()) continue;
        auto cb = it->second.cb;
        (*cb)(pfds[i + 1].revents);
        ran = true;
    }
    return ran;
}

void LoopCore::dispatchPending() {
    bool waitReady = false;
    runPosted();
    runDueTimers();
    pollWatched(0, {}, waitReady);
}

WaitStatus LoopCore::waitUntil(TickMs deadline, std::span<WaitFd> fds) {
    for (auto& f : fds) f.revents = 0;
    while (true) {
        if (quitting_) return WaitStatus::Woken;
        // The exchange consumes the request, so one wake ends one wait, the innermost.
        if (wakeRequested_.exchange(false)) return WaitStatus::Woken;
        // What is due at the deadline itself still runs before the wait ends.
        runPosted();
        runDueTimers();
        if (quitting_) return WaitStatus::Woken;
        if (wakeRequested_.exchange(false)) return WaitStatus::Woken;

        const TickMs now = clock().ticks();
        bool hasPosted;
        {
            std::lock_guard lock(postedMutex_);
            hasPosted = !posted_.empty();
        }
        const bool expired = now >= deadline;
        // With deadline 500, a timer due at 300 and now 200, the sleep ends at 300 and a later
        // round sleeps on to 500. An expired wait still polls once without sleeping, so a ready
        // descriptor wins over Timeout.
        const TickMs until = (hasPosted || expired) ? now : std::min(deadline, nextTimerDue());
        bool waitReady = false;
        pollWatched(std::max(until, now), fds, waitReady);
        if (waitReady) return WaitStatus::Ready;
        if (expired) return WaitStatus::Timeout;
    }
}

int LoopCore::run() {
    while (!quitting_) waitUntil(std::numeric_limits<TickMs>::max());
    const int code = exitCode_;
    // Cleared only here, so nested waits all unwind first and the loop can be run again.
    quitting_ = false;
    return code;
}

void LoopCore::quit(int code) {
    exitCode_ = code;
    quitting_ = true;
    wake();
}

}  // namespace detail
}  // namespace vexil
