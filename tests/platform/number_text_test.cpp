// Integers read from text, in each of the forms the programs' texts use.
#include "platform/number_text.h"

#include <cstdint>
#include <limits>
#include <string>

#include <gtest/gtest.h>

namespace vexil {
namespace {

// A call without a form or range accepts just an optional minus and digits filling the text. "007"
// is 7, so a leading zero does not switch to octal.
TEST(NumberText, TheStrictFormIsTheWholeTextInItsType) {
    struct Case {
        std::string_view text;
        std::optional<int> want;
    };
    // An empty want means nullopt. The last four rows sit on both sides of the limits of a 32-bit
    // int: one step past a limit must give nullopt, not a wrapped number.
    const Case cases[] = {
        {"0", 0},
        {"42", 42},
        {"-7", -7},
        {"007", 7},
        {"", {}},
        {" 1", {}},
        {"1 ", {}},
        {"+1", {}},
        {"1x", {}},
        {"-", {}},
        {"x", {}},
        {"2147483647", 2147483647},
        {"2147483648", {}},
        {"-2147483648", std::numeric_limits<int>::min()},
        {"-2147483649", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(parseInteger<int>(c.text), c.want) << "'" << c.text << "'";

    // An unsigned type refuses the minus sign; strtoul would turn "-1" into its largest value.
    EXPECT_EQ(parseInteger<unsigned>("-1"), std::nullopt);
    EXPECT_EQ(parseInteger<std::uint16_t>("65535"), 65535);
    EXPECT_EQ(parseInteger<std::uint16_t>("65536"), std::nullopt);
    EXPECT_EQ(parseInteger<std::uint64_t>("18446744073709551615"), std::numeric_limits<std::uint64_t>::max());
}

// Both ends of the range are inclusive, so 31 passes 0 to 31, and 32 is refused rather than cut to
// 31.
TEST(NumberText, RangesAndHex) {
    EXPECT_EQ(parseInteger<int>("31", 0, 31), 31);
    EXPECT_EQ(parseInteger<int>("32", 0, 31), std::nullopt);
    EXPECT_EQ(parseInteger<int>("-1", 0, 31), std::nullopt);
    EXPECT_EQ(parseInteger<int>("x", 0, 31), std::nullopt);

    const IntegerForm hex{.base = 16};
    EXPECT_EQ(parseInteger<int>("fF", hex), 255);
    EXPECT_EQ(parseInteger<int>("0x10", hex), std::nullopt);  // no prefix unless asked
    // Eight hex digits fill 32 bits exactly; the next value needs a 33rd bit and is refused.
    EXPECT_EQ(parseInteger<std::uint32_t>("FFFFFFFF", hex), 0xFFFFFFFFu);
    EXPECT_EQ(parseInteger<std::uint32_t>("100000000", hex), std::nullopt);
}

TEST(NumberText, TheFormsOfTheCLibrary) {
    // strtol over a whole value: blanks and a sign before, nothing after.
    const IntegerForm strtolWhole{.leadingBlanks = true, .plusSign = true};
    EXPECT_EQ(parseInteger<long>(" \t+12", strtolWhole), 12);
    EXPECT_EQ(parseInteger<long>("-12", strtolWhole), -12);
    EXPECT_EQ(parseInteger<long>("+-12", strtolWhole), std::nullopt);
    // Blanks may stand before the sign but not between it and the digits.
    EXPECT_EQ(parseInteger<long>("+ 12", strtolWhole), std::nullopt);
    EXPECT_EQ(parseInteger<long>("12 ", strtolWhole), std::nullopt);
    EXPECT_EQ(parseInteger<long>("  ", strtolWhole), std::nullopt);
    // Unlike strtol, which returns LONG_MAX here, overflow gives nullopt unless the form
    // saturates.
    EXPECT_EQ(parseInteger<long>("99999999999999999999", strtolWhole), std::nullopt);

    // atoi: the leading digits count.
    const IntegerForm atoiLike{.leadingBlanks = true, .plusSign = true, .trailingText = true};
    EXPECT_EQ(parseInteger<int>(" 96abc", atoiLike), 96);
    // Trailing text still needs one digit before it. The real atoi returns 0 here, which could not
    // be told from a written zero.
    EXPECT_EQ(parseInteger<int>("abc", atoiLike), std::nullopt);
    EXPECT_EQ(parseInteger<int>("-3,4", atoiLike), -3);

    // "%X": blanks, an optional 0x before a hex digit, the leading digits.
    const IntegerForm scanHex{.base = 16, .leadingBlanks = true, .hexPrefix = true, .trailingText = true};
    EXPECT_EQ(parseInteger<std::uint32_t>(" 0x3FFf,", scanHex), 0x3FFFu);
    EXPECT_EQ(parseInteger<std::uint32_t>("0xg", scanHex), 0u);  // "0", then text
    // With no hex digit after the x, the prefix is not taken and the leading zero is the number.
    EXPECT_EQ(parseInteger<std::uint32_t>("0x", scanHex), 0u);
    EXPECT_EQ(parseInteger<std::uint32_t>("-1", scanHex), std::nullopt);
    EXPECT_EQ(parseInteger<std::uint32_t>("123456789", scanHex), std::nullopt);  // beyond 32 bits
}

TEST(NumberText, ASaturatedNumberStopsAtItsTypesLimit) {
    const IntegerForm profile{.plusSign = true, .trailingText = true, .saturate = true};
    EXPECT_EQ(parseInteger<long>("99999999999999999999x", profile), std::numeric_limits<long>::max());
    EXPECT_EQ(parseInteger<long>("+99999999999999999999", profile), std::numeric_limits<long>::max());
    EXPECT_EQ(parseInteger<long>("-99999999999999999999", profile), std::numeric_limits<long>::min());
    EXPECT_EQ(parseInteger<long>("-9223372036854775808", profile), std::numeric_limits<long>::min());
    // Saturation answers numbers that are too large or too small, not missing digits.
    EXPECT_EQ(parseInteger<long>("x", profile), std::nullopt);
    EXPECT_EQ(parseInteger<std::uint8_t>("300", {.saturate = true}), 255);
    // 300 fits an int, so nothing saturates, and the range check then refuses it.
    EXPECT_EQ(parseInteger<int>("300", 0, 255, {.saturate = true}), std::nullopt)
        << "the type saturates, not the range";
}

TEST(NumberText, TakingANumberOffTheFrontOfAText) {
    std::string_view text = " +12,rest";
    // The text is changed in place: the blank, sign and digits go, and the comma stays for the
    // caller although the form does not ask for trailing text.
    EXPECT_EQ(takeInteger<int>(text, {.leadingBlanks = true, .plusSign = true}), 12);
    EXPECT_EQ(text, ",rest");
    EXPECT_EQ(takeInteger<int>(text), std::nullopt);
    EXPECT_EQ(text, ",rest") << "left as it was";
}

}  // namespace
}  // namespace vexil
