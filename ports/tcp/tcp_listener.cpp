#include "ports/tcp/tcp_listener.h"

#include <cerrno>
#include <charconv>
#include <cstring>

#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "ports/tcp/host_port.h"

namespace vexil::ports {

namespace {

/// Connections that may wait in the kernel before they are accepted.
constexpr int kBacklog = 16;

std::uint16_t portOf(const char* service) {
    unsigned value = 0;
    const char* end = service + std::strlen(service);
    const auto [ptr, ec] = std::from_chars(service, end, value);
    return ec == std::errc() && ptr == end && value <= 65535 ? static_cast<std::uint16_t>(value) : 0;
}

}  // namespace

std::unique_ptr<TcpListener> TcpListener::open(EventLoop& loop, const std::string& host, std::uint16_t port,
                                               const StreamListener::Rules& rules, StreamListener::Handlers handlers,
                                               std::string* error) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
    addrinfo* found = nullptr;
    const std::string portText = std::to_string(port);
    if (const int rc = ::getaddrinfo(host.c_str(), portText.c_str(), &hints, &found); rc != 0) {
        if (error) *error = "cannot listen on " + host + ": " + ::gai_strerror(rc);
        return nullptr;
    }
    int fd = -1;
    int lastErr = 0;
    for (addrinfo* a = found; a && fd < 0; a = a->ai_next) {
        const int s = ::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
        if (s < 0) {
            lastErr = errno;
            continue;
        }
        const int on = 1;
        ::setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        if (::bind(s, a->ai_addr, a->ai_addrlen) != 0 || ::listen(s, kBacklog) != 0) {
            lastErr = errno;
            ::close(s);
            continue;
        }
        fd = s;
    }
    ::freeaddrinfo(found);
    if (fd < 0) {
        if (error) *error = "cannot listen on " + host + ":" + portText + ": " + std::strerror(lastErr);
        return nullptr;
    }
    sockaddr_storage bound{};
    socklen_t length = sizeof bound;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &length);
    char name[NI_MAXHOST] = {};
    char service[NI_MAXSERV] = {};
    ::getnameinfo(reinterpret_cast<sockaddr*>(&bound), length, name, sizeof name, service, sizeof service,
                  NI_NUMERICHOST | NI_NUMERICSERV);
    std::unique_ptr<TcpListener> listener(new TcpListener());
    listener->host_ = name;
    listener->port_ = portOf(service);
    listener->listener_ = std::make_unique<StreamListener>(loop, fd, rules, std::move(handlers));
    return listener;
}

std::string TcpListener::boundText() const { return hostPortText(host_, port_); }

}  // namespace vexil::ports
