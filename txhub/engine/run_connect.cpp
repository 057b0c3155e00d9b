// The link of a job: opening it per link type, closing it, and the job that
// is given up because its link cannot be opened.
#include "txhub/engine/comm_run.h"

#include "ports/serial/serial_library.h"
#include "txhub/app/job_folder.h"
#include "txhub/app/resources.h"
#include "txhub/app/send_job.h"
#include "txhub/app/txhub_app.h"
#include "txhub/app/txhub_doc.h"
#include "txhub/app/txhub_view.h"

#include <cstdio>
#include <new>

namespace vexil::txhub {

namespace fs = std::filesystem;
namespace serial = ::vexil::ports::serial;

namespace {

// Driver queue sizes: set once as the port library's own, then as the run opens with.
constexpr int kFirstReceiveSize = 1024;
constexpr int kFirstTransmitSize = 5120;
constexpr int kOpenQueueSize = 5000;
// Serial lines are always opened with two stop bits.
constexpr int kStopBits = 2;
// A saved printer redirection is read as into a buffer of this size.
constexpr std::size_t kMappingBuffer = 100;

std::string comName(int portCode) {
    if (portCode >= 1 && portCode <= 4) return std::string(resourceString(kStrCom1 + portCode - 1));
    return "COM" + std::to_string(portCode);
}

std::string lptName(int portCode) {
    // Port 5 and any other value is LPT1, as the platform's mapping call takes it.
    if (portCode == 6) return "LPT2";
    if (portCode == 7) return "LPT3";
    return "LPT1";
}

bool folderHoldsFiles(const fs::path& folder) {
    std::error_code ec;
    if (!isRealFolder(folder)) return false;
    return fs::directory_iterator(folder, ec) != fs::directory_iterator();
}

}  // namespace

bool CommRun::connected() const { return link_.serial || link_.tcp || link_.printerPort != 0; }

bool CommRun::connect(const SendJob& record) {
    switch (linkKindOf(record)) {
    case LinkKind::Tcp:
        link_.socketError = 0;
        if (!tcp_) {
            try {
                tcp_ = std::make_unique<ports::TcpClient>(record.ipAddress, loop_);
            } catch (const std::bad_alloc&) {
                app_.prompt().showError("Socket memory allocation failed.");
                return false;
            }
            if (!tcp_->create()) {
                char text[64];
                std::snprintf(text, sizeof text, "Failed to create socket. Error = %d", tcp_->lastError());
                app_.prompt().showError(text);
                tcp_.reset();
                return false;
            }
            link_.tcp = tcp_.get();
        }
        return true;
    case LinkKind::Serial: return openSerial(record);
    case LinkKind::Printer: mapPrinter(record); return true;
    }
    return false;
}

bool CommRun::openSerial(const SendJob& record) {
    const std::string name = comName(record.portCode);
    serial::setBufferSizes(kFirstReceiveSize, kFirstTransmitSize);
    serial::setBufferSizes(kOpenQueueSize, kOpenQueueSize);
    auto open = [this, &record] {
        return serial::openPort(record.portCode - 1, record.baudRate, record.parity, record.dataBits, kStopBits,
                                &loop_);
    };
    serial::SerialPort* port = open();
    while (port->status() == serial::kPortInUse) {
        port->close();
        port = nullptr;
        // The question waits with the loop running: the operator may remove
        // the job meanwhile, which the caller sees through the terminate flag.
        if (app_.prompt().askAbortRetryIgnore("Port " + name + " is in use...") != BusyAnswer::Retry) break;
        port = open();
    }
    if (!port || port->status() < 0) {
        if (port) port->close();
        app_.prompt().showError(formatResource(resourceString(kStrUnableToOpenPort), name));
        return false;
    }
    link_.serial = port;
    dialed_ = false;
    deviceGone_ = false;
    carrierTail_.clear();
    return true;
}

void CommRun::mapPrinter(const SendJob& record) {
    link_.printerPort = record.portCode;
    if (record.address.empty()) return;
    const std::string local = lptName(record.portCode);
    int result = netUse_.addConnection(record.address, "", local);
    if (result == ports::kNetAlreadyAssigned) {
        std::string present;
        if (netUse_.getConnection(local, present) == ports::kNetOk)
            savedMapping_ = present.substr(0, kMappingBuffer - 1);
        netUse_.cancelConnection(local, true);
        netUse_.addConnection(record.address, "", local);
        return;
    }
    if (result != ports::kNetOk) ports::showNetworkError(result, *this);
}

void CommRun::closeSerial() {
    if (!link_.serial) return;
    link_.serial->close();
    link_.serial = nullptr;
    dialed_ = false;
}

void CommRun::closeTcp() {
    if (!tcp_) return;
    tcp_->close();
    tcp_.reset();
    link_.tcp = nullptr;
}

void CommRun::closeLink() {
    closeTcp();
    closeSerial();
    if (link_.printerPort != 0) {
        if (!savedMapping_.empty()) {
            const std::string local = lptName(link_.printerPort);
            netUse_.cancelConnection(local, true);
            netUse_.addConnection(savedMapping_, "", local);
            savedMapping_.clear();
        }
        link_.printerPort = 0;
    }
}

void CommRun::dropJob(const SendJob& record, const fs::path& folder) {
    // The records go, and with them `record`: keep what the rest needs.
    const SendJob job = record;
    const bool terminated = view_.run().terminate;
    link_.job = nullptr;
    // Nothing of the job's link may stay open for the next job: a printer
    // port still held would otherwise take the next job's files, whatever
    // its site.
    closeLink();
    view_.jobList().deleteRowOfJob(job.jobNumber);
    app_.doc().removeJobRecords(job.jobNumber, terminated);
    // A job that never reached its sign is not lost: its files stay and it is
    // recorded like any other failed job.
    if (!terminated && folderHoldsFiles(folder)) recordFailure(job);
    logJobEnd();
}

}  // namespace vexil::txhub
