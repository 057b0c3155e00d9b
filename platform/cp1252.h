// Windows-1252, the single-byte code page of the suite's text, where it meets
// Unicode (windows, the control's wide strings).
#pragma once

#include <string>
#include <string_view>

namespace vexil::cp1252 {

/// Each byte to its code point. The five unassigned bytes (0x81, 0x8D, 0x8F,
/// 0x90, 0x9D) map to the C1 control of the same value, as the platform does.
char32_t toUnicode(unsigned char byte);
/// The byte for a code point, or `replacement` when the code page lacks it.
char fromUnicode(char32_t cp, char replacement = '?');

std::u16string toUtf16(std::string_view bytes);
/// UTF-16 (surrogate pairs joined) to bytes; unmappable characters become `replacement`.
std::string fromUtf16(std::u16string_view text, char replacement = '?');
std::string toUtf8(std::string_view bytes);
/// UTF-8 to bytes; malformed sequences and unmappable characters become `replacement`.
std::string fromUtf8(std::string_view text, char replacement = '?');

/// The byte's lower-case letter in the code page (A-Z, the accented capitals
/// 0xC0-0xDE but 0xD7, and 0x8A, 0x8C, 0x8E, 0x9F); other bytes unchanged.
/// Used where names match without regard to letter case.
unsigned char toLower(unsigned char byte);

}  // namespace vexil::cp1252
