/*
 * Sorts a job into one of three kinds of link and derives the port's name and the link's key from
 * that kind. The TCP/IP flag is tested first, so such a job's port code plays no part.
 */
#include "txhub/jobs/link_kind.h"

#include "ports/printer/printer_output.h"
#include "txhub/jobs/resources.h"
#include "txhub/jobs/send_job.h"

namespace vexil::txhub {

// The build stops if the two numberings drift apart: printer codes must follow directly on the
// last serial code and end at the same last code.
static_assert(kLastPortCode == ports::kLastPrinterPort);
static_assert(kLastSerialPort + 1 == ports::kFirstPrinterPort);

namespace {

bool isSerialPort(int portCode) { return portCode >= kFirstSerialPort && portCode <= kLastSerialPort; }

bool isPrinterPort(int portCode) { return portCode >= ports::kFirstPrinterPort && portCode <= ports::kLastPrinterPort; }

}  // namespace

LinkKind linkKindOf(int tcpip, int portCode) {
    if (tcpip != 0) return LinkKind::Tcp;
    if (isPrinterPort(portCode)) return LinkKind::Printer;
    return LinkKind::Serial;
}

LinkKind linkKindOf(const SendJob& job) { return linkKindOf(job.tcpip, job.portCode); }

bool isPortCode(int portCode) { return isSerialPort(portCode) || isPrinterPort(portCode); }

std::string portCodeName(int portCode) {
    // Needs the string ids of the COM names to be consecutive: code 3 reads kStrCom1 + 2.
    if (isSerialPort(portCode)) return std::string(resourceString(kStrCom1 + portCode - kFirstSerialPort));
    return ports::printerPortName(portCode);
}

std::string linkPortName(const SendJob& job) {
    switch (linkKindOf(job)) {
    case LinkKind::Tcp: return {};
    case LinkKind::Printer: return ports::printerPortName(job.portCode);
    case LinkKind::Serial: break;
    }
    if (isSerialPort(job.portCode)) return portCodeName(job.portCode);
    return "COM" + std::to_string(job.portCode);
}

std::string linkKey(const SendJob& job) {
    // The address enters as text, so two spellings of one host give two keys.
    if (linkKindOf(job) == LinkKind::Tcp) return "TCP " + job.ipAddress + ":" + std::to_string(job.ipPort);
    return linkPortName(job);
}

}  // namespace vexil::txhub
