// The display rule for bytes that a window shows from a profile file, a
// submission or a log (site names, phone numbers, log lines): valid UTF-8
// that holds a byte above 127 is read as UTF-8, anything else as
// Windows-1252. The stored bytes never change; only what is shown.
#pragma once

#include <string>
#include <string_view>

namespace vexil::txhub {

/// True when `bytes` is well-formed UTF-8 (no overlong forms, no surrogates,
/// nothing above U+10FFFF).
bool isValidUtf8(std::string_view bytes);

/// `bytes` as UTF-16 by the display rule.
std::u16string displayUtf16(std::string_view bytes);

}  // namespace vexil::txhub
