// Writing a sign packet in a given notation.
//
// A packet is SOH, type code, two-character address, then one or more
// commands (STX, command code, payload). Between two commands stand ETX and
// the command's checksum as four upper-case hex digits; the last command is
// followed by EOT alone. The checksum is the 16-bit sum of every byte from
// the command's STX through its ETX, i.e. the sum of the command's own bytes
// plus 5.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "signproto/notation.h"

namespace vexil::signproto {

/// Checksum of a command whose bytes (code and payload, raw) are `command`:
/// their sum plus 0x02 + 0x03, modulo 65536.
std::uint16_t checksum(std::string_view command);

/// Four upper-case hex digits, zero-padded ("00BE").
std::string checksumText(std::uint16_t sum);

/// Builds one packet. Usage: begin (or beginWithHeader), then for each command
/// command(), with nextCommand() between two commands, then finish().
/// Command bytes are given raw and written in the writer's notation; the
/// checksum is taken over the raw bytes.
class PacketWriter {
public:
    explicit PacketWriter(Notation n) : notation_(n) {}

    /// SOH, type code, address (taken as it stands, normally two characters),
    /// `extra` (raw bytes written in the notation, e.g. the network tester's
    /// "04"), STX.
    void begin(char type, std::string_view address, std::string_view extra = {});
    /// A header already written in the writer's notation, up to and including
    /// its STX (as captured from a job file); copied unchanged.
    void beginWithHeader(std::string_view encodedHeader);

    /// Appends raw bytes to the current command (may be called several times).
    void command(std::string_view raw);
    /// Closes the current command with ETX and its checksum and opens the next
    /// with STX.
    void nextCommand();
    /// Closes the last command with EOT and hands out the packet. The writer is
    /// empty afterwards and may be reused.
    std::string finish();
    /// finish() into `packet` (its bytes replaced): the writer keeps the
    /// storage `packet` had, so a writer and a packet used call after call
    /// allocate nothing once they have grown to the size.
    void finish(std::string& packet);

    Notation notation() const { return notation_; }

private:
    /// appendControl() to the packet, the raw byte without a call.
    void control(std::uint8_t b);

    Notation notation_;
    std::string out_;
    std::uint32_t sum_ = 0;  ///< raw bytes of the current command
};

/// One packet with the given commands (each code and payload, raw), in
/// notation `n`: begin(type, address), the commands separated by
/// nextCommand(), finish(). An empty command list gives SOH, type, address,
/// STX, EOT.
std::string writePacket(Notation n, char type, std::string_view address, const std::vector<std::string>& commands);

}  // namespace vexil::signproto
