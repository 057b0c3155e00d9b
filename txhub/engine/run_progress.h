// The figures of the active-job panel that the run's one-second progress tick
// keeps up to date: the elapsed time (control 1005), the bytes sent (1004)
// and the percent complete (1006).
#pragma once

#include <string>

namespace vexil::txhub {

/// The elapsed-time text "H:MM:SS" of `seconds`: seconds and minutes in two
/// digits, the hours as many digits as they need ("0:00:00", "9:59:59",
/// "10:00:00").
std::string elapsedText(long seconds);

/// The percent text of `sent` of `size` bytes: sent x 100 / size (integer
/// division) and "%". A size of 0 or less gives "0%" (nothing to divide by),
/// a negative count counts as 0.
std::string percentText(long sent, long size);

/// The bytes the panel shows as sent: `counted` (what the run handed to the
/// port) less `stillQueued` (what the serial port has not sent yet; 0 when
/// unknown), never below 0.
long bytesShown(long counted, long stillQueued);

}  // namespace vexil::txhub
