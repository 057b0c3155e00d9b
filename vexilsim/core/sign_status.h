// The simulated sign's error status register and its answer to a
// read-status request.
//
// The register collects the conditions the sign has seen since it was last
// cleared (clear-errors, E4). The simulator sets three of the bits:
//   0x20 a command code or read request it does not know, or clock data
//        that do not read;
//   0x10 a checksum that does not match its command;
//   0x08 a packet too long for its receive buffer.
// Serial time-outs, framing and parity errors (0x04, 0x02, 0x01) cannot
// happen on a simulated line and stay clear.
//
// The answer: SOH, "000", STX, 'E', '*', the status byte, ETX, the
// command's checksum (four upper-case hex digits), EOT, all raw. The status
// byte is 0x40 with the condition bits or-ed in: a reader takes the byte
// two places after the first 'E' and counts 0 as "no response", so a sign
// without errors answers 0x40 ('@'), which names no condition. The header
// is "000" whatever the sign's own address, so no 'E' of an address can
// stand before the command.
//
// Thread-safety: none; the line handlers use it on one thread.
#pragma once

#include <cstdint>
#include <string>

#include "signproto/status.h"

namespace vexil::sim {

/// The bit that every answered status byte carries.
inline constexpr std::uint8_t kStatusAnswerBase = 0x40;

class SignStatusRegister {
public:
    void set(signproto::StatusCondition condition) { bits_ |= static_cast<std::uint8_t>(condition); }
    void clear() { bits_ = 0; }
    /// The condition bits now set.
    std::uint8_t bits() const { return bits_; }
    bool has(signproto::StatusCondition condition) const { return (bits_ & static_cast<std::uint8_t>(condition)) != 0; }
    /// The status byte as answered: kStatusAnswerBase | bits().
    std::uint8_t answerByte() const { return static_cast<std::uint8_t>(kStatusAnswerBase | bits_); }

private:
    std::uint8_t bits_ = 0;
};

/// The answer to a read-status request with `statusByte` (see above).
std::string statusAnswer(std::uint8_t statusByte);

}  // namespace vexil::sim
