/*
 * Keeps one TCP connection whose state moves on when the owner asks for it. connect() only begins
 * the handshake, and state() later turns Connecting into Connected or Error, so state() has to be
 * called before send() will accept bytes. A close() during a send is put off until the client has
 * returned, since the client is still in use.
 */
#include "linkprobe/core/probe_connection.h"

#include <cstring>

namespace vexil::probe {

using Progress = ports::TcpClient::ConnectProgress;

ProbeConnection::State ProbeConnection::state() {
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
        if (client_->peerClosed()) close();
        break;
    default: break;
    }
    return state_;
}

void ProbeConnection::connect(const std::string& host, std::uint16_t port) {
    close();
    host_ = host;
    port_ = port;
    client_ = std::make_unique<ports::TcpClient>(host, loop_);
    // A create() that reports failure but leaves a socket still goes on to startConnect(); only
    // the lack of a socket ends here.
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

bool ProbeConnection::send(std::string_view bytes) {
    if (!client_ || state_ != State::Connected) return fail({ports::ErrorKind::Library, 0, 0, "not connected"});
    sending_ = true;
    const bool ok = client_->sendText(bytes);
    sending_ = false;
    // Looked at before the result: a send whose bytes all went out still fails if close() was
    // called meanwhile.
    if (closeAfterSend_) {
        close();
        return fail({ports::ErrorKind::Library, 0, 0, "closed"});
    }
    if (ok) {
        failure_ = {};
        return true;
    }
    ports::LinkError failure = client_->lastFailure();
    // Without a positive error number strerror() has nothing to describe, so the detail gives
    // failureText() its cause. state_ stays Connected here, and the caller has to close().
    if (failure.code <= 0) failure.detail = "the connection was closed";
    return fail(std::move(failure));
}

bool ProbeConnection::fail(ports::LinkError failure) {
    failure_ = std::move(failure);
    return false;
}

std::string ProbeConnection::failureText() const {
    const std::string cause = failure_.detail.empty() ? std::strerror(failure_.code) : failure_.detail;
    return peerName() + ": " + cause;
}

void ProbeConnection::close() {
    if (sending_) {
        closeAfterSend_ = true;
        return;
    }
    closeAfterSend_ = false;
    // host_, port_ and failure_ are left as they are, so failureText() still names the peer after
    // a close.
    if (client_ && client_->hasSocket()) client_->close();
    client_.reset();
    state_ = State::Closed;
}

std::string ProbeConnection::peerName() const { return host_ + ":" + std::to_string(port_); }

}  // namespace vexil::probe
