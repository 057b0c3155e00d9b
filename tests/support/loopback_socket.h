// Plain TCP sockets on 127.0.0.1 (or ::1) for tests and benchmarks. Header only, so
// that a program that includes it needs no library of its own.
//
//   listenLoopback   a listening socket (SOCK_CLOEXEC and `flags`, such as
//                    SOCK_NONBLOCK) on a port the system picks, which is
//                    stored in `port`; on ::1 for `family` AF_INET6; -1
//                    with errno set, and nothing left open, when a step
//                    fails.
//   connectLoopback  a blocking socket connected to 127.0.0.1:`port` (to
//                    [::1]:`port` for `family` AF_INET6); -1 when the
//                    connection failed.
//   sendAll          sends every byte (a gone peer is no signal); false when
//                    a send failed or the peer took nothing more.
#pragma once

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace vexil::test_support {

inline sockaddr_in loopbackAddress(std::uint16_t port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return a;
}

inline int listenLoopback(std::uint16_t& port, int backlog = 4, int flags = 0, int family = AF_INET) {
    const int fd = ::socket(family, SOCK_STREAM | SOCK_CLOEXEC | flags, 0);
    if (fd < 0) return -1;
    sockaddr_storage a{};
    socklen_t len = sizeof(sockaddr_in);
    if (family == AF_INET6) {
        auto& v6 = reinterpret_cast<sockaddr_in6&>(a);
        v6.sin6_family = AF_INET6;
        v6.sin6_addr = in6addr_loopback;
        len = sizeof v6;
    } else {
        reinterpret_cast<sockaddr_in&>(a) = loopbackAddress(0);
    }
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), len) != 0 || ::listen(fd, backlog) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
        const int err = errno;
        ::close(fd);
        errno = err;
        return -1;
    }
    port = ntohs(family == AF_INET6 ? reinterpret_cast<sockaddr_in6&>(a).sin6_port
                                    : reinterpret_cast<sockaddr_in&>(a).sin_port);
    return fd;
}

inline int connectLoopback(std::uint16_t port, int family = AF_INET) {
    const int fd = ::socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    sockaddr_in6 v6{};
    v6.sin6_family = AF_INET6;
    v6.sin6_port = htons(port);
    v6.sin6_addr = in6addr_loopback;
    const sockaddr_in v4 = loopbackAddress(port);
    const bool six = family == AF_INET6;
    if (::connect(fd, six ? reinterpret_cast<const sockaddr*>(&v6) : reinterpret_cast<const sockaddr*>(&v4),
                  six ? sizeof v6 : sizeof v4) == 0)
        return fd;
    ::close(fd);
    return -1;
}

inline bool sendAll(int fd, std::string_view bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace vexil::test_support
