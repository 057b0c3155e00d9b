// The Linux serial driver of the serial-port library: a port opened as a
// device file (named through the device map, "COM<index+1>"), driven with
// termios and non-blocking reads and writes.
//
// The driver keeps its own copy of the device settings (DeviceSettings, field
// by field as the port dump shows them) and writes it to the device whenever
// an operation applies it. The transmit and receive buffer sizes given at open are caps that the
// driver applies itself: the kernel's own queues are larger.
//
// What a pseudo-terminal cannot do (it shows no modem lines, no line errors,
// no real break, keeps no parity or data-bit setting and never reports bytes
// still to go out) reads as "nothing set": no lines, no errors, an empty
// transmit queue.
#pragma once

#include <cstdint>
#include <string>

#include "ports/serial/serial_lock.h"
#include "ports/serial/serial_port.h"
#include "ports/serial/serial_termios.h"

namespace vexil::ports::serial {

/// The driver's copy of the device settings, field by field as the line
/// settings record that the port dump shows.
struct DeviceSettings {
    // Parity numbers and stop-bit codes as the dump shows them.
    static constexpr std::uint8_t kNoParity = 0, kOddParity = 1, kEvenParity = 2, kMarkParity = 3, kSpaceParity = 4;
    static constexpr std::uint8_t kOneStopBit = 0, kOne5StopBits = 1, kTwoStopBits = 2;
    // DTR and RTS control: line dropped, line raised, handshake.
    static constexpr std::uint8_t kControlDisable = 0, kControlEnable = 1, kControlHandshake = 2;
    // Baud values that stand for 128000 and 256000 bits per second.
    static constexpr std::uint32_t kBaud128000 = 0x1FF00, kBaud256000 = 0x3FF00;

    std::uint32_t baudRate = 9600;
    std::uint8_t byteSize = 8;
    std::uint8_t parity = kNoParity;
    std::uint8_t stopBits = kOneStopBit;
    bool binary = true;
    bool parityCheck = false;
    bool outxCtsFlow = false;
    bool outxDsrFlow = false;
    std::uint8_t dtrControl = kControlEnable;
    std::uint8_t rtsControl = kControlEnable;
    bool outX = false;
    bool inX = false;
    bool nullStrip = false;
    std::uint8_t xonChar = 0x11;
    std::uint8_t xoffChar = 0x13;
    std::uint8_t eofChar = 0;
    std::uint8_t evtChar = 0;
    std::uint16_t xonLim = 0;
    std::uint16_t xoffLim = 0;
};

/// Line-error bits as line-status and the port dump report them.
inline constexpr std::uint32_t kErrRxOver = 0x0001;   ///< input buffer overflow
inline constexpr std::uint32_t kErrOverrun = 0x0002;  ///< UART overrun
inline constexpr std::uint32_t kErrParity = 0x0004;
inline constexpr std::uint32_t kErrFrame = 0x0008;
inline constexpr std::uint32_t kErrBreak = 0x0010;
inline constexpr std::uint32_t kErrTxFull = 0x0100;
inline constexpr std::uint32_t kErrMode = 0x8000;

/// The driver's record of one open port.
struct PosixPortState final : SerialDriverState {
    int receiveSize = 0;
    int transmitSize = 0;
    DeviceSettings settings;
    std::uint32_t errors = 0;       ///< OR of the line errors seen since the last clear
    std::uint16_t uartBase = 0;     ///< shown by the dump only; never set on this platform
    DeviceHold device;              ///< the descriptor and the lock file
    tty::ErrorCounters lastCounts;  ///< kernel error counts at the last look
    /// The device keeps no error counts (a pseudo-terminal): not asked again.
    bool noCounters = false;
    /// A pseudo-terminal: nothing waits in an output queue.
    bool pseudoTerminal = false;
};

/// Opens "COM<portIndex+1>" through the device map with the given queue caps
/// and line settings. Never returns null: a port that could not be allocated
/// is the library's fallback object (status kOutOfMemory); a port that could
/// not be opened carries its code in status (kInvalidPort for an index the
/// device map cannot name, kNotPresent, kPortInUse, ...) and the base table.
/// Either way the caller releases it with close().
SerialPort* openPosixPort(int portIndex, long baud, char parity, int dataBits, int stopBits, int receiveSize,
                          int transmitSize);

/// The table of the Linux driver.
const SerialPortOps& posixPortOps();

/// The driver's state of a port opened by this driver, else null.
PosixPortState* posixState(SerialPort& port);

/// Formats the nine lines of a port dump (after one empty line) to `printer`.
struct DumpFigures {
    int waiting = 0;
    int receiveFree = 0;
    int queued = 0;
    int transmitFree = 0;
    int lineStatus = 0;
    int modemStatus = 0;
};
void printDump(const PosixPortState& state, const DumpFigures& figures, const LinePrinter& printer);

}  // namespace vexil::ports::serial
