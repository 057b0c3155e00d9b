/*
 * Sends a block to a serial port, a printer port or both, and picks the way that a printer port's
 * bytes take. The two send methods serve the serial port first, then turn the port code into a
 * name for passThrough, which has route choose a network queue, a CUPS queue or a device file. The
 * outcome is kept in status_, which changes only with a pass-through: after a serial-only call it
 * still describes the one before.
 */
#include "ports/printer/printer_output.h"

#include <cstring>
#include <utility>

#include "platform/folders.h"
#include "ports/printer/netuse_connections.h"
#include "ports/printer/printer_cups.h"
#include "ports/printer/printer_device.h"

namespace vexil::ports {

namespace {

constexpr std::string_view kCupsPrefix = "cups:";

bool isPrinterPort(int port) { return port >= kFirstPrinterPort && port <= kLastPrinterPort; }

OutputStatus badPort(std::string detail) {
    OutputStatus st;
    st.failure = OutputFailure::BadPort;
    st.detail = std::move(detail);
    return st;
}

}  // namespace

std::string printerPortName(int printerPort) {
    if (!isPrinterPort(printerPort)) return {};
    // Code 5 gives 5 - 5 + 1, so LPT1, and code 7 gives LPT3.
    return "LPT" + std::to_string(printerPort - kFirstPrinterPort + 1);
}

PrinterOutput::PrinterOutput(PrinterSettings settings) : settings_(std::move(settings)) {}

int PrinterOutput::sendText(int printerPort, SerialOutput* serial, const char* text) {
    const char* t = text != nullptr ? text : "";
    int result = 0;
    if (serial != nullptr) result = serial->writeString(t);
    // The serial result is returned for port 0 only; from here on the answer speaks for the
    // printer port.
    if (printerPort == 0) return result;
    const std::size_t length = std::strlen(t);
    if (isPrinterPort(printerPort) && length > 0)
        return passThrough(reinterpret_cast<const std::uint8_t*>(t), length, printerPortName(printerPort));
    return 0;
}

int PrinterOutput::sendBlock(int printerPort, SerialOutput* serial, const std::uint8_t* bytes, std::size_t length) {
    if (serial != nullptr) serial->write(bytes, length);
    if (printerPort == 0 || length == 0) return printerPort;
    if (isPrinterPort(printerPort)) return passThrough(bytes, length, printerPortName(printerPort));
    return printerPort;
}

int PrinterOutput::passThrough(const std::uint8_t* bytes, std::size_t length, std::string_view name) {
    // Null data with a length is refused before the redirection file or a device is touched.
    status_ = (bytes == nullptr && length > 0) ? badPort("no data") : route(bytes, length, name);
    return status_.ok() ? 1 : 0;
}

OutputStatus PrinterOutput::route(const std::uint8_t* bytes, std::size_t length, std::string_view name) {
    const auto key = printerLocalKey(name);
    if (!key) return badPort("not a printer port: " + std::string(name));

    // A redirection to a network queue comes first, as the port's
    // connection does on the desktop.
    NetUse netUse(settings_.netuseFile);
    std::string remote;
    // Any result other than kNetOk leads on to the device map below.
    if (netUse.getConnection(*key, remote) == kNetOk) {
        const auto queue = parseQueueName(remote);
        // An invalid remote name ends the call without trying the device map, so a redirected
        // block never lands on the local device instead.
        if (!queue) {
            OutputStatus st;
            st.failure = OutputFailure::BadRedirection;
            st.detail = *key + " is redirected to an invalid queue name";
            return st;
        }
        CupsQueue target{queue->server, settings_.queueServerPort, queue->queue};
        return submitRawJob(target, bytes, length, kPassThroughDocument);
    }

    const auto device = folders::mapDevice(*key);
    if (!device || device->empty()) return badPort("no device for " + *key);
    if (device->starts_with(kCupsPrefix)) {
        // "cups:laser" leaves "laser". A bare "cups:" leaves an empty name, which submitRawJob
        // answers with BadPort.
        const std::string_view queue = std::string_view(*device).substr(kCupsPrefix.size());
        const CupsQueue target =
            settings_.cupsServer.empty() ? defaultServerQueue(queue) : serverQueue(settings_.cupsServer, queue);
        return submitRawJob(target, bytes, length, kPassThroughDocument);
    }
    return writeToDevice(*device, bytes, length);
}

}  // namespace vexil::ports
