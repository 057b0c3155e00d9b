// The open link of a job, as the transmission run holds it while it sends the
// job's files, and the small sending steps that the run, the sign checks and
// the modem dialer share.
//
// Ownership: the run owns everything a SiteLink points at (the open serial
// port, the TCP client, the printer output, the job record, the loop and the
// observer) and keeps them alive for as long as it hands the link to the
// functions of file_convert.h, sign_check.h and modem_dial.h. Those functions
// never open, close or free anything of the link; they only send and read on
// it. A SiteLink is a plain aggregate, filled by the run when it connects and
// changed by it as the job goes on (the port is closed, the client dropped).
//
// Kinds of link, from the job record: a TCP/IP job goes over the TCP client;
// a port code 1-4 is a serial line (with a modem when the job's modem flag is
// set); 5-7 is a printer port. The pager (wireless) flag rides on any of them
// and changes how packets are framed, not where they go.
//
// Waits: every wait goes through `loop` (and the serial library's own loop,
// which the program sets to the same one); none spins. The run's pauses
// (timer 1 with the pause flag) come in through `pause`.
#pragma once

#include "platform/event_loop.h"
#include "ports/printer/printer_output.h"
#include "ports/serial/serial_port.h"
#include "ports/tcp/tcp_client.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>

namespace vexil::txhub {

struct SendJob;

enum class LinkKind {
    Serial,   ///< port code 1-4 (modem or direct line)
    Tcp,      ///< TCP/IP flag set
    Printer,  ///< port code 5-7, LPT1-LPT3
};

/// The kind of link a job uses: Tcp when its TCP/IP flag is set, Printer
/// for port codes 5-7, Serial otherwise.
LinkKind linkKindOf(const SendJob& job);

/// What the engine tells the world while a job is sent. The run implements
/// it: status texts go to the active-job panel (control 1008) and, in the
/// mode without a window, to standard output; log lines go to today's
/// transmission log (TxLog::append with the run's "Log Enabled").
class LinkObserver {
public:
    virtual ~LinkObserver() = default;
    /// A new status text (the string resources 3000-3006, formatted).
    virtual void status(std::string_view text) = 0;
    /// A text for today's log, exact bytes (it carries its own CR LF).
    virtual void logLine(std::string_view text) = 0;
};

/// The serial port seen through the output dispatcher's interface.
class SerialPortOutput final : public ports::SerialOutput {
public:
    explicit SerialPortOutput(::vexil::ports::serial::SerialPort& port) : port_(port) {}
    int writeString(const char* text) override;
    int write(const std::uint8_t* bytes, std::size_t length) override;

private:
    ::vexil::ports::serial::SerialPort& port_;
};

struct SiteLink {
    LinkKind kind = LinkKind::Serial;
    const SendJob* job = nullptr;  ///< the record being sent (file name, size text, the site's settings)
    EventLoop* loop = nullptr;     ///< the loop every wait runs on
    LinkObserver* observer = nullptr;

    /// The open serial port of a serial or modem job; null otherwise, and
    /// after the run closed it.
    ::vexil::ports::serial::SerialPort* serial = nullptr;
    /// The TCP client of a TCP/IP job; null otherwise.
    ports::TcpClient* tcp = nullptr;
    /// The output dispatcher (serial and printer blocks); may be null for a
    /// TCP/IP job.
    ports::PrinterOutput* printer = nullptr;
    /// 5-7 for a printer job, else 0.
    int printerPort = 0;

    /// The socket error of the run: the last error of a failed TCP send or
    /// receive, kept until the error check reports it ("Socket Error: %d")
    /// and clears it. 0 when there is none.
    int socketError = 0;

    /// The run's pause of `ms` (timer 1 with the pause flag; the loop runs
    /// meanwhile). False when the loop is quitting. When empty, the pause is
    /// loop->delay(ms).
    std::function<bool(TickMs ms)> pause;

    bool isTcp() const { return kind == LinkKind::Tcp; }
    bool isWireless() const;
    bool isModem() const;
};

/// Sends `text` (up to its first NUL) on the link as the sign checks do: over
/// TCP with the client's send-text (a failure keeps the client's error as the
/// socket error; then what is pending is dispatched); otherwise through the
/// dispatcher's send-text (serial write-string, or printer pass-through),
/// then the loop runs until the serial transmit queue is empty. Returns
/// false when the send failed (a serial code below 0, a pass-through that
/// gave 0, a TCP send that failed, no usable link).
bool sendLinkText(SiteLink& link, std::string_view text);

/// Writes the 20-byte preamble of zero bytes with the dispatcher's
/// send-block; only when the link has a serial port (nothing otherwise).
/// False when the serial write failed.
bool sendPreamble(SiteLink& link);

/// Lets the loop run until the serial transmit queue is empty (nothing
/// without a serial port). False when the wait gave up (the loop is
/// quitting, or the device went away).
bool waitTransmitEmpty(SiteLink& link);

/// The run's pause through link.pause (or the loop's delay). False when the
/// loop is quitting.
bool pauseLink(SiteLink& link, TickMs ms);

}  // namespace vexil::txhub
