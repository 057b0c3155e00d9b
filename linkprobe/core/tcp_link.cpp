/*
 * Holds a single TCP connection and reports a failed send as text in the caller's string.
 * connect() starts the handshake and state() follows it, so a caller asks state() until it reads
 * Connected and then sends. While a send runs, state() leaves the client alone and close() only
 * leaves a mark that send() acts on.
 */
#include "linkprobe/core/tcp_link.h"

#include <cstring>

namespace vexil::probe {

using Progress = ports::TcpClient::ConnectProgress;

TcpLink::State TcpLink::state() {
    if (sending_ || !client_) return state_;
    switch (state_) {
    case State::Connecting:
        switch (client_->connectProgress()) {
        case Progress::Connected: state_ = State::Connected; break;
        case Progress::Failed: state_ = State::Error; break;
        case Progress::Connecting: break;
        }
        break;
    case State::Connected:
        // A peer that has closed turns the state to Closed here, so the caller can simply connect
        // again.
        if (client_->peerClosed()) close();
        break;
    default: break;
    }
    return state_;
}

void TcpLink::connect(const std::string& host, std::uint16_t port) {
    close();
    host_ = host;
    port_ = port;
    client_ = std::make_unique<ports::TcpClient>(host, loop_);
    if (!client_->create() && !client_->hasSocket()) {
        state_ = State::Error;
        return;
    }
    client_->setPort(port);
    switch (client_->startConnect()) {
    case Progress::Connected: state_ = State::Connected; break;
    case Progress::Connecting: state_ = State::Connecting; break;
    case Progress::Failed: state_ = State::Error; break;
    }
}

bool TcpLink::send(std::string_view bytes, std::string& error) {
    // Tests the stored state without a fresh look: a handshake that has finished since the last
    // state() call still counts as not connected.
    if (!client_ || state_ != State::Connected) {
        error = peerName() + ": not connected";
        return false;
    }
    sending_ = true;
    const bool ok = client_->sendText(bytes);
    sending_ = false;
    // A close() asked for during the send is carried out now, and the send fails even if its bytes
    // went out.
    if (closeAfterSend_) {
        close();
        error = peerName() + ": closed";
        return false;
    }
    if (ok) return true;
    const int err = client_->lastError();
    // Only a positive error number has a system text; otherwise the connection is reported as
    // closed.
    error = peerName() + ": " + (err > 0 ? std::strerror(err) : "the connection was closed");
    return false;
}

void TcpLink::close() {
    if (sending_) {
        closeAfterSend_ = true;
        return;
    }
    closeAfterSend_ = false;
    if (client_ && client_->hasSocket()) client_->close();
    client_.reset();
    state_ = State::Closed;
}

std::string TcpLink::peerName() const { return host_ + ":" + std::to_string(port_); }

}  // namespace vexil::probe
