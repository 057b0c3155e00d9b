// The packet reader (the simulator's side).
//
// The notation is taken afresh from the payload's first byte. The reader
// passes over everything up to an STX without checks (preamble, SOH, type
// code, address, checksum digits, EOT), then reads the command code:
//   A, G  label byte, then a text ending at its ETX or EOT (or at the end of
//         the payload when both are missing);
//   I     label byte, picture with two-digit dimensions;
//   M     nine-byte name, picture with four-digit dimensions;
// and hands each to the visitor in payload order. E, F and every other code
// are skipped: the search for the next STX resumes right after the code
// byte. A command cut short before its label or name is dropped. Nothing is
// checked or reported: type code, address and checksums are ignored.
//
// The reader never reads outside the payload and every step consumes at
// least one byte, so any input ends; it is safe to drive from a fuzzer.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "signproto/notation.h"
#include "signproto/picture.h"

namespace vexil::signproto {

/// A text or string command. Views point into the payload given to readPacket
/// and are valid for as long as that payload.
struct TextCommand {
    char code = 'A';                    ///< 'A' text file, 'G' string file
    std::uint8_t label = 0;             ///< decoded
    Notation notation = Notation::Raw;  ///< of the whole payload
    /// Encoded bytes of the text, after the label, up to but not including its
    /// ETX/EOT. Read it with Decoder(text, notation).
    std::string_view text;
    /// Encoded bytes from the command's STX through its ETX/EOT (through the end
    /// of the payload when both are missing). readPacket(command, notation, ...)
    /// on a copy gives the same command again.
    std::string_view command;
};

/// A picture command.
struct PictureCommand {
    char code = 'I';         ///< 'I' labelled picture, 'M' named picture
    std::uint8_t label = 0;  ///< I only
    std::string name;        ///< M only: the nine decoded name bytes
    Picture picture;
    std::string_view command;           ///< encoded bytes from STX to the picture's end
                                        ///< (its terminator excluded); re-readable as above
    Notation notation = Notation::Raw;  ///< of the whole payload
};

/// Receives the commands of a payload. The default members ignore them.
class PacketVisitor {
public:
    virtual ~PacketVisitor() = default;
    virtual void onText(const TextCommand& /*cmd*/) {}
    virtual void onPicture(const PictureCommand& /*cmd*/) {}
};

/// Reads every command of `payload` (any length, including empty) and hands
/// the listed ones to `visitor`.
void readPacket(std::string_view payload, PacketVisitor& visitor);

/// The same with the notation given instead of taken from the first byte; for
/// reading a stored command copy again (in bracket notation its STX may have
/// been written "_02", which alone would look like underscore notation).
void readPacket(std::string_view payload, Notation notation, PacketVisitor& visitor);

}  // namespace vexil::signproto
