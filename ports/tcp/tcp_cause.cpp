/*
 * Words a client's recorded failure by its kind and errno, then hands back a copy of the record
 * with that wording as its detail, leaving the client's own record unchanged.
 */
#include "ports/tcp/tcp_cause.h"

#include <cerrno>
#include <cstring>

#include <netdb.h>

namespace vexil::ports {

std::string tcpFailureCause(const LinkError& failure, const std::string& host, const std::string& peer) {
    if (!failure.failed()) return {};
    // Names the host, not the peer: after a failed look-up the address is 0, so peerText() would
    // read 0.0.0.0.
    if (failure.kind == ErrorKind::Resolver)
        return "host look-up of " + host + " failed: " + std::string(::gai_strerror(failure.code));
    if (failure.kind != ErrorKind::System) return failure.describe();
    switch (failure.code) {
    case ECONNREFUSED: return "connection refused by " + peer;
    // 30000 / 1000 gives "30 s", the limit connect() waits.
    case ETIMEDOUT: return peer + " did not answer within " + std::to_string(TcpClient::kSendTimeoutMs / 1000) + " s";
    case EHOSTUNREACH: return "no route to " + peer;
    case ENETUNREACH: return "no network reaches " + peer;
    case ECONNRESET: return "connection reset by " + peer;
    case EPIPE:
    case ENOTCONN: return "the connection to " + peer + " is closed";
    default: return failure.describe() + " with " + peer;
    }
}

LinkError withTcpCause(const TcpClient& client) {
    LinkError error = client.lastFailure();
    error.detail = tcpFailureCause(error, client.host(), client.peerText());
    return error;
}

}  // namespace vexil::ports
