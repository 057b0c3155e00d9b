// The test message for one target, as the four writes that go out in turn.
// A target is every sign at once (broadcast, address "00") or one sign
// address 1-255, written as two upper-case hexadecimal digits. Writes 1 and
// 2 form one packet, a memory configuration for text file A; writes 3 and 4
// a second, the text of file A that shows the address and the pass number.
// No zero bytes go before them.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace vexil::probe {

inline constexpr int kFirstAddress = 1;
inline constexpr int kLastAddress = 255;

/// "01" to "FF" for 1-255.
std::string addressText(int address);

/// The four writes for `address` (nullopt: broadcast) with `passNumber` as
/// its digits ("" for the first pass).
std::array<std::string, 4> testMessage(std::optional<int> address, std::string_view passNumber);

/// The four writes of testMessage() one after the other, in one buffer: the
/// same bytes on the line, handed to the link in one write.
std::string testMessageBytes(std::optional<int> address, std::string_view passNumber);

}  // namespace vexil::probe
