#include "txhub/engine/printer_link.h"

#include "ports/printer/netuse_job.h"
#include "ports/printer/printer_output.h"
#include "ports/printer/printer_status.h"
#include "txhub/jobs/operator_prompt.h"
#include "txhub/jobs/resources.h"
#include "txhub/jobs/send_job.h"

namespace vexil::txhub {

namespace {

// A saved printer redirection is read as into a buffer of this size.
constexpr std::size_t kMappingBuffer = 100;

ports::LinkError errorOf(const ports::OutputStatus& status) {
    ports::LinkError error;
    error.kind = ports::ErrorKind::Service;
    error.code = status.systemCode;
    error.detail = status.detail;
    return error;
}

}  // namespace

PrinterLink::PrinterLink(const ports::PrinterSettings& settings, OperatorPrompt& prompt)
    : prompt_(prompt), output_(settings), netUse_(settings.netuseFile) {}

const LinkTraits& PrinterLink::traits() const {
    static constexpr LinkTraits kTraits{.releasesMidJob = false};
    return kTraits;
}

bool PrinterLink::open(const SendJob& job) {
    port_ = job.portCode;
    savedMapping_ = ports::connectJobQueue(netUse_, job.portCode, job.address, *this).substr(0, kMappingBuffer - 1);
    return true;
}

void PrinterLink::close() {
    if (port_ == 0) return;
    ports::restoreJobQueue(netUse_, port_, savedMapping_);
    port_ = 0;
}

bool PrinterLink::passThrough(std::string_view bytes) {
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
    if (output_.passThrough(data, bytes.size(), ports::printerPortName(port_)) == 1) return true;
    return keepFailure(errorOf(output_.lastStatus()));
}

bool PrinterLink::sendBlock(std::string_view bytes) {
    if (port_ == 0) return false;
    return bytes.empty() || passThrough(bytes);
}

bool PrinterLink::sendText(std::string_view text) {
    // Cut at the first NUL, as a text would be.
    const std::string_view cut = text.substr(0, text.find('\0'));
    if (port_ == 0 || cut.empty()) return false;
    return passThrough(cut);
}

std::string PrinterLink::failureText() const { return std::string(kPrinterFailedText) + causeLine(lastFailure()); }

int PrinterLink::showMessage(std::string_view text) {
    prompt_.showMessage(text, MessageIcon::Information);
    return ports::kIdOk;
}

}  // namespace vexil::txhub
