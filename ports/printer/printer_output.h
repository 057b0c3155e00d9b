// The output dispatcher of the transmission engine for every block that does
// not go over TCP: to the job's serial port, or to a printer port LPT1-LPT3
// as raw pass-through data.
//
// Where a printer port's bytes go:
//  1. A port redirected in netuse.ini (see netuse_connections.h) to
//     \\server\queue: one raw job on CUPS queue `queue` of server `server`.
//  2. Else the device map (folders::mapDevice): "cups:NAME" is one raw job on
//     queue NAME of the configured CUPS server; a path is a device file that
//     the bytes are written to.
// Each pass-through is one job named "Dunmora Transmission". Blocks go out
// whole, NULs and control bytes included, with no 16-bit limit on length.
//
// Pass-through blocks the thread while the print server or the device takes
// the block (see printer_cups.h, printer_device.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "ports/printer/printer_status.h"

namespace vexil::ports {

/// What the dispatcher needs of an open serial port; the engine puts its
/// SerialPort behind it. Results are the serial library's codes (0 or
/// negative).
class SerialOutput {
public:
    virtual ~SerialOutput() = default;
    /// write-string with no terminator: the text's bytes up to its NUL.
    virtual int writeString(const char* text) = 0;
    /// write of `length` bytes (-9 when the transmit queue took only part).
    virtual int write(const std::uint8_t* bytes, std::size_t length) = 0;
};

/// Printer port codes of a site: 5 = LPT1, 6 = LPT2, 7 = LPT3.
inline constexpr int kFirstPrinterPort = 5;
inline constexpr int kLastPrinterPort = 7;

/// The name of printer port code `printerPort`: "LPT1"-"LPT3" for 5-7, ""
/// for any other code.
std::string printerPortName(int printerPort);

struct PrinterSettings {
    /// The redirection file; empty: folders::netuseFile().
    std::filesystem::path netuseFile;
    /// The port of the CUPS server of every \\server\queue.
    int queueServerPort = 631;
    /// The server of "cups:NAME" ports: "host", "host:port" or a socket
    /// path; empty: libcups's own (cupsSetServer, CUPS_SERVER, client.conf).
    std::string cupsServer;
};

inline constexpr std::string_view kPassThroughDocument = "Dunmora Transmission";

class PrinterOutput {
public:
    explicit PrinterOutput(PrinterSettings settings = {});

    /// With a serial port, `text` goes out with write-string, and for
    /// printer port 0 that result is returned (0 without a serial port).
    /// With printer port 5-7 and a non-empty text, the text (up to its NUL)
    /// goes to LPT1-LPT3 by pass-through: 1 or 0. An empty or null text, and
    /// any other port number, give 0.
    int sendText(int printerPort, SerialOutput* serial, const char* text);

    /// With a serial port, the bytes go out with write. Printer port 0 or
    /// length 0 return the port number itself; ports 5-7 return the
    /// pass-through result (1 or 0); other values return the port number.
    int sendBlock(int printerPort, SerialOutput* serial, const std::uint8_t* bytes, std::size_t length);

    /// Sends `length` bytes to `portName` ("LPT1".."LPT3", any letter case)
    /// as one raw job: 1 on success, 0 on failure (reason in lastStatus()).
    int passThrough(const std::uint8_t* bytes, std::size_t length, std::string_view portName);

    /// The outcome of the last pass-through.
    const OutputStatus& lastStatus() const { return status_; }
    const PrinterSettings& settings() const { return settings_; }

private:
    OutputStatus route(const std::uint8_t* bytes, std::size_t length, std::string_view portName);

    PrinterSettings settings_;
    OutputStatus status_;
};

}  // namespace vexil::ports
