// Integers read from text: the command lines' values and the settings'
// fields. One checked reading over std::from_chars: a number that does not
// fit its type does not read (no wrap-around; clamped only when asked), and
// the form of the text around the digits is the caller's choice. The defaults are the
// strictest form; the flags let a caller keep what the C library's strtol,
// atoi or "%X" accept, where its texts have always been read so.
#pragma once

#include <charconv>
#include <concepts>
#include <limits>
#include <optional>
#include <string_view>

namespace vexil {

/// How the text around an integer's digits may look.
struct IntegerForm {
    int base = 10;               ///< 10, or 16 (digits in either case)
    bool leadingBlanks = false;  ///< white space before the number is skipped, as strtol and atoi do
    bool plusSign = false;       ///< a '+' may stand before the digits ('-' always may for a signed type)
    bool hexPrefix = false;      ///< base 16: "0x" or "0X" before a hex digit is skipped, as "%X" does
    bool trailingText = false;   ///< only the leading digits count and what follows them is ignored, as atoi
    bool saturate = false;       ///< a number beyond T reads as T's limit on its side, as profile integers do
};

namespace number_text_detail {
/// The text from the first digit (or the '-' of a signed type) on, after the
/// blanks, the '+' and the prefix that `form` allows; nullopt when a '+' is
/// followed by another sign.
std::optional<std::string_view> digitsFrom(std::string_view text, const IntegerForm& form);
}  // namespace number_text_detail

/// Reads the integer at the front of `text` and takes it (and the blanks and
/// sign before it) off; `text` is left as it was when none reads there.
template <std::integral T>
std::optional<T> takeInteger(std::string_view& text, const IntegerForm& form = {}) {
    const std::optional<std::string_view> digits = number_text_detail::digitsFrom(text, form);
    if (!digits) return std::nullopt;
    T value{};
    const auto [end, ec] = std::from_chars(digits->data(), digits->data() + digits->size(), value, form.base);
    if (ec == std::errc::result_out_of_range && form.saturate)
        value = digits->front() == '-' ? std::numeric_limits<T>::min() : std::numeric_limits<T>::max();
    else if (ec != std::errc()) return std::nullopt;
    text.remove_prefix(static_cast<std::size_t>(end - text.data()));
    return value;
}

/// The integer that `text` is: the whole text, unless `form` allows text
/// after the digits. Empty text, text without digits and a number beyond T
/// do not read.
template <std::integral T>
std::optional<T> parseInteger(std::string_view text, const IntegerForm& form = {}) {
    const std::optional<T> value = takeInteger<T>(text, form);
    if (!value || (!text.empty() && !form.trailingText)) return std::nullopt;
    return value;
}

/// As parseInteger, and only a value from `low` to `high` (both included) reads.
template <std::integral T>
std::optional<T> parseInteger(std::string_view text, T low, T high, const IntegerForm& form = {}) {
    const std::optional<T> value = parseInteger<T>(text, form);
    if (!value || *value < low || *value > high) return std::nullopt;
    return value;
}

}  // namespace vexil
