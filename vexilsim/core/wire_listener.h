// WireListener: the simulated sign's network adapter. It listens on a TCP
// port and reads every accepted connection as a sign line: a WireReceiver
// per connection cuts its stream into packets, the WireSign acts on each
// and its answers go back on the same connection.
//
// Several connections are served at once, at most Limits::connections;
// each has its own receiver, so a packet is never mixed with bytes of
// another connection, and packets take effect in the order they are
// complete. A connection beyond the limit makes room by closing one that
// has sent nothing, else one that has sent no whole packet, else the one
// in conversation that has been silent longest; one whose next request
// waits unread is never closed for room. A connection is closed when its peer
// closes it, when it stays silent for Limits::idleMs, when it sends a
// packet longer than the receive buffer (after the sign noted the
// overflow), or when it does not take its answers (a peer that never
// reads). With Limits::lineRate the adapter stands for a sign behind a
// serial line of that speed: each connection's bytes are read from the socket
// no faster than the line carries them, and its answers go back at that pace
// too (PacedLine, one each way). Nothing here blocks: the sockets are the TCP/IP listener's
// (ports/tcp/tcp_listener.h), non-blocking and served by the event loop's
// watchers and timers.
//
// The listener belongs to the thread of its event loop; so does the sign.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/event_loop.h"
#include "ports/tcp/tcp_listener.h"
#include "vexilsim/core/wire_receiver.h"
#include "vexilsim/core/wire_sign.h"

namespace vexil::sim {

/// Where to listen: a numeric address or a host name, and a port (0: the
/// system picks one).
struct ListenAddress {
    std::string host = "127.0.0.1";
    std::uint16_t port = 0;
};

/// Reads "[HOST:]PORT" ("[::1]:PORT" for an IPv6 address). Without a host
/// the listener takes 127.0.0.1, so a simulator is not open to the network
/// unless asked ("0.0.0.0:PORT"). nullopt, with `error` set, when the text
/// does not read.
std::optional<ListenAddress> parseListenAddress(std::string_view text, std::string* error);

class WireListener {
public:
    struct Limits {
        std::size_t connections = 8;
        vexil::TickMs idleMs = 120'000;
        std::size_t packetCapacity = kDefaultWirePacketCapacity;
        std::size_t readChunk = 64 * 1024;  ///< bytes read per turn of the loop
        std::uint32_t lineRate = 0;         ///< the sign's line in bits per second; 0: no pacing
    };

    /// Binds and listens; nullptr with `error` set when that fails. `loop`
    /// and `sign` must outlive the listener.
    static std::unique_ptr<WireListener> open(vexil::EventLoop& loop, WireSign& sign, const ListenAddress& address,
                                              std::string* error);
    static std::unique_ptr<WireListener> open(vexil::EventLoop& loop, WireSign& sign, const ListenAddress& address,
                                              const Limits& limits, std::string* error);
    ~WireListener();
    WireListener(const WireListener&) = delete;
    WireListener& operator=(const WireListener&) = delete;

    /// The port bound (the one the system picked for port 0).
    std::uint16_t port() const;
    /// "HOST:PORT" as bound.
    std::string boundText() const;
    std::size_t openConnections() const;
    std::uint64_t acceptedConnections() const;
    /// Bytes held by all connections' receivers now.
    std::size_t bufferedBytes() const;

private:
    struct Connection;
    WireListener(vexil::EventLoop& loop, WireSign& sign, const Limits& limits);

    void opened(std::uint64_t id);
    void readReady(std::uint64_t id);
    void close(std::uint64_t id);
    vexil::StreamListener::Standing standing(std::uint64_t id) const;

    vexil::EventLoop& loop_;
    WireSign& sign_;
    Limits limits_;
    std::map<std::uint64_t, std::unique_ptr<Connection>> connections_;
    std::unique_ptr<ports::TcpListener> tcp_;
};

}  // namespace vexil::sim
