// The rewrite of a job's memory configuration just before the job is sent.
//
// "config.tbl" holds one E$ packet (the allocation of sign memory to files;
// signproto/memory_config.h gives its entries). For every text-file entry the
// Site Manager writes the start code "E0" when the file is to start showing
// at the moment of transmission. When the job runs a sequence ("run.seq" is
// in its folder), such codes are replaced by the current ten-minute slot of
// the day and the stop code is moved along with it:
//
//   start "E0"/"e0"  n = (local hour + hour offset) x 6 + minute / 10 - 1,
//                    plus 1 when the minute's last digit is above 5; then
//                    kept in 0-143 (a negative n becomes 143, one of 144 or
//                    more is lowered by 143 until it fits). Written as two
//                    upper-case hex digits. The stop code s becomes
//                    n + s + 1, kept in 0-143 the same way.
//   start "FE"       (any letter case) written back unchanged, stop unchanged
//   any other start  written as "FF", stop unchanged
//   other file types copied unchanged
//
// The checksum after the list is corrected by the change the new codes make
// to the sum of the command's bytes (16 bits), so the packet stays valid.
// Everything else in the file is copied byte for byte.
//
// Notations: the packet is read in the notation of its first byte. In raw
// form and bracket notation the entries are plain characters. In underscore
// notation the entries are read as the sign reads them, every "_hh" being one
// byte: an entry byte written "_hh" counts as one byte of the entry, the list
// ends at "_03" (ETX) or "_04" (EOT), and the new codes are written as plain
// characters (which decode to themselves), so the rewritten file is again a
// valid memory-configuration packet in underscore notation with a correct
// checksum.
//
// Files: the rewrite goes through "config.old": an old "config.old" is
// deleted, "config.tbl" renamed to it, the new "config.tbl" written, and
// "config.old" deleted at the end. A "config.tbl" that cannot be recreated
// leaves "config.old" in place (nothing of the job is lost) and is reported
// with the message "Could Not Open CONFIG.OLD for Writing" (error icon); a
// later conversion of the job that finds only "config.old" takes it up as
// "config.tbl" again instead of deleting it.
//
// Only the job's own files count, and none is opened in a way that could
// wait: a FIFO, a symbolic link or a folder under "run.seq" is no sequence,
// and one under "config.tbl" is left alone with the "config.old" beside it
// (the run refuses it when it comes to send it). The new "config.tbl" is
// created afresh, never written through whatever took the name meanwhile.
#pragma once

#include <ctime>
#include <filesystem>
#include <string>
#include <string_view>

#include "txhub/jobs/operator_prompt.h"

namespace vexil::txhub {

inline constexpr std::string_view kConfigFileName = "config.tbl";
inline constexpr std::string_view kConfigOldName = "config.old";
inline constexpr std::string_view kRunSequenceName = "run.seq";

/// Slots of ten minutes in a day: time codes run 0-143 (00-8F).
inline constexpr int kSlotsPerDay = 144;

/// `n` kept in 0-143: 143 when negative, lowered by 143 while 144 or more.
int keepSlot(int n);

/// The start slot for local time `hour`:`minute` with `hourOffset` hours
/// added (0-143).
int startSlot(int hour, int minute, int hourOffset);

/// Two upper-case hex digits of `slot`.
std::string slotCode(int slot);

/// The converted packet: `packet` (the whole contents of "config.tbl") with
/// its text entries' codes rewritten for local time `local` plus
/// `hourOffset` hours, and its checksum corrected. A packet without an E$
/// command comes back unchanged.
std::string convertConfigPacket(std::string_view packet, const std::tm& local, int hourOffset);

enum class ConvertResult {
    NoSequence,   ///< no "run.seq" in the job folder: nothing done
    NoConfig,     ///< no "config.tbl": nothing done
    Converted,    ///< "config.tbl" rewritten, "config.old" gone
    ReadFailed,   ///< "config.tbl" could not be renamed or read: left as it was
    WriteFailed,  ///< the new "config.tbl" could not be written: "config.old" kept, operator told
};

/// The conversion of job folder `jobFolder` (`<home>/<job number>`), called
/// by the run before each file of a job with that file's name. It converts
/// only when `fileToSend` is "config.tbl" (letter case ignored), that is just
/// before the configuration itself goes out: a configuration converted once
/// holds no "E0" any more, and converting it again before a later file of the
/// job (when it was kept for an error) would turn its fresh codes into "FF".
/// Otherwise it returns NoConfig without touching anything. `local` is the
/// local time of now; `hourOffset` the job's sign type code read as a
/// decimal number (hourOffsetOf). The operator is told through `prompt` only
/// on WriteFailed.
ConvertResult convertJobFiles(const std::filesystem::path& jobFolder, std::string_view fileToSend, const std::tm& local,
                              int hourOffset, OperatorPrompt& prompt);

/// The hour offset of a job: its sign type code read as atoi reads it
/// (leading blanks, an optional sign, the leading digits; anything else 0).
int hourOffsetOf(std::string_view signTypeCode);

}  // namespace vexil::txhub
