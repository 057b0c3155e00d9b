// The checking walk over one packet, as the far end of a line reads it:
// everything up to the first STX is the header; each command then runs from
// the byte after its STX to its ETX, its EOT or the next STX (a picture may
// end right at it). A command closed by ETX carries four hex digits of its
// checksum, which must match the 16-bit sum of its bytes from STX to ETX,
// taken either decoded or as written in the packet's notation (writers of
// notation files sum the written text); an ETX right before the EOT, or at
// the end of the packet, needs no digits. After the digits the walk passes
// over whatever stands before the next STX; an EOT ends the packet.
//
// Unlike readPacket (reader.h), which picks the stored commands out of any
// payload without checks, this hands every command to the caller, decoded,
// with the verdict on its checksum. It never reads outside the packet and
// every step consumes at least one byte.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "signproto/notation.h"

namespace vexil::signproto {

struct ScannedCommand {
    /// The command's code and payload, decoded (without STX and its end).
    std::string body;
    /// False when the command's checksum digits are missing, not hex, or
    /// match neither sum.
    bool checksumHolds = true;
};

/// Hands each command of `packet` (bytes from its start of header to its
/// end, in `notation`) to `onCommand`, in packet order.
void scanPacket(std::string_view packet, Notation notation,
                const std::function<void(const ScannedCommand&)>& onCommand);

}  // namespace vexil::signproto
