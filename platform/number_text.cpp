/*
 * Strips leading blanks, a '+' and a hex prefix, in that order and each only where the form allows
 * it, before std::from_chars reads the digits.
 */
#include "platform/number_text.h"

#include <cctype>

namespace vexil::number_text_detail {

std::optional<std::string_view> digitsFrom(std::string_view text, const IntegerForm& form) {
    if (form.leadingBlanks)
        while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
    if (form.plusSign && !text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        // from_chars would take the '-' of "+-5".
        if (!text.empty() && text.front() == '-') return std::nullopt;
    }
    // "0x1F" becomes "1F", but "0xg" stays whole, so its leading 0 still reads as a number.
    if (form.hexPrefix && form.base == 16 && text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X') &&
        std::isxdigit(static_cast<unsigned char>(text[2])))
        text.remove_prefix(2);
    // May be empty or hold no digits; from_chars in takeInteger then refuses it.
    return text;
}

}  // namespace vexil::number_text_detail
