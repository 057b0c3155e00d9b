// TcpPacketLink: the control's link over TCP/IP, through the suite's TCP
// client. Open resolves the address (a dotted IPv4 address, or else the
// first address a host-name look-up gives) and connects; the connect is
// bounded by the client's 30-second time-out. Send passes the whole packet
// (a partial send is continued) after checking that the peer has not closed
// the connection meanwhile, so that a terminal server that dropped the line
// is seen at the next send rather than one send later. The whole send is
// bounded by the same 30 s, however slowly a peer takes the bytes; one that
// has not taken them by then fails the send (ETIMEDOUT). Closing after a
// failed send resets the connection at once rather than lingering for bytes
// that cannot go. Nothing is read from the sign; bytes it sends anyway are
// dropped. A failed step keeps the client's error record in lastFailure()
// (a peer that closed: ECONNRESET).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/event_loop.h"
#include "ports/tcp/tcp_client.h"
#include "vexilstr/control/packet_link.h"

namespace vexil::str {

class TcpPacketLink final : public PacketLink {
public:
    /// The bound of one Send, from its start to its last byte.
    static constexpr TickMs kSendLimitMs = ports::TcpClient::kSendTimeoutMs;

    /// `address` in the ANSI code page; `loop` must outlive the link.
    TcpPacketLink(std::string address, std::uint16_t port, EventLoop& loop);
    ~TcpPacketLink() override;

    bool Open() override;
    void Close() override;
    bool Send(std::string_view packet) override;

    const std::string& address() const { return address_; }
    std::uint16_t port() const { return port_; }

private:
    /// True when the peer has closed or reset the connection.
    bool peerGone();

    std::string address_;
    std::uint16_t port_;
    EventLoop& loop_;
    std::unique_ptr<ports::TcpClient> client_;
    bool sendFailed_ = false;
};

}  // namespace vexil::str
