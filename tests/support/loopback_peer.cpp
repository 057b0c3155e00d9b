/*
 * Runs a small TCP server on one thread: each round of serve() polls the listening socket and the
 * open connections, accepts at most one newcomer and reads what has arrived. Bytes gather in a map
 * that belongs to that thread and move to ended_ when a connection ends. mutex_ guards accepted_
 * and ended_, and changed_ wakes a waiting test after either one changes.
 */
#include "tests/support/loopback_peer.h"

#include <cerrno>
#include <map>
#include <stdexcept>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "tests/support/loopback_socket.h"

namespace vexil::test_support {

namespace {

int listenOn(int backlog, std::uint16_t& port, int family = AF_INET) {
    const int fd = listenLoopback(port, backlog, 0, family);
    if (fd < 0) throw std::runtime_error("bind/listen");
    return fd;
}

}  // namespace

LoopbackPeer::LoopbackPeer(Mode mode, std::string reply, int backlog, int family)
    : mode_(mode), reply_(std::move(reply)) {
    // The socket listens before the thread starts, so port() is valid and clients can connect as
    // soon as the constructor returns.
    listenFd_ = listenOn(backlog, port_, family);
    thread_ = std::jthread([this](std::stop_token stop) { serve(stop); });
}

LoopbackPeer::~LoopbackPeer() {
    // poll waits at most 20 ms, so an idle thread soon sees the request; it must be joined before
    // listenFd_ is closed, since it still polls that descriptor.
    thread_.request_stop();
    if (thread_.joinable()) thread_.join();
    ::close(listenFd_);
}

std::size_t LoopbackPeer::accepted() const {
    std::lock_guard lock(mutex_);
    return accepted_;
}

std::size_t LoopbackPeer::waitAccepted(std::size_t count, std::chrono::milliseconds timeout) const {
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, timeout, [&] { return accepted_ >= count; });
    return accepted_;
}

std::vector<std::string> LoopbackPeer::waitEnded(std::size_t count, std::chrono::milliseconds timeout) const {
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, timeout, [&] { return ended_.size() >= count; });
    return ended_;
}

void LoopbackPeer::serve(std::stop_token stop) {
    std::map<int, std::string> open;  // descriptor -> bytes so far
    auto finish = [&](int fd) {
        ::close(fd);
        std::lock_guard lock(mutex_);
        ended_.push_back(std::move(open[fd]));
        open.erase(fd);
        changed_.notify_all();
    };
    while (!stop.stop_requested()) {
        std::vector<pollfd> pfds{{listenFd_, POLLIN, 0}};
        for (const auto& [fd, data] : open) pfds.push_back({fd, POLLIN, 0});
        if (::poll(pfds.data(), pfds.size(), 20) <= 0) continue;
        if (pfds[0].revents & POLLIN) {
            const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd >= 0) {
                {
                    std::lock_guard lock(mutex_);
                    ++accepted_;
                }
                changed_.notify_all();
                open[fd];
                // Nothing has been read yet, so this connection's entry in ended_ is an empty
                // string.
                if (mode_ == Mode::CloseAtOnce) finish(fd);
                else if (mode_ == Mode::Reply) sendAll(fd, reply_);
            }
        }
        // pfds is a snapshot from before the accept: a new connection waits for the next round,
        // and finish() can erase from open without disturbing this loop.
        for (std::size_t i = 1; i < pfds.size(); ++i) {
            if (pfds[i].revents == 0) continue;
            char buf[65536];
            const ssize_t n = ::recv(pfds[i].fd, buf, sizeof buf, 0);
            if (n > 0) open[pfds[i].fd].append(buf, static_cast<std::size_t>(n));
            else if (n == 0 || (errno != EAGAIN && errno != EINTR)) finish(pfds[i].fd);
        }
    }
    // Connections still open at the stop are closed without an entry in ended_.
    for (auto& [fd, data] : open) ::close(fd);
}

std::uint16_t unusedPort() {
    std::uint16_t port = 0;
    const int fd = listenOn(1, port);
    ::close(fd);
    return port;
}

}  // namespace vexil::test_support
