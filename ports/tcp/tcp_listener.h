// TcpListener: a TCP/IP server on the suite's stream listener
// (platform/stream_listener.h): binds and listens on a host and port and
// serves the connections with the listener's accept, limit and idle rules.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/event_loop.h"
#include "platform/stream_listener.h"

namespace vexil::ports {

class TcpListener {
public:
    /// Resolves `host` (a numeric address or a host name), binds the first
    /// address that takes `port` (0: the system picks one) and listens.
    /// nullptr with `error` set when that fails: "cannot listen on HOST:
    /// <look-up failure>" or "cannot listen on HOST:PORT: <system error>".
    /// `loop` must outlive the listener.
    static std::unique_ptr<TcpListener> open(EventLoop& loop, const std::string& host, std::uint16_t port,
                                             const StreamListener::Rules& rules, StreamListener::Handlers handlers,
                                             std::string* error);

    StreamListener& connections() { return *listener_; }
    const StreamListener& connections() const { return *listener_; }
    /// The port bound (the one the system picked for port 0).
    std::uint16_t port() const { return port_; }
    /// "HOST:PORT" as bound ("[::1]:PORT" for an IPv6 address).
    std::string boundText() const;

private:
    TcpListener() = default;

    std::unique_ptr<StreamListener> listener_;
    std::string host_;
    std::uint16_t port_ = 0;
};

}  // namespace vexil::ports
