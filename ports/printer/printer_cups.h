// Raw jobs on a CUPS queue: the one place that speaks to the print server.
// libcups is loaded on the first call that needs it, not linked, so a
// program that never prints does without it; when it cannot be loaded a
// job fails as ServerDown, its detail saying why.
// Blocking: the calls wait for the server (connection time-out 30 s), as the
// spooler calls of a desktop print path do.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "ports/printer/printer_status.h"

namespace vexil::ports {

/// Where a queue lives: a host name (or dotted quad) with a port, or the
/// absolute path of the server's local socket (port ignored).
struct CupsQueue {
    std::string server;
    int port = 631;
    std::string queue;
};

/// The server that libcups is set up for (cupsSetServer, CUPS_SERVER,
/// client.conf), with `queue`.
CupsQueue defaultServerQueue(std::string_view queue);

/// Parses "host", "host:port" or "/path/to/socket" into a server and port.
CupsQueue serverQueue(std::string_view server, std::string_view queue);

/// Submits `length` bytes (NULs and control bytes included) as one raw job
/// named `title` (Create-Job, then one Send-Document). The server is
/// connected first, so a server that is down or does not answer
/// (ServerDown) is told from a queue that it does not have (NoSuchQueue);
/// any other refusal is JobRefused with the IPP status. A job that was
/// created but whose data did not go through is cancelled. A host name is
/// looked up on the way (blocking).
OutputStatus submitRawJob(const CupsQueue& target, const std::uint8_t* bytes, std::size_t length,
                          std::string_view title);

}  // namespace vexil::ports
