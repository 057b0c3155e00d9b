// Conversion of a whole packet to bracket notation, as pager (wireless)
// links need it.
#pragma once

#include <string>
#include <string_view>

namespace vexil::signproto {

/// Converts raw packet bytes: 0x00-0x1F and 0x80-0xFF become ']' and the byte
/// plus 0x20 (modulo 256); 0x20-0x5C and 0x60-0x7D stay; ']', '^', '_', '~'
/// and 0x7F become '_' and two upper-case hex digits. The result decodes back
/// to the input with Decoder in bracket notation.
///
/// The input must be raw: a packet already written in a notation gives its
/// notation characters escaped again; decode() it first (notation.h).
std::string toBracket(std::string_view raw);

}  // namespace vexil::signproto
