// The cause of a TCP/IP client's failure as the operator reads it: what
// happened and with which peer ("connection refused by 127.0.0.1:3001"),
// where the error record alone gives a bare errno.
#pragma once

#include <string>

#include "ports/common/link_error.h"
#include "ports/tcp/tcp_client.h"

namespace vexil::ports {

/// `failure` (a TcpClient's) put in words with the peer it concerns: `host`
/// as the site gives it, `peer` the address it resolved to
/// (TcpClient::peerText). "" when nothing failed.
std::string tcpFailureCause(const LinkError& failure, const std::string& host, const std::string& peer);

/// The client's last failure with that cause as its detail.
LinkError withTcpCause(const TcpClient& client);

}  // namespace vexil::ports
