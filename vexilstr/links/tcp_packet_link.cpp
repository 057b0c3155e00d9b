#include "vexilstr/links/tcp_packet_link.h"

#include <cerrno>

#include <poll.h>
#include <sys/socket.h>

namespace vexil::str {

TcpPacketLink::TcpPacketLink(std::string address, std::uint16_t port, EventLoop& loop)
    : address_(std::move(address)), port_(port), loop_(loop) {}

TcpPacketLink::~TcpPacketLink() { Close(); }

bool TcpPacketLink::Open() {
    if (IsOpen()) return true;
    auto client = std::make_unique<ports::TcpClient>(address_, loop_);
    // The client's socket options are extras: a socket it made is usable
    // even when one of them could not be set.
    if (!client->create() && !client->hasSocket()) {
        keepFailure(client->lastFailure());
        return false;
    }
    client->setPort(port_);
    if (!client->connect()) {
        keepFailure(client->lastFailure());
        client->close();
        return false;
    }
    client_ = std::move(client);
    clearFailure();
    setOpen(true);
    return true;
}

void TcpPacketLink::Close() {
    if (client_) {
        // After a failed send nothing more can go: no linger wait for it.
        if (sendFailed_) client_->abort();
        else client_->close();
        client_.reset();
    }
    sendFailed_ = false;
    setOpen(false);
}

bool TcpPacketLink::peerGone() {
    const int fd = client_->nativeHandle();
    while (true) {
        pollfd p{fd, static_cast<short>(POLLIN | POLLRDHUP), 0};
        if (::poll(&p, 1, 0) < 0) return errno != EINTR;
        if (p.revents & (POLLERR | POLLHUP | POLLRDHUP | POLLNVAL)) return true;
        if (!(p.revents & POLLIN)) return false;
        char drop[256];
        const ssize_t n = ::recv(fd, drop, sizeof drop, MSG_DONTWAIT);
        if (n == 0) return true;
        if (n < 0) return errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR;
    }
}

bool TcpPacketLink::Send(std::string_view packet) {
    if (!client_ || !client_->hasSocket()) return false;
    if (packet.empty()) return true;
    if (peerGone()) {
        sendFailed_ = true;
        return keepFailure(ports::LinkError::system(ECONNRESET));
    }
    if (!client_->sendWithin(packet, kSendLimitMs)) {
        sendFailed_ = true;
        return keepFailure(client_->lastFailure());
    }
    return true;
}

}  // namespace vexil::str
