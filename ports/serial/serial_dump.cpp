// The port dump of the Linux driver: the kept device settings and the
// driver's counters in nine fixed lines.
#include <cstdarg>
#include <cstdio>

#include "ports/serial/serial_posix_driver.h"

namespace vexil::ports::serial {

namespace {

// Formats into a fixed buffer and hands the text to the printer without a newline. vsnprintf cuts
// a longer result to 159 characters and still ends it with NUL. The attribute makes the compiler
// check the arguments against the format string, which is parameter 2.
[[gnu::format(printf, 2, 3)]] void printLine(const LinePrinter& printer, const char* format, ...) {
    char line[160];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    printer(line);
}

// Reduces a masked flag to exactly 0 or 1, because the dump prints flags side by side: a mask of 8
// would otherwise print as 8.
int bit(std::uint32_t value, std::uint32_t mask) { return (value & mask) ? 1 : 0; }

}  // namespace

// Settings and error flags come from the port state, queue counts and line and modem status from
// the caller's figures.
void printDump(const PosixPortState& st, const DumpFigures& f, const LinePrinter& printer) {
    if (!printer) return;
    const DeviceSettings& s = st.settings;
    const auto line = static_cast<std::uint32_t>(f.lineStatus);
    const auto modem = static_cast<std::uint32_t>(f.modemStatus);
    printer("");
    printLine(printer, "Port type:  MS Windows  DCB BaudRate: %-6d  ByteSize: %1d  Parity: %1d",
              static_cast<int>(s.baudRate), s.byteSize, s.parity);
    printLine(printer, "StopBits: %1d fBinary: %1d  fRtsControl: %1d", s.stopBits, s.binary ? 1 : 0, s.rtsControl);
    printLine(printer, "Parity: %1d  OutCtsFlow: %1d  OutDsrFlow: %1d  DtrControl: %1d  OutX: %1d  InX: %1d",
              s.parityCheck ? 1 : 0, s.outxCtsFlow ? 1 : 0, s.outxDsrFlow ? 1 : 0, s.dtrControl, s.outX ? 1 : 0,
              s.inX ? 1 : 0);
    printLine(printer, "Null: %1d  DtrControl: %1d  RtsControl: %1d  XonChar: %02x  XoffChar: %02x",
              s.nullStrip ? 1 : 0, s.dtrControl, s.rtsControl, s.xonChar, s.xoffChar);
    printLine(printer, "XonLim: %-5u XoffLim: %-5u EofChr: %02x  EvtChr: %02x", static_cast<unsigned>(s.xonLim),
              static_cast<unsigned>(s.xoffLim), s.eofChar, s.evtChar);
    // The last group reads break, framing, overrun, parity from left to right; with only framing
    // and parity set it prints 0101.
    printLine(printer, "RX count/free: %5d/%-5d  TX count/free: %5d/%-5d  BREAK/FE/OE/PE: %d%d%d%d", f.waiting,
              f.receiveFree, f.queued, f.transmitFree, bit(line, kErrBreak), bit(line, kErrFrame),
              bit(line, kErrOverrun), bit(line, kErrParity));
    // The CE_ flags test the error word kept in the port state, not the line status used above, so
    // the two can differ.
    printLine(printer, "CE_BREAK:%d  CE_FRAME:%d  CE_MODE:%d CE_OVERRUN:%d", bit(st.errors, kErrBreak),
              bit(st.errors, kErrFrame), bit(st.errors, kErrMode), bit(st.errors, kErrOverrun));
    printLine(printer, "CE_RXOVER:%d CE_RXPARITY:%d CE_TXFULL:%d  CTS/DSR/RI/CD: %d%d%d%d", bit(st.errors, kErrRxOver),
              bit(st.errors, kErrParity), bit(st.errors, kErrTxFull), bit(modem, tty::kLineCts),
              bit(modem, tty::kLineDsr), bit(modem, tty::kLineRi), bit(modem, tty::kLineCd));
    // Four hex digits, zero-padded.
    printLine(printer, "8250:%04x", static_cast<unsigned>(st.uartBase));
}

}  // namespace vexil::ports::serial
