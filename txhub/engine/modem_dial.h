// Dialing a site's number through the modem on the job's serial port, and
// hanging up at the end of the job.
//
// Dial sequence (the modem commands of ports/serial/modem_commands.h):
//   1. the number text: the job's dial prefix followed by its address;
//   2. modem response mode: wait up to 1000 ms for each reply, expected
//      reply unchanged ("OK");
//   3. "ATZ", "ATE0", "ATF1", "ATS7=45" (45 seconds to wait for a carrier),
//      then the job's modem init string when it is not empty; a command
//      without "OK" in its second is not an error;
//   4. a 2000 ms wait (the loop runs);
//   5. whatever the modem said until now is dropped, so a late "OK" cannot
//      pass for the answer to the dial;
//   6. "ATDT" and the number text, CR;
//   7. the reply: lines are read for up to 50000 ms; empty lines are passed
//      over. A line holding the echoed "ATDT" (a modem that kept its echo)
//      is passed over once, with another 50000 ms for the line after it.
//      The reply is the first other line, at most 80 characters.
//   8. classification: "CONNECT" anywhere in the reply is connected (4011
//      "Connected\r\n"); otherwise the whole reply, letter case ignored, is
//      compared with "NO ANSWER" (4007), "BUSY" (4008), "NO DIALTONE"
//      (4009) and "NO CARRIER" (4010); anything else, and no reply at all,
//      is 4012 "Unknown error\r\n";
//   9. the log line "Status:" TAB and the text (which ends in CR LF).
// The status "Dialing %1 . . ." (3003) is the run's to show, before dialing.
//
// Hang-up: the loop runs until the transmit queue is empty, "+++" goes out
// (3 bytes), the loop runs until it has left, and "ATH0" is sent as a modem
// command.
#pragma once

#include <string>
#include <string_view>

#include "ports/serial/serial_port.h"
#include "txhub/engine/site_link.h"

namespace vexil::txhub {

inline constexpr long kModemReplyWaitMs = 1000;  ///< each command's wait for "OK"
inline constexpr int kCarrierWaitSeconds = 45;   ///< register S7
inline constexpr TickMs kBeforeDialMs = 2000;
inline constexpr long kDialReplyMs = 50000;
inline constexpr std::size_t kDialReplyBufferSize = 81;  ///< 80 characters and a NUL

/// The text id for a modem reply (step 8 above).
int classifyModemReply(std::string_view reply);

/// Dials `job`'s number (its dial prefix, address and modem init string) on
/// `port`, logs the "Status:" line through `observer` (when set) and returns
/// the outcome. The 2000 ms wait runs on `loop` (the port's own when null).
DialOutcome dialModem(::vexil::ports::serial::SerialPort& port, const SendJob& job, EventLoop* loop,
                      LinkObserver* observer);

/// Logs the "Status:" line of `outcome` through `observer` (when set) and
/// returns the outcome.
DialOutcome logDialOutcome(LinkObserver* observer, DialOutcome outcome);

/// Hangs the modem up on `port`. Returns the result of the "ATH0" command
/// (0, or a negative code, e.g. -22 when the modem did not say "OK"); the
/// caller closes the port either way.
int hangUpModem(::vexil::ports::serial::SerialPort& port);

/// The same through the job's link (SignLink::dial, SignLink::hangUp): a link
/// without a modem line gives not connected, "Unknown error", nothing sent.
DialOutcome dialModem(SiteLink& link);
int hangUpModem(SiteLink& link);

}  // namespace vexil::txhub
