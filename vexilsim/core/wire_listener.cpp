#include "vexilsim/core/wire_listener.h"

#include "platform/number_text.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace vexil::sim {

namespace {

/// A listening socket that accept() cannot serve (no descriptors left)
/// rests this long, so the loop does not spin on it.
constexpr vexil::TickMs kAcceptRestMs = 1000;
/// Idle connections are looked at this often.
constexpr vexil::TickMs kIdleCheckMs = 1000;

std::optional<std::uint16_t> readPort(std::string_view text) { return parseInteger<std::uint16_t>(text); }

std::string errnoText(const char* what, int err) { return std::string(what) + ": " + std::strerror(err); }

}  // namespace

std::optional<ListenAddress> parseListenAddress(std::string_view text, std::string* error) {
    ListenAddress out;
    std::string_view portText = text;
    if (!text.empty() && text.front() == '[') {
        const auto close = text.find(']');
        if (close == std::string_view::npos || close + 1 >= text.size() || text[close + 1] != ':') {
            if (error) *error = "'" + std::string(text) + "' is not [ADDRESS]:PORT";
            return std::nullopt;
        }
        out.host = std::string(text.substr(1, close - 1));
        portText = text.substr(close + 2);
    } else if (const auto colon = text.rfind(':'); colon != std::string_view::npos) {
        if (text.find(':') != colon) {
            if (error) *error = "write an IPv6 address in brackets: [" + std::string(text.substr(0, colon)) + "]:PORT";
            return std::nullopt;
        }
        out.host = std::string(text.substr(0, colon));
        portText = text.substr(colon + 1);
    }
    const auto port = readPort(portText);
    if (!port || out.host.empty()) {
        if (error) *error = "'" + std::string(text) + "' is not [HOST:]PORT with a port 0 to 65535";
        return std::nullopt;
    }
    out.port = *port;
    return out;
}

struct WireListener::Connection {
    int fd = -1;
    vexil::EventLoop::Id watch = 0;
    vexil::TickMs lastHeard = 0;
    bool dead = false;
    std::unique_ptr<WireReceiver> receiver;
};

WireListener::WireListener(vexil::EventLoop& loop, WireSign& sign, const Limits& limits)
    : loop_(loop), sign_(sign), limits_(limits) {}

std::unique_ptr<WireListener> WireListener::open(vexil::EventLoop& loop, WireSign& sign, const ListenAddress& address,
                                                 std::string* error) {
    return open(loop, sign, address, Limits{}, error);
}

std::unique_ptr<WireListener> WireListener::open(vexil::EventLoop& loop, WireSign& sign, const ListenAddress& address,
                                                 const Limits& limits, std::string* error) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
    addrinfo* found = nullptr;
    const std::string port = std::to_string(address.port);
    if (const int rc = ::getaddrinfo(address.host.c_str(), port.c_str(), &hints, &found); rc != 0) {
        if (error) *error = "cannot listen on " + address.host + ": " + ::gai_strerror(rc);
        return nullptr;
    }
    std::unique_ptr<WireListener> listener(new WireListener(loop, sign, limits));
    int lastErr = 0;
    for (addrinfo* a = found; a && listener->fd_ < 0; a = a->ai_next) {
        const int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
        if (fd < 0) {
            lastErr = errno;
            continue;
        }
        const int on = 1;
        ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        if (::bind(fd, a->ai_addr, a->ai_addrlen) != 0 || ::listen(fd, 16) != 0) {
            lastErr = errno;
            ::close(fd);
            continue;
        }
        listener->fd_ = fd;
    }
    ::freeaddrinfo(found);
    if (listener->fd_ < 0) {
        if (error) *error = errnoText(("cannot listen on " + address.host + ":" + port).c_str(), lastErr);
        return nullptr;
    }
    sockaddr_storage bound{};
    socklen_t length = sizeof bound;
    ::getsockname(listener->fd_, reinterpret_cast<sockaddr*>(&bound), &length);
    char host[NI_MAXHOST] = {};
    char service[NI_MAXSERV] = {};
    ::getnameinfo(reinterpret_cast<sockaddr*>(&bound), length, host, sizeof host, service, sizeof service,
                  NI_NUMERICHOST | NI_NUMERICSERV);
    listener->host_ = host;
    listener->port_ = readPort(service).value_or(0);
    WireListener* self = listener.get();
    listener->acceptWatch_ = loop.watchFd(listener->fd_, POLLIN, [self](short) { self->acceptReady(); });
    return listener;
}

WireListener::~WireListener() {
    while (!connections_.empty()) close(connections_.begin()->first);
    if (acceptWatch_) loop_.unwatchFd(acceptWatch_);
    if (idleTimer_) loop_.stopTimer(idleTimer_);
    if (resumeTimer_) loop_.stopTimer(resumeTimer_);
    if (fd_ >= 0) ::close(fd_);
}

std::string WireListener::boundText() const {
    const bool v6 = host_.find(':') != std::string::npos;
    return (v6 ? "[" + host_ + "]" : host_) + ":" + std::to_string(port_);
}

std::size_t WireListener::bufferedBytes() const {
    std::size_t total = 0;
    for (const auto& [id, c] : connections_) total += c->receiver->buffered();
    return total;
}

void WireListener::acceptReady() {
    for (;;) {
        const int fd = ::accept4(fd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED) continue;
            if (errno != EAGAIN && errno != EWOULDBLOCK) resumeAcceptLater();
            break;
        }
        if (connections_.size() >= limits_.connections) evictIdlest();
        const std::uint64_t id = nextId_++;
        auto c = std::make_unique<Connection>();
        c->fd = fd;
        c->lastHeard = loop_.clock().ticks();
        Connection* raw = c.get();
        c->receiver = std::make_unique<WireReceiver>(
            [this, raw](WirePacket&& packet) {
                if (raw->dead) return;
                const std::string answer = sign_.handle(packet);
                if (answer.empty()) return;
                // Answers are a few bytes; a socket that cannot take them
                // belongs to a peer that does not read.
                const ssize_t n = ::send(raw->fd, answer.data(), answer.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
                if (n != static_cast<ssize_t>(answer.size())) raw->dead = true;
            },
            [this, raw] {
                sign_.overflow();
                raw->dead = true;
            },
            limits_.packetCapacity);
        c->watch = loop_.watchFd(fd, POLLIN, [this, id](short) { readReady(id); });
        connections_[id] = std::move(c);
        ++accepted_;
    }
    updateIdleTimer();
}

void WireListener::readReady(std::uint64_t id) {
    const auto it = connections_.find(id);
    if (it == connections_.end()) return;
    Connection& c = *it->second;
    std::vector<char> buffer(limits_.readChunk);
    const ssize_t n = ::recv(c.fd, buffer.data(), buffer.size(), MSG_DONTWAIT);
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return;
    if (n <= 0) {
        close(id);
        return;
    }
    c.lastHeard = loop_.clock().ticks();
    c.receiver->feed(std::string_view(buffer.data(), static_cast<std::size_t>(n)));
    if (c.dead) close(id);
}

void WireListener::close(std::uint64_t id) {
    const auto it = connections_.find(id);
    if (it == connections_.end()) return;
    loop_.unwatchFd(it->second->watch);
    ::close(it->second->fd);
    connections_.erase(it);
    updateIdleTimer();
}

void WireListener::evictIdlest() {
    if (connections_.empty()) return;
    const auto idlest = std::min_element(connections_.begin(), connections_.end(), [](const auto& a, const auto& b) {
        return a.second->lastHeard < b.second->lastHeard;
    });
    close(idlest->first);
}

void WireListener::checkIdle() {
    const vexil::TickMs now = loop_.clock().ticks();
    std::vector<std::uint64_t> silent;
    for (const auto& [id, c] : connections_)
        if (now - c->lastHeard >= limits_.idleMs) silent.push_back(id);
    for (const std::uint64_t id : silent) close(id);
}

void WireListener::updateIdleTimer() {
    if (connections_.empty() && idleTimer_) {
        loop_.stopTimer(idleTimer_);
        idleTimer_ = 0;
    } else if (!connections_.empty() && !idleTimer_) {
        idleTimer_ = loop_.startTimer(std::min(kIdleCheckMs, limits_.idleMs), [this] { checkIdle(); });
    }
}

void WireListener::resumeAcceptLater() {
    if (resumeTimer_) return;
    loop_.unwatchFd(acceptWatch_);
    acceptWatch_ = 0;
    resumeTimer_ = loop_.startTimer(kAcceptRestMs, [this] {
        loop_.stopTimer(resumeTimer_);
        resumeTimer_ = 0;
        acceptWatch_ = loop_.watchFd(fd_, POLLIN, [this](short) { acceptReady(); });
    });
}

}  // namespace vexil::sim
