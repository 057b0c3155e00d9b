// Helpers for reading the control codes of a text (commands A and G) that
// carry more than one byte; the interpreter that compiles texts uses them on
// a Decoder over the text.
#pragma once

#include <cstdint>

#include "signproto/notation.h"

namespace vexil::signproto {

/// What an extended-character code (0x08) stands for.
struct Extended {
    enum class Kind {
        Character,              ///< `character` is the character code
        TemperatureCelsius,     ///< 0x08 0x1C: insert the temperature, Celsius
        TemperatureFahrenheit,  ///< 0x08 0x1D: the same in Fahrenheit
        End,                    ///< the text ended before the code was complete
    };
    Kind kind = Kind::End;
    std::uint8_t character = 0;
};

/// Decodes the bytes after a 0x08 that `d` has just read:
///   0x08 c        c + 0x80 (modulo 256)
///   0x1C, 0x1D    temperature insertion (whether the display can show it is
///                 the caller's decision)
///   'z' to '~'    the character '0'
///   any other c   c + 0x60 (modulo 256)
/// Consumes the bytes it uses.
Extended readExtended(Decoder& d);

}  // namespace vexil::signproto
