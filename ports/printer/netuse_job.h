// Connecting a printer-port job to the network queue of its site before the
// first block, and giving the port its earlier redirection back afterwards.
//
//   std::string saved = connectJobQueue(netUse, job.port, job.phone, sink);
//   ... send the job's blocks ...
//   restoreJobQueue(netUse, job.port, saved);
//
// A redirection that the job made on a free port is left in place.
#pragma once

#include <string>
#include <string_view>

#include "ports/printer/netuse_connections.h"
#include "ports/printer/printer_messages.h"

namespace vexil::ports {

/// The local name of a printer port code: "LPT2" for 6, "LPT3" for 7, and
/// "LPT1" for 5 and every other value.
std::string_view printerLocalName(int printerPort);

/// Redirects the job's port to `remoteName` (nothing at all when it is
/// empty). When the port is redirected already (85), its present remote
/// name is saved, that redirection cancelled with force and the job's made
/// again (that second result is not checked). Any other failure is shown
/// with showNetworkError on `sink` and the job goes on. Returns the saved
/// remote name, empty when there was none.
std::string connectJobQueue(NetUse& netUse, int printerPort, std::string_view remoteName, MessageSink& sink);

/// After the job: when `savedRemoteName` is not empty, cancels the job's
/// redirection of the port with force, redirects the port to the saved name
/// again (empty password) and clears `savedRemoteName`. Returns the code of
/// that redirection (0 when nothing was saved).
int restoreJobQueue(NetUse& netUse, int printerPort, std::string& savedRemoteName);

}  // namespace vexil::ports
