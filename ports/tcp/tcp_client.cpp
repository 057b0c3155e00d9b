#include "ports/tcp/tcp_client.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/sendfile.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include "ports/common/pipe_signal_hold.h"

namespace vexil::ports {

namespace {

constexpr char kEot = 0x04;

timeval toTimeval(TickMs ms) {
    timeval tv{};
    tv.tv_sec = static_cast<time_t>(ms / 1000);
    tv.tv_usec = static_cast<suseconds_t>((ms % 1000) * 1000);
    return tv;
}

/// `host` without the brackets of "[::1]".
std::string unbracketed(const std::string& host) {
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']') return host.substr(1, host.size() - 2);
    return host;
}

/// True while `fd`'s FIN or a byte before it waits for the peer's
/// acknowledgement: the states a lingering close waits out.
bool stillClosing(int fd) {
    tcp_info info{};
    socklen_t length = sizeof info;
    if (::getsockopt(fd, IPPROTO_TCP, TCP_INFO, &info, &length) != 0) return false;
    return info.tcpi_state == TCP_FIN_WAIT1 || info.tcpi_state == TCP_CLOSING || info.tcpi_state == TCP_LAST_ACK;
}

}  // namespace

std::optional<int> TcpClient::literalFamily(const std::string& host) {
    in_addr quad{};
    if (::inet_pton(AF_INET, host.c_str(), &quad) == 1) return AF_INET;
    const std::string bare = unbracketed(host);
    if (bare.find(':') == std::string::npos) return std::nullopt;
    addrinfo hints{};
    hints.ai_family = AF_INET6;
    hints.ai_flags = AI_NUMERICHOST;
    addrinfo* found = nullptr;
    if (::getaddrinfo(bare.c_str(), nullptr, &hints, &found) != 0) return std::nullopt;
    ::freeaddrinfo(found);
    return AF_INET6;
}

TcpClient::TcpClient(std::string host, EventLoop& loop) : host_(std::move(host)), loop_(loop) {}

TcpClient::~TcpClient() {
    if (fd_ >= 0) ::close(fd_);
}

bool TcpClient::create() {
    // An IPv6 literal gets a socket of its family at once; a host name gets
    // an IPv4 one, which connect() replaces should the name resolve to IPv6
    // only.
    return openSocket(literalFamily(host_).value_or(AF_INET));
}

bool TcpClient::openSocket(int family) {
    if (fd_ >= 0) close();
    family_ = family;
    fd_ = ::socket(family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd_ < 0) {
        failure_ = LinkError::system(errno);
        return false;
    }
    bool ok = true;
    const linger lg{1, kLingerSeconds};
    if (::setsockopt(fd_, SOL_SOCKET, SO_LINGER, &lg, sizeof lg) != 0) {
        failure_ = LinkError::system(errno);
        ok = false;
    }
    // The socket is non-blocking and its waits run on the event loop with
    // the same limits; the options stay set as the link's contract.
    const timeval rcv = toTimeval(kReceiveTimeoutMs);
    if (::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &rcv, sizeof rcv) != 0) {
        failure_ = LinkError::system(errno);
        ok = false;
    }
    const timeval snd = toTimeval(kSendTimeoutMs);
    if (::setsockopt(fd_, SOL_SOCKET, SO_SNDTIMEO, &snd, sizeof snd) != 0) {
        failure_ = LinkError::system(errno);
        ok = false;
    }
    // Sign packets are small and each waits for the sign: no Nagle delay
    // (with delayed acknowledgements it costs some 40 ms a packet). Not part
    // of the link's contract, so a failure here is not an error.
    const int one = 1;
    (void)::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    if (ok) failure_ = {};
    return ok;
}

bool TcpClient::close() {
    if (fd_ < 0) {
        failure_ = LinkError::system(ENOTSOCK);
        return false;
    }
    const int fd = std::exchange(fd_, -1);
    // Linux releases the descriptor even when close reports an error, so it
    // is gone either way.
    if (::close(fd) != 0) {
        failure_ = LinkError::system(errno);
        return false;
    }
    return true;
}

bool TcpClient::closeWhenSent() {
    if (fd_ < 0 || loop_.quitting()) return close();
    // Bytes the peer sent that nobody read make close reset the connection
    // at once, without a wait: that stays so.
    int unread = 0;
    if (::ioctl(fd_, FIONREAD, &unread) == 0 && unread > 0) return close();
    // The FIN that close would send, sent now: the linger waits for the
    // peer to acknowledge it and every byte before it.
    if (::shutdown(fd_, SHUT_WR) != 0) return close();
    const TickMs deadline = loop_.clock().ticks() + TickMs{kLingerSeconds} * 1000;
    bool closing = true;
    // The first looks come soon (a peer's delayed acknowledgement takes
    // some 40 ms), later ones further apart.
    TickMs step = kSentLookMs;
    while ((closing = stillClosing(fd_))) {
        const TickMs now = loop_.clock().ticks();
        if (now >= deadline || loop_.quitting()) break;
        loop_.waitUntil(std::min(deadline, now + step));
        step = std::min<TickMs>(step * 2, kSentLookMaxMs);
        // A handler that ran during the wait may have closed the socket.
        if (fd_ < 0) return close();
    }
    if (closing) {
        // The linger time has passed (or the loop quits): the rest goes on
        // in the background, as it does once close's linger has run out.
        const linger background{0, 0};
        (void)::setsockopt(fd_, SOL_SOCKET, SO_LINGER, &background, sizeof background);
    }
    return close();
}

bool TcpClient::abort() {
    if (fd_ < 0) {
        failure_ = LinkError::system(ENOTSOCK);
        return false;
    }
    // Linger on with no time: close drops what is unsent and resets the
    // connection instead of waiting for a peer that takes nothing.
    const linger now{1, 0};
    (void)::setsockopt(fd_, SOL_SOCKET, SO_LINGER, &now, sizeof now);
    return close();
}

bool TcpClient::resolve() {
    address_ = sockaddr_storage{};
    auto& v4 = reinterpret_cast<sockaddr_in&>(address_);
    v4.sin_family = AF_INET;
    v4.sin_port = htons(requestedPort_);

    in_addr quad{};
    if (::inet_pton(AF_INET, host_.c_str(), &quad) == 1) {
        v4.sin_addr = quad;
        failure_ = {};
        return true;
    }
    // An IPv6 literal (with or without its brackets, a zone after '%') is
    // taken as it stands; a host name is looked up, and its first IPv4
    // address wins over IPv6 ones, so that a name that has both connects as
    // it did when only IPv4 was asked for.
    const bool literal6 = literalFamily(host_) == AF_INET6;
    const std::string name = literal6 ? unbracketed(host_) : host_;
    addrinfo hints{};
    hints.ai_family = literal6 ? AF_INET6 : AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = literal6 ? AI_NUMERICHOST : 0;
    addrinfo* found = nullptr;
    const int rc = ::getaddrinfo(name.c_str(), nullptr, &hints, &found);
    const addrinfo* chosen = nullptr;
    for (const addrinfo* a = rc == 0 ? found : nullptr; a != nullptr; a = a->ai_next) {
        if (a->ai_addr == nullptr || (a->ai_family != AF_INET && a->ai_family != AF_INET6)) continue;
        if (chosen == nullptr || (a->ai_family == AF_INET && chosen->ai_family != AF_INET)) chosen = a;
    }
    if (chosen == nullptr) {
        failure_ = rc == EAI_SYSTEM ? LinkError::system(errno) : LinkError::resolver(rc != 0 ? rc : EAI_NONAME);
        // The address stays 0 (IPv4, the requested port).
        if (found != nullptr) ::freeaddrinfo(found);
        return false;
    }
    std::memcpy(&address_, chosen->ai_addr, std::min<std::size_t>(chosen->ai_addrlen, sizeof address_));
    ::freeaddrinfo(found);
    if (address_.ss_family == AF_INET6) reinterpret_cast<sockaddr_in6&>(address_).sin6_port = htons(requestedPort_);
    else v4.sin_port = htons(requestedPort_);
    failure_ = {};
    return true;
}

bool TcpClient::socketForAddress() {
    if (address_.ss_family == family_) return true;
    // The name resolved to the other family: a socket of its own, with the
    // same options.
    if (!openSocket(address_.ss_family) && fd_ < 0) return false;
    return true;
}

socklen_t TcpClient::addressLength() const {
    return address_.ss_family == AF_INET6 ? sizeof(sockaddr_in6) : sizeof(sockaddr_in);
}

std::string TcpClient::peerText() const {
    char name[INET6_ADDRSTRLEN] = {};
    std::uint16_t port = 0;
    std::string text;
    if (address_.ss_family == AF_INET6) {
        const auto& v6 = reinterpret_cast<const sockaddr_in6&>(address_);
        ::inet_ntop(AF_INET6, &v6.sin6_addr, name, sizeof name);
        port = ntohs(v6.sin6_port);
        text = "[" + std::string(name) + "]";
    } else {
        const auto& v4 = reinterpret_cast<const sockaddr_in&>(address_);
        ::inet_ntop(AF_INET, &v4.sin_addr, name, sizeof name);
        port = ntohs(v4.sin_port);
        text = name;
    }
    text += ":" + std::to_string(port);
    // A host name is named beside the address it gave.
    if (!literalFamily(host_)) text += " (" + host_ + ")";
    return text;
}

bool TcpClient::waitSocket(short events, TickMs timeoutMs, const StopCheck& stop) {
    return waitSocketUntil(events, loop_.clock().ticks() + timeoutMs, stop);
}

bool TcpClient::waitSocketUntil(short events, TickMs deadline, const StopCheck& stop) {
    while (true) {
        WaitFd wf{fd_, events, 0};
        const WaitStatus st = loop_.waitUntil(deadline, std::span<WaitFd>(&wf, 1));
        // A handler that ran during the wait may have closed the socket.
        if (fd_ < 0 || wf.fd != fd_) {
            failure_ = LinkError::system(ENOTSOCK);
            return false;
        }
        if (st == WaitStatus::Ready) return true;
        if (loop_.quitting()) {
            failure_ = LinkError::system(EINTR);
            return false;
        }
        if (st == WaitStatus::Timeout || loop_.clock().ticks() >= deadline) {
            failure_ = LinkError::system(ETIMEDOUT);
            return false;
        }
        // Woken: a send that its caller stops ends here; else go on waiting.
        if (stop && stop()) {
            failure_ = {};
            return false;
        }
    }
}

bool TcpClient::connect() {
    if (requestedPort_ != 0) connectedPort_ = requestedPort_;
    if (fd_ < 0) {
        failure_ = LinkError::system(ENOTSOCK);
        return false;
    }
    if (!resolve() || !socketForAddress()) return false;

    if (::connect(fd_, reinterpret_cast<const sockaddr*>(&address_), addressLength()) == 0) {
        failure_ = {};
        return true;
    }
    if (errno != EINPROGRESS) {
        failure_ = LinkError::system(errno);
        return false;
    }
    if (!waitSocket(POLLOUT, kSendTimeoutMs)) return false;
    int soError = 0;
    socklen_t len = sizeof soError;
    if (::getsockopt(fd_, SOL_SOCKET, SO_ERROR, &soError, &len) != 0) soError = errno;
    failure_ = soError != 0 ? LinkError::system(soError) : LinkError{};
    return soError == 0;
}

TcpClient::ConnectProgress TcpClient::startConnect() {
    if (requestedPort_ != 0) connectedPort_ = requestedPort_;
    if (fd_ < 0) {
        failure_ = LinkError::system(ENOTSOCK);
        return ConnectProgress::Failed;
    }
    if (!resolve() || !socketForAddress()) return ConnectProgress::Failed;
    if (::connect(fd_, reinterpret_cast<const sockaddr*>(&address_), addressLength()) == 0) {
        failure_ = LinkError{};
        return ConnectProgress::Connected;
    }
    if (errno == EINPROGRESS) {
        failure_ = LinkError{};
        return ConnectProgress::Connecting;
    }
    failure_ = LinkError::system(errno);
    return ConnectProgress::Failed;
}

TcpClient::ConnectProgress TcpClient::connectProgress() {
    if (fd_ < 0) {
        failure_ = LinkError::system(ENOTSOCK);
        return ConnectProgress::Failed;
    }
    pollfd p{fd_, POLLOUT, 0};
    if (::poll(&p, 1, 0) <= 0) return ConnectProgress::Connecting;
    int soError = 0;
    socklen_t len = sizeof soError;
    if (::getsockopt(fd_, SOL_SOCKET, SO_ERROR, &soError, &len) != 0) soError = errno;
    failure_ = soError != 0 ? LinkError::system(soError) : LinkError{};
    return soError == 0 ? ConnectProgress::Connected : ConnectProgress::Failed;
}

bool TcpClient::peerClosed() const {
    if (fd_ < 0) return true;
    pollfd p{fd_, POLLIN | POLLRDHUP, 0};
    if (::poll(&p, 1, 0) <= 0) return false;
    if (p.revents & (POLLRDHUP | POLLHUP | POLLERR | POLLNVAL)) return true;
    // Readable: either bytes the peer sent, or its end of the stream.
    char c = 0;
    const ssize_t n = ::recv(fd_, &c, 1, MSG_PEEK | MSG_DONTWAIT);
    return n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR);
}

bool TcpClient::sendAll(const char* data, std::size_t length, const StopCheck& stop, TickMs limitMs) {
    const TickMs deadline = limitMs > 0 ? loop_.clock().ticks() + limitMs : 0;
    std::size_t sent = 0;
    while (sent < length) {
        const ssize_t n = ::send(fd_, data + sent, length - sent, MSG_NOSIGNAL);
        if (n > 0) {
            sent += static_cast<std::size_t>(n);
            continue;
        }
        if (n == 0) {
            failure_ = {};
            return false;
        }
        if (errno == EINTR) continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK) {
            failure_ = LinkError::system(errno);
            return false;
        }
        if (!waitForRoom(stop, deadline)) return false;
    }
    failure_ = {};
    return true;
}

bool TcpClient::waitForRoom(const StopCheck& stop, TickMs deadline) {
    return deadline > 0 ? waitSocketUntil(POLLOUT, deadline, stop) : waitSocket(POLLOUT, kSendTimeoutMs, stop);
}

bool TcpClient::sendAllFromFile(const char* data, std::size_t length, FileSource file, const StopCheck& stop) {
    // sendfile has no MSG_NOSIGNAL: a peer that reset gives EPIPE here too.
    const PipeSignalHold pipeSignal;
    std::size_t sent = 0;
    while (sent < length) {
        off_t offset = static_cast<off_t>(file.at) + static_cast<off_t>(sent);
        const ssize_t n = ::sendfile(fd_, file.fd, &offset, length - sent);
        if (n > 0) {
            sent += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (!waitForRoom(stop, 0)) return false;
            continue;
        }
        // The file ends before these bytes now, or it cannot be sent from
        // (a file system without it): the bytes read from it go instead.
        // A failure of the socket itself shows again in that send.
        break;
    }
    return sendAll(data + sent, length - sent, stop, 0);
}

bool TcpClient::sendText(const char* text) {
    if (text == nullptr) return false;
    return sendText(std::string_view(text));
}

bool TcpClient::sendText(std::string_view text) {
    if (const auto nul = text.find('\0'); nul != std::string_view::npos) text = text.substr(0, nul);
    return sendBytes(text);
}

bool TcpClient::sendBytes(std::string_view text, const StopCheck& stop) { return sendCut(text, stop, 0, FileSource{}); }

bool TcpClient::sendFileBytes(std::string_view bytes, int fd, long at, const StopCheck& stop) {
    return sendCut(bytes, stop, 0, FileSource{fd, at});
}

bool TcpClient::sendWithin(std::string_view text, TickMs limitMs) {
    if (const auto nul = text.find('\0'); nul != std::string_view::npos) text = text.substr(0, nul);
    return sendCut(text, {}, limitMs > 0 ? limitMs : 1, FileSource{});
}

bool TcpClient::sendCut(std::string_view text, const StopCheck& stop, TickMs limitMs, FileSource file) {
    if (fd_ < 0) return false;
    if (connectedPort_ != requestedPort_) {
        if (connectedPort_ != 0) {
            close();
            // An option that failed leaves a usable socket; no socket at all
            // keeps the error of socket().
            if (!create() && fd_ < 0) return false;
        }
        // A connection that failed keeps its own error rather than the
        // send's "not connected".
        if (!connect()) return false;
    }
    if (fd_ < 0) return false;
    if (text.empty()) {
        // Nothing to send: the result says whether the link is up.
        sockaddr_in peer{};
        socklen_t plen = sizeof peer;
        if (::getpeername(fd_, reinterpret_cast<sockaddr*>(&peer), &plen) != 0) {
            failure_ = LinkError::system(errno);
            return false;
        }
        failure_ = {};
        return true;
    }
    if (file.fd >= 0 && limitMs == 0) return sendAllFromFile(text.data(), text.size(), file, stop);
    return sendAll(text.data(), text.size(), stop, limitMs);
}

bool TcpClient::receiveReply(std::span<char> buffer) {
    if (buffer.empty() || fd_ < 0) return false;
    const std::size_t room = buffer.size() - 1;
    std::size_t stored = 0;
    buffer[0] = '\0';
    while (true) {
        if (stored == room) {
            // Full without an end mark.
            buffer[stored] = '\0';
            failure_ = {};
            return false;
        }
        char c = 0;
        const ssize_t n = ::recv(fd_, &c, 1, 0);
        if (n == 0) {
            buffer[stored] = '\0';
            failure_ = {};
            return false;
        }
        if (n < 0) {
            if (errno == EINTR) continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK) {
                if (!waitSocket(POLLIN, kReceiveTimeoutMs)) {
                    buffer[stored] = '\0';
                    return false;
                }
                continue;
            }
            failure_ = LinkError::system(errno);
            buffer[stored] = '\0';
            return false;
        }
        if (c == '\0') continue;
        const bool end = c == kEot || (c == '$' && stored > 0 && buffer[stored - 1] == ']');
        buffer[stored++] = c;
        if (end) {
            buffer[stored] = '\0';
            failure_ = {};
            return true;
        }
    }
}

}  // namespace vexil::ports
