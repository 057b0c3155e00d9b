#include "txhub/engine/printer_link.h"

#include "ports/printer/printer_status.h"
#include "txhub/app/operator_prompt.h"
#include "txhub/app/resources.h"
#include "txhub/app/send_job.h"

namespace vexil::txhub {

namespace {

// A saved printer redirection is read as into a buffer of this size.
constexpr std::size_t kMappingBuffer = 100;

std::string lptName(int portCode) {
    // Port 5 and any other value is LPT1, as the platform's mapping call takes it.
    if (portCode == 6) return "LPT2";
    if (portCode == 7) return "LPT3";
    return "LPT1";
}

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
    if (job.address.empty()) return true;
    const std::string local = lptName(job.portCode);
    const int result = netUse_.addConnection(job.address, "", local);
    if (result == ports::kNetAlreadyAssigned) {
        std::string present;
        if (netUse_.getConnection(local, present) == ports::kNetOk)
            savedMapping_ = present.substr(0, kMappingBuffer - 1);
        netUse_.cancelConnection(local, true);
        netUse_.addConnection(job.address, "", local);
        return true;
    }
    if (result != ports::kNetOk) ports::showNetworkError(result, *this);
    return true;
}

void PrinterLink::close() {
    if (port_ == 0) return;
    if (!savedMapping_.empty()) {
        const std::string local = lptName(port_);
        netUse_.cancelConnection(local, true);
        netUse_.addConnection(savedMapping_, "", local);
        savedMapping_.clear();
    }
    port_ = 0;
}

std::string PrinterLink::portName(const SendJob& job) const { return lptName(job.portCode); }

bool PrinterLink::passThrough(std::string_view bytes) {
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
    if (output_.passThrough(data, bytes.size(), lptName(port_)) == 1) return true;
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
