// The Communications Manager's own packets: setting a sign's clock, clearing
// and reading its error status register.
//
// Each comes in the notation of a job file: the clock packet starts from the
// header captured from that file (its notation is the header's first byte);
// the error-check packets are built for one address entry in a given
// notation. None of them includes the 20-byte preamble: send preamble() from
// control.h ahead of them where the link asks for it.
#pragma once

#include <ctime>
#include <string>
#include <string_view>

#include "signproto/header.h"
#include "signproto/notation.h"

namespace vexil::signproto {

/// Wall-clock time after adding a whole number of hours, with the calendar
/// carried over (day, month, year and week day recomputed). Only tm_year,
/// tm_mon, tm_mday, tm_hour, tm_min and tm_sec of `local` are read; fields out
/// of their usual range are normalised. No time zone is applied, so a
/// daylight-saving change inside the offset is not seen.
std::tm addHours(const std::tm& local, int hours);

/// The clock packet: `header` (SOH, type code, address, STX, as captured from
/// the job file, in its notation) followed by the commands
///   E'M (24-hour) or E'S (12-hour),
///   E space HHMM (hour 00-23),
///   E& and the week day digit ('1' Sunday to '7' Saturday),
///   E; MMDDYY (last two digits of the four-digit year),
/// the first three each closed by ETX, checksum and STX in the header's
/// notation, the date closed by EOT alone. The time written is `local` plus
/// `hourOffset` hours (addHours). The header is copied as it stands; an
/// empty header gives the commands alone, in raw form.
std::string clockPacket(std::string_view header, const std::tm& local, int hourOffset, bool twentyFourHour);

/// The same with a header SOH, type, address, STX built in notation `n`.
std::string clockPacket(Notation n, const AddressEntry& sign, const std::tm& local, int hourOffset,
                        bool twentyFourHour);

/// Clear-errors packet: SOH, type, address, STX, "E4", EOT in notation `n`
/// (eight bytes raw: SOH, type, two address bytes, STX, E, 4, EOT). No
/// checksum.
std::string clearErrorsPacket(Notation n, const AddressEntry& sign);

/// Read-status packet: SOH, type, address, STX, "F*", EOT in notation `n`.
std::string readStatusPacket(Notation n, const AddressEntry& sign);

}  // namespace vexil::signproto
