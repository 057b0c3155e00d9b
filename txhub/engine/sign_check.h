// The three small exchanges with the sign around a job's files: clearing the
// sign's error status register before a file, reading it back after the file
// (one log line per file), and setting the sign's clock at the end of a job.
//
// All of them answer in the notation of the job file: the clear and read
// packets in the notation of the file's header, the clock packet after the
// packet header that the run captured from the job's first file
// (signproto/packets.h builds the bytes).
//
// How packets go out, per link (sign_link.h: SignLink::sendText, sendPreamble):
//   TCP/IP         send-text on the client; a failure keeps its error as the
//                  link's socket error; pending events are dispatched.
//   serial, modem  the 20 zero bytes first (clear always; read-status only
//                  when the header is in raw form; clock always), the packet
//                  as text, then the loop runs until the transmit queue is
//                  empty.
//   printer        the packet by pass-through; no answer can be read there,
//                  so a check on a printer site finds no response.
//   pager          (wireless) not cleared or checked; the clock packet goes
//                  behind the pager header, converted whole to bracket
//                  notation, and is followed by the pager trailer.
//
// Reading the answer (an 81-byte buffer, 80 characters at most):
//   TCP/IP   receive-reply (ends at EOT, or at '$' after ']'); a failure
//            keeps the socket error.
//   serial   one byte within 5000 ms; while the bytes are zero, the next
//            within 2000 ms each; then a string ending at EOT within 2000 ms.
//            The first byte that is not zero is kept as the start of the
//            answer. A first time-out leaves the answer empty.
// The status byte is the byte two after the first 'E' of the answer
// (signproto/status.h). Each condition gives the address, ':' and its text
// (4000-4005, in bit order 0x20 down to 0x01); no 'E' or a zero status byte
// gives "No response from sign.  " (4013).
//
// Socket errors: on a TCP/IP site a kept socket error (of the file's blocks,
// of the clear, or of this check) is reported as "Socket Error: %d" (4014) in
// place of the sign's texts, with the check on or off, and is cleared. So a
// file whose blocks did not all go out is never reported "OK".
#pragma once

#include <cstddef>
#include <ctime>
#include <istream>
#include <string>
#include <string_view>
#include <vector>

#include "signproto/header.h"
#include "signproto/notation.h"
#include "txhub/engine/site_link.h"

namespace vexil::txhub {

/// Time-outs of the serial answer, in ms.
inline constexpr long kFirstReplyByteMs = 5000;
inline constexpr long kReplyByteMs = 2000;
/// The answer buffer: 81 bytes, so at most 80 characters and a NUL.
inline constexpr std::size_t kReplyBufferSize = 81;
/// The pause before the read-status packets, in ms.
inline constexpr TickMs kCheckPauseMs = 300;
/// How much of a job file is read to find its address list.
inline constexpr std::size_t kHeaderReadLimit = 1024;

/// The result of the check of one file.
struct CheckOutcome {
    bool error = false;   ///< true: keep the file, record the job at its end
    std::string text;     ///< the error texts, or "OK"
    std::string logLine;  ///< file name TAB size text TAB text CR LF, as logged
};

/// The checks of one job's link. The address list lives from clearErrors to
/// the end of the following checkErrors. One SignCheck serves a whole job
/// (or a whole run); it holds only the address list.
class SignCheck {
public:
    /// Clears the errors of every sign that `fileHead` (the start of the file
    /// about to be sent, at least its header) names: shows "Clearing Errors
    /// . . ." (3005), keeps the address list, drains the serial receive
    /// queue, and sends one clear-errors packet per sign in the header's
    /// notation, in header order. A header without a complete group keeps an
    /// empty list and sends nothing. The run calls it only with the job's
    /// error-check flag set on a site that is not wireless.
    void clearErrors(SiteLink& link, std::string_view fileHead);

    /// The same, reading the head (at most kHeaderReadLimit bytes) from the
    /// open job file `file` and returning it to its beginning.
    void clearErrors(SiteLink& link, std::istream& file);

    /// The check after file `record` was sent: drains the serial receive
    /// queue; with `errorCheck` set on a site that is not wireless, pauses
    /// 300 ms (link.pause), shows "Checking for Errors . . ." (3006) and
    /// asks each sign of the address list for its status, one packet and one
    /// answer at a time. Then the socket error rule above. Logs the line
    /// (observer->logLine), frees the address list and returns the outcome.
    CheckOutcome checkErrors(SiteLink& link, const SendJob& record, bool errorCheck);

    /// The address list kept by the last clearErrors (empty after a check).
    const std::vector<signproto::AddressEntry>& addresses() const { return addresses_; }

private:
    std::vector<signproto::AddressEntry> addresses_;
    signproto::Notation notation_ = signproto::Notation::Raw;
};

/// The error text for one answer of sign `sign`: its conditions each as the
/// address, ':' and the text, or the no-response text. Empty when the sign
/// answered with no condition set.
std::string statusText(const signproto::AddressEntry& sign, std::string_view answer);

/// The packet header of a job file, as the clock packet starts from it: the
/// bytes of `fileHead` from its start of header up to and including the
/// first STX in the file's notation (SOH "Z00" STX; "_01Z00_02"; "]!Z00]\"").
/// Zero bytes ahead of the packet are left out. Empty when the head holds
/// no STX. (Scanning for the first '_' or ']' alone would stop at the start
/// of header of a file in a notation, which begins with that very byte.)
std::string capturePacketHeader(std::string_view fileHead);

/// Sets the sign's clock at the end of a job: the clock packet after
/// `packetHeader` (captured from the job's first file) for the local time of
/// now plus `hourOffset` hours, 24-hour format when `twentyFourHour`
/// ("Settings"/"24HourClock" non-zero), sent as described above. Reports
/// nothing; a TCP failure is kept only as the socket error.
void setClock(SiteLink& link, std::string_view packetHeader, int hourOffset, bool twentyFourHour);

/// The bytes setClock sends after the preamble or pager header, for local
/// time `now` (seconds since the epoch) plus `hourOffset` hours: the clock
/// packet, converted to bracket notation for a pager site.
std::string clockPacketFor(std::string_view packetHeader, std::time_t now, int hourOffset, bool twentyFourHour,
                           bool wireless);

}  // namespace vexil::txhub
