#include "platform/cp1252.h"

#include <set>

#include <gtest/gtest.h>

namespace vexil {
namespace {

std::string allBytes() {
    std::string s;
    for (int b = 0; b < 256; ++b) s += static_cast<char>(b);
    return s;
}

TEST(Cp1252, TheBlock80To9F) {
    struct Case {
        unsigned char byte;
        char32_t cp;
    };
    const Case cases[] = {
        {0x80, U'\u20AC'},
        {0x82, U'\u201A'},
        {0x83, U'\u0192'},
        {0x85, U'\u2026'},
        {0x88, U'\u02C6'},
        {0x8A, U'\u0160'},
        {0x8C, U'\u0152'},
        {0x8E, U'\u017D'},
        {0x91, U'\u2018'},
        {0x92, U'\u2019'},
        {0x93, U'\u201C'},
        {0x94, U'\u201D'},
        {0x96, U'\u2013'},
        {0x97, U'\u2014'},
        {0x98, U'\u02DC'},
        {0x99, U'\u2122'},
        {0x9A, U'\u0161'},
        {0x9C, U'\u0153'},
        {0x9F, U'\u0178'},
        // Unassigned: the C1 control of the same value.
        {0x81, 0x81},
        {0x8D, 0x8D},
        {0x8F, 0x8F},
        {0x90, 0x90},
        {0x9D, 0x9D},
        // Around the block.
        {0x00, 0x00},
        {0x7F, 0x7F},
        {0xA0, 0xA0},
        {0xE9, 0xE9},
        {0xFF, 0xFF},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(cp1252::toUnicode(c.byte), c.cp) << int(c.byte);
        EXPECT_EQ(static_cast<unsigned char>(cp1252::fromUnicode(c.cp)), c.byte) << int(c.byte);
    }
    // The 27 assigned bytes of the block all leave Latin-1, each to its own character.
    std::set<char32_t> seen;
    for (int b = 0x80; b <= 0x9F; ++b) {
        const char32_t cp = cp1252::toUnicode(static_cast<unsigned char>(b));
        if (b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D) continue;
        EXPECT_GT(cp, 0xFFu) << b;
        seen.insert(cp);
    }
    EXPECT_EQ(seen.size(), 27u);
}

TEST(Cp1252, EveryByteRoundTrips) {
    const std::string bytes = allBytes();
    const std::u16string wide = cp1252::toUtf16(bytes);
    ASSERT_EQ(wide.size(), 256u);
    EXPECT_EQ(wide[0x80], u'\u20AC');
    EXPECT_EQ(cp1252::fromUtf16(wide), bytes);
    const std::string utf8 = cp1252::toUtf8(bytes);
    EXPECT_EQ(cp1252::fromUtf8(utf8), bytes);
    EXPECT_EQ(cp1252::toUtf8("caf\xE9 \x80 \x99"), "caf\xC3\xA9 \xE2\x82\xAC \xE2\x84\xA2");
}

TEST(Cp1252, WhatTheCodePageLacks) {
    EXPECT_EQ(cp1252::fromUnicode(U'\u0100'), '?');
    EXPECT_EQ(cp1252::fromUnicode(0x80), '?');  // a C1 control that no byte stands for
    EXPECT_EQ(cp1252::fromUnicode(0x9F), '?');
    EXPECT_EQ(cp1252::fromUnicode(U'\U0001F600', '_'), '_');
    EXPECT_EQ(cp1252::fromUtf16(u"a\u20AC\u0100b", '#'), "a\x80#b");
    // A surrogate pair is one character; lone surrogates are replaced one by one.
    EXPECT_EQ(cp1252::fromUtf16(u"x\U0001F600y"), "x?y");
    EXPECT_EQ(cp1252::fromUtf16(std::u16string{u'a', char16_t(0xD800), u'b', char16_t(0xDC00)}), "a?b?");
    EXPECT_EQ(cp1252::fromUtf16(std::u16string{char16_t(0xDBFF)}), "?");
}

TEST(Cp1252, MalformedUtf8) {
    struct Case {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {"caf\xC3\xA9", "caf\xE9"},
        {"\xE2\x82\xAC", "\x80"},
        {"\xF0\x9F\x98\x80!", "?!"},  // outside the code page
        {"\xC3", "?"},                // cut short at the end
        {"\xE2\x82"
         "A",
         "?A"},                        // cut short before a plain byte
        {"\x80\xBF", "??"},            // continuation bytes alone
        {"\xC0\xAF", "??"},            // overlong
        {"\xE0\x80\x80", "???"},       // overlong
        {"\xED\xA0\x80", "???"},       // a surrogate
        {"\xF4\x90\x80\x80", "????"},  // past U+10FFFF
        {"\xF5\x80", "??"},
        {"\xFF"
         "a\xFE",
         "?a?"},
        {"\xC2\xA0\xC2\x80", "\xA0?"},  // U+0080: a C1 control that no byte stands for
        {"\xC2\x81", "\x81"},           // but U+0081 has its byte
    };
    for (const Case& c : cases) EXPECT_EQ(cp1252::fromUtf8(c.in), c.out) << c.in;
    EXPECT_EQ(cp1252::fromUtf8(std::string_view("a\0b", 3)), std::string("a\0b", 3));
}

TEST(Cp1252, LowerCase) {
    const std::pair<unsigned char, unsigned char> cases[] = {
        {'A', 'a'},   {'Z', 'z'},   {'a', 'a'},   {'[', '['},   {0xC0, 0xE0}, {0xC9, 0xE9}, {0xDE, 0xFE},
        {0xD7, 0xD7}, {0xDF, 0xDF}, {0x8A, 0x9A}, {0x8C, 0x9C}, {0x8E, 0x9E}, {0x9F, 0xFF}, {0x80, 0x80},
    };
    for (auto [in, out] : cases) EXPECT_EQ(cp1252::toLower(in), out) << int(in);
}

}  // namespace
}  // namespace vexil
