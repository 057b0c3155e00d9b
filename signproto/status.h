// Decoding a sign's answer to the read-status packet.
//
// The answer carries 'E', '*' and the status byte; the status byte is the
// byte two positions after the first 'E' of the answer. No 'E', a status
// position beyond the answer, or a zero status byte mean that the sign did
// not respond. The caller owns the texts shown for each condition.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

namespace vexil::signproto {

/// Bits of the error status register.
enum class StatusCondition : std::uint8_t {
    IllegalCommand = 0x20,  ///< illegal command code, file label or special function
    ChecksumError = 0x10,   ///< serial checksum error
    BufferOverflow = 0x08,  ///< insufficient buffer space
    SerialTimeout = 0x04,   ///< serial time-out
    FramingError = 0x02,    ///< bit framing error (wrong baud rate)
    ParityError = 0x01,     ///< parity error
};

/// The conditions from the highest tested bit down, the order in which they
/// are reported.
inline constexpr std::array<StatusCondition, 6> kStatusConditionOrder = {
    StatusCondition::IllegalCommand, StatusCondition::ChecksumError, StatusCondition::BufferOverflow,
    StatusCondition::SerialTimeout,  StatusCondition::FramingError,  StatusCondition::ParityError};

/// The status byte of `answer`, or 0 when the sign did not respond (see above).
std::uint8_t statusByte(std::string_view answer);

/// The conditions set in `status`, in kStatusConditionOrder. Bits above 0x20
/// name no condition and are not listed.
std::vector<StatusCondition> statusConditions(std::uint8_t status);

/// Decoded answer.
struct SignStatus {
    bool responded = false;  ///< false: report "no response"
    std::uint8_t status = 0;
    std::vector<StatusCondition> conditions;  ///< empty when not responded
};
SignStatus decodeStatus(std::string_view answer);

}  // namespace vexil::signproto
