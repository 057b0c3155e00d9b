// ProbeConnection: the tester's one TCP connection, on the suite's TCP/IP client. A
// connection is begun without waiting; its state is looked at afresh on
// every call of state(), so a connection that the peer closed between
// passes reads as closed, and the next pass connects again.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/event_loop.h"
#include "ports/common/link_error.h"
#include "ports/tcp/tcp_client.h"

namespace vexil::probe {

class ProbeConnection {
public:
    enum class State {
        Closed,      ///< no connection
        Connecting,  ///< begun, the handshake not finished
        Connected,
        Error,  ///< the connection could not be made; stays so until close()
    };

    /// `loop` must outlive the link; sends wait on it.
    explicit ProbeConnection(EventLoop& loop) : loop_(loop) {}

    /// The state as it is now. While a send is under way it is not looked
    /// at again (the client is busy) and reads Connected.
    State state();

    /// Closes what there is and begins a connection to `host` (a dotted quad
    /// or a host name) on `port`. The state tells how it goes.
    void connect(const std::string& host, std::uint16_t port);

    /// Sends every byte of `bytes`, waiting on the loop while the socket's
    /// buffer is full. False when the connection fails; lastFailure() keeps
    /// why (the client's record, or a `detail` for a link that was not
    /// connected or was closed under the send).
    bool send(std::string_view bytes);
    const ports::LinkError& lastFailure() const { return failure_; }
    /// The last failure for the operator, naming the peer and the cause:
    /// "host:port: Connection reset by peer".
    std::string failureText() const;

    /// Ends the connection; the state reads Closed afterwards. Called while a
    /// send waits (from a handler that the wait runs), the connection ends
    /// as soon as that send returns, and the send fails.
    void close();

    /// The socket to wait on while connecting, or -1.
    int descriptor() const { return client_ ? client_->nativeHandle() : -1; }
    bool sending() const { return sending_; }
    /// "host:port" of the last connection.
    std::string peerName() const;

private:
    bool fail(ports::LinkError failure);

    EventLoop& loop_;
    std::unique_ptr<ports::TcpClient> client_;
    State state_ = State::Closed;
    std::string host_;
    std::uint16_t port_ = 0;
    bool sending_ = false;
    bool closeAfterSend_ = false;
    ports::LinkError failure_;
};

}  // namespace vexil::probe
