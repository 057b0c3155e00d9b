/*
 * Decodes the one or two bytes behind an extended-character code into a character or a temperature
 * request; a text that ends too early leaves the kind at End.
 */
#include "signproto/text.h"

#include "signproto/control.h"

namespace vexil::signproto {

Extended readExtended(Decoder& d) {
    Extended e;
    auto c = d.next();
    if (!c) return e;
    if (*c == kTxtExtended) {
        c = d.next();
        if (!c) return e;
        e.kind = Extended::Kind::Character;
        e.character = static_cast<std::uint8_t>(*c + 0x80);
        return e;
    }
    if (*c == 0x1C) {
        e.kind = Extended::Kind::TemperatureCelsius;
    } else if (*c == 0x1D) {
        e.kind = Extended::Kind::TemperatureFahrenheit;
    } else {
        e.kind = Extended::Kind::Character;
        // The cast wraps: 0x20 gives 0x80, 0xA0 gives 0x00.
        e.character = (*c >= 'z' && *c <= '~') ? static_cast<std::uint8_t>('0') : static_cast<std::uint8_t>(*c + 0x60);
    }
    return e;
}

}  // namespace vexil::signproto
