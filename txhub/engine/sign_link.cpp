/*
 * Gives links their fallback behaviour, picks the class for a link kind and words a failure's
 * cause for the log. Steps such as the lead-in, the preamble and the drain succeed at once on a
 * link that lacks them, so the run can call the same sequence on any link.
 */
#include "txhub/engine/sign_link.h"

#include "txhub/engine/modem_dial.h"
#include "txhub/engine/printer_link.h"
#include "txhub/engine/serial_link.h"
#include "txhub/engine/tcp_link.h"
#include "txhub/jobs/send_job.h"

namespace vexil::txhub {

bool SignLink::beginFile(const SendJob&) { return true; }
bool SignLink::sendPreamble() { return true; }
bool SignLink::sendFileBlock(std::string_view bytes, int, long) { return sendBlock(bytes); }
bool SignLink::drain() { return true; }
long SignLink::queuedOutput() { return 0; }
void SignLink::dropInput() {}
std::string SignLink::readAnswer() { return {}; }
int SignLink::waitDescriptor() const { return -1; }
bool SignLink::carrierLost(TickMs) { return false; }
DialOutcome SignLink::dial(const SendJob&, LinkObserver* observer) { return logDialOutcome(observer, DialOutcome{}); }
int SignLink::hangUp() { return 0; }
bool SignLink::lineGone() const { return false; }

std::unique_ptr<SignLink> makeSignLink(LinkKind kind, const LinkContext& context) {
    switch (kind) {
    case LinkKind::Serial: return std::make_unique<SerialLink>(context.loop, context.prompt);
    case LinkKind::Tcp: return std::make_unique<TcpLink>(context.loop, context.prompt, context.sharedThread);
    case LinkKind::Printer: return std::make_unique<PrinterLink>(context.printer, context.prompt);
    }
    // Reached only by a kind that has no case above; the caller then gets null instead of a link.
    return nullptr;
}

// An error that has not failed gives an empty string, so the result can be appended to a failure
// text untested.
std::string causeLine(const ports::LinkError& error) {
    if (!error.failed()) return {};
    return "\r\n\t\tCause: " + error.describe();
}

}  // namespace vexil::txhub
