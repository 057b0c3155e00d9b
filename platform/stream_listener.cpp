/*
 * Serves a listening socket from event-loop callbacks: acceptReady() drains the backlog, and each
 * connection kept gets a map entry with its own watch, which reports input to the owner. While the
 * listener lives, entries leave through release(), which takes back what they counted in unheard_
 * and reserved_ and may start accepting again; close() and evict() build on it. A zero
 * acceptWatch_ means accepting is paused, and restTimer_ or roomTimer_ brings it back. Ids only
 * rise, so map order is arrival order and a stale id finds nothing.
 */
#include "platform/stream_listener.h"

#include <algorithm>
#include <cerrno>
#include <utility>
#include <vector>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace vexil {

namespace {

/// Silent connections are looked at this often (at most).
constexpr TickMs kIdleCheckMs = 1000;

}  // namespace

StreamListener::StreamListener(EventLoop& loop, int listenFd, const Rules& rules, Handlers handlers)
    : loop_(loop), fd_(listenFd), rules_(rules), handlers_(std::move(handlers)) {
    watch();
}

StreamListener::~StreamListener() {
    // Entries are not sent through release(), which could start the accept watch again in a
    // listener that is going away. Each watch ends before its descriptor is closed, so the loop is
    // not left polling a closed number. The closing handler is not called here.
    for (auto& [id, c] : connections_) {
        if (c.watch) loop_.unwatchFd(c.watch);
        ::close(c.fd);
    }
    connections_.clear();
    if (acceptWatch_) loop_.unwatchFd(acceptWatch_);
    if (idleTimer_) loop_.stopTimer(idleTimer_);
    if (restTimer_) loop_.stopTimer(restTimer_);
    if (roomTimer_) loop_.stopTimer(roomTimer_);
    if (fd_ >= 0) ::close(fd_);
}

int StreamListener::descriptor(Id id) const {
    const auto it = connections_.find(id);
    return it == connections_.end() ? -1 : it->second.fd;
}

TickMs StreamListener::openedAt(Id id) const {
    const auto it = connections_.find(id);
    return it == connections_.end() ? 0 : it->second.opened;
}

long StreamListener::receive(Id id, char* buffer, std::size_t length) {
    const auto it = connections_.find(id);
    if (it == connections_.end()) return 0;
    const ssize_t n = ::recv(it->second.fd, buffer, length, MSG_DONTWAIT);
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return -1;
    // End of stream and hard errors both give 0, and the entry stays in the map until the owner
    // closes it.
    if (n <= 0) return 0;
    it->second.lastHeard = loop_.clock().ticks();
    // Only the first bytes lower unheard_; release() tests the same flag, so no connection is
    // subtracted twice.
    if (!std::exchange(it->second.heard, true)) --unheard_;
    return static_cast<long>(n);
}

void StreamListener::holdInput(Id id, bool held) {
    const auto it = connections_.find(id);
    if (it == connections_.end()) return;
    EventLoop::Id& watch = it->second.watch;
    // The watch id doubles as the held flag (0 is held), so repeating a call changes nothing. A
    // new entry starts at 0, which lets acceptReady() set up its first watch by calling this with
    // false.
    if (held && watch) {
        loop_.unwatchFd(std::exchange(watch, 0));
    } else if (!held && !watch) {
        watch = loop_.watchFd(it->second.fd, POLLIN, [this, id](short) {
            if (handlers_.readable) handlers_.readable(id);
        });
    }
}

bool StreamListener::sendNow(Id id, std::string_view bytes) {
    const int fd = descriptor(id);
    if (fd < 0) return false;
    const ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    // A partial send is a failure too: if 6 of 10 bytes are taken the answer is false, yet those 6
    // are already on their way, so the same bytes must not simply be sent again.
    return n == static_cast<ssize_t>(bytes.size());
}

void StreamListener::forEach(const std::function<void(Id)>& f) const {
    // The ids are copied first so that `f` may close connections without upsetting the iteration.
    // An id closed by an earlier call of `f` is still passed on.
    std::vector<Id> ids;
    ids.reserve(connections_.size());
    for (const auto& [id, c] : connections_) ids.push_back(id);
    for (const Id id : ids) f(id);
}

void StreamListener::watch() {
    if (!acceptWatch_) acceptWatch_ = loop_.watchFd(fd_, POLLIN, [this](short) { acceptReady(); });
}

void StreamListener::pause() {
    if (acceptWatch_) loop_.unwatchFd(acceptWatch_);
    acceptWatch_ = 0;
}

void StreamListener::restAccepting() {
    pause();
    // A rest already running is not prolonged.
    if (restTimer_) return;
    restTimer_ = loop_.startTimer(rules_.acceptRestMs, [this] {
        loop_.stopTimer(std::exchange(restTimer_, 0));
        watch();
    });
}

void StreamListener::waitForRoom() {
    pause();
    if (roomTimer_) return;
    roomTimer_ = loop_.startTimer(rules_.fullRetryMs, [this] {
        loop_.stopTimer(std::exchange(roomTimer_, 0));
        // A rest after a failed accept outranks the search for room: its own timer will start the
        // watch.
        if (!restTimer_) watch();
    });
}

bool StreamListener::inputWaits(Id id) const {
    const int fd = descriptor(id);
    if (fd < 0) return false;
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, 0) > 0 && (p.revents & POLLIN);
}

bool StreamListener::reserve(Id id, std::size_t bytes, std::size_t leave) {
    const auto it = connections_.find(id);
    if (it == connections_.end()) return false;
    const std::size_t left = rules_.bufferBudget - reserved_;
    // `left < leave` is tested first so that the subtraction cannot wrap. With a budget of 100, 60
    // reserved and `leave` 20, left is 40: 20 bytes are granted, 21 refused. With a budget of 0,
    // `left` means nothing and is not looked at.
    if (rules_.bufferBudget && (left < leave || bytes > left - leave)) return false;
    it->second.reserved += bytes;
    reserved_ += bytes;
    return true;
}

void StreamListener::acceptReady() {
    while (acceptWatch_) {
        if (connections_.size() >= rules_.connections) {
            // Room is made only for a connection that is there.
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, 0) <= 0) break;
            if (!makeRoom()) {
                // Full, and nobody may give way: the rest waits in the backlog.
                waitForRoom();
                break;
            }
        }
        const int fd = ::accept4(fd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED || errno == EPROTO) continue;
            // EAGAIN only means the backlog is empty, so the watch stays on for the next arrival.
            if (errno != EAGAIN && errno != EWOULDBLOCK) restAccepting();
            break;
        }
        if (handlers_.admit && !handlers_.admit(fd)) {
            ::close(fd);
            continue;
        }
        const Id id = nextId_++;
        Connection c;
        c.fd = fd;
        // Counting silence from the accept lets the idle check also catch a peer that never sends.
        c.opened = c.lastHeard = loop_.clock().ticks();
        // The entry must be in the map before holdInput() looks it up. boundSilence() comes last,
        // so the new connection is counted and the owner has heard of its id before others are
        // closed.
        connections_.emplace(id, c);
        holdInput(id, false);
        ++accepted_;
        ++unheard_;
        if (handlers_.opened) handlers_.opened(id, fd);
        boundSilence();
    }
    updateIdleTimer();
}

StreamListener::Standing StreamListener::standingOf(Id id) const {
    if (handlers_.standing) return handlers_.standing(id);
    const auto it = connections_.find(id);
    return it != connections_.end() && (it->second.heard || inputWaits(id)) ? Standing::Talking : Standing::Silent;
}

bool StreamListener::makeRoom() {
    const bool waits = rules_.whenFull == WhenFull::WaitForRoom;
    Id chosen = 0;
    Standing best = Standing::Held;
    TickMs bestHeard = 0;
    // One pass keeps the best candidate so far; 0 stands for none, as ids start at 1. Under
    // CloseIdlest, take 1 Talking, 2 Silent heard at 500 and 3 Silent heard at 300: 2 replaces 1
    // by standing, then 3 replaces 2 by longer silence.
    for (const auto& [id, c] : connections_) {
        const Standing s = standingOf(id);
        if (s == Standing::Held || (waits && s == Standing::Talking)) continue;
        if (waits && !(handlers_.mayEvict && handlers_.mayEvict(id))) continue;
        // WaitForRoom keeps the order they came; CloseIdlest the silence.
        if (chosen == 0 || s < best || (s == best && !waits && c.lastHeard < bestHeard)) {
            chosen = id;
            best = s;
            bestHeard = c.lastHeard;
        }
    }
    if (chosen == 0) return false;
    evict(chosen);
    return true;
}

void StreamListener::boundSilence() {
    // unheard_ is a cheap first test; it also counts connections whose input waits unread, which
    // the list below leaves out.
    if (rules_.silentConnections == 0 || unheard_ <= rules_.silentConnections) return;
    std::vector<Id> mute;
    for (const auto& [id, c] : connections_)
        if (!c.heard && !inputWaits(id)) mute.push_back(id);
    // With a bound of 3 and four mute connections, only index 0, the oldest, goes (0 + 3 < 4). The
    // newest is last in the list and the bound is at least 1 here, so it stays. Adding to `i`
    // avoids a subtraction that would wrap when the list is shorter than the bound.
    for (std::size_t i = 0; i + rules_.silentConnections < mute.size(); ++i) evict(mute[i]);
}

void StreamListener::evict(Id id) {
    // If the handler closes or releases the connection itself, close() finds no entry and does
    // nothing.
    if (handlers_.closing) handlers_.closing(id);
    close(id);
}

void StreamListener::close(Id id) {
    const int fd = release(id);
    if (fd >= 0) ::close(fd);
}

int StreamListener::release(Id id) {
    const auto it = connections_.find(id);
    if (it == connections_.end()) return -1;
    const int fd = it->second.fd;
    if (it->second.watch) loop_.unwatchFd(it->second.watch);
    if (!it->second.heard) --unheard_;
    reserved_ -= it->second.reserved;
    connections_.erase(it);
    // A place came free: a listener that waited for room takes the backlog
    // again (not while it rests after a failed accept).
    if (!acceptWatch_ && !restTimer_) watch();
    updateIdleTimer();
    return fd;
}

void StreamListener::checkIdle() {
    const TickMs now = loop_.clock().ticks();
    // Collected first, because evict() erases from the map being walked.
    std::vector<Id> silent;
    for (const auto& [id, c] : connections_)
        if (now - c.lastHeard >= rules_.idleMs) silent.push_back(id);
    for (const Id id : silent) evict(id);
}

void StreamListener::updateIdleTimer() {
    if (rules_.idleMs == 0) return;
    if (connections_.empty() && idleTimer_) {
        loop_.stopTimer(idleTimer_);
        idleTimer_ = 0;
    } else if (!connections_.empty() && !idleTimer_) {
        // The timer runs only while there are connections. With idleMs 30000 it looks every 1000
        // ms, so a close can come up to about a second late; with idleMs 400 it looks every 400
        // ms.
        idleTimer_ = loop_.startTimer(std::min(kIdleCheckMs, rules_.idleMs), [this] { checkIdle(); });
    }
}

}  // namespace vexil
