/*
 * Lends a printer port to one job: the caller carries the displaced name from connectJobQueue() to
 * restoreJobQueue().
 */
#include "ports/printer/netuse_job.h"

namespace vexil::ports {

std::string_view printerLocalName(int printerPort) {
    switch (printerPort) {
    case 6: return "LPT2";
    case 7: return "LPT3";
    default: return "LPT1";
    }
}

std::string connectJobQueue(NetUse& netUse, int printerPort, std::string_view remoteName, MessageSink& sink) {
    std::string saved;
    if (remoteName.empty()) return saved;
    const std::string_view local = printerLocalName(printerPort);
    const int rc = netUse.addConnection(remoteName, "", local);
    if (rc == kNetAlreadyAssigned) {
        // The old name is read before the cancel deletes it, and the cancel comes before the
        // second add, which would otherwise give 85 again.
        netUse.getConnection(local, saved);
        netUse.cancelConnection(local, true);
        netUse.addConnection(remoteName, "", local);
    } else if (rc != kNetOk) {
        showNetworkError(rc, sink);
    }
    return saved;
}

int restoreJobQueue(NetUse& netUse, int printerPort, std::string& savedRemoteName) {
    if (savedRemoteName.empty()) return kNetOk;
    const std::string_view local = printerLocalName(printerPort);
    netUse.cancelConnection(local, true);
    const int rc = netUse.addConnection(savedRemoteName, "", local);
    // Cleared even when the redirection failed, so a second call does nothing and returns 0.
    savedRemoteName.clear();
    return rc;
}

}  // namespace vexil::ports
