// Notation detection, the byte-by-byte decoder and the encoders.
#include "signproto/notation.h"

#include <string>

#include <gtest/gtest.h>

#include "signproto/bracket.h"
#include "signproto/control.h"

namespace vexil::signproto {
namespace {

using namespace std::string_literals;

// The counter is an int because an 8-bit one could never reach 256. Bytes are appended one at a
// time, so the zero byte at the start is kept and does not end the string.
std::string allBytes() {
    std::string s;
    for (int i = 0; i < 256; ++i) s += static_cast<char>(i);
    return s;
}

TEST(Notation, DetectedFromTheFirstByte) {
    EXPECT_EQ(detectNotation("_01Z00"), Notation::Underscore);
    EXPECT_EQ(detectNotation("]!Z00"), Notation::Bracket);
    EXPECT_EQ(detectNotation("\x01Z00"), Notation::Raw);
    EXPECT_EQ(detectNotation("Z00"), Notation::Raw);
    EXPECT_EQ(detectNotation(""), Notation::Raw);
}

TEST(Notation, DecoderRules) {
    struct Case {
        const char* name;
        std::string input;
        Notation notation;
        std::string decoded;
    };
    // In bracket notation the byte after ']' is lowered by 0x20 modulo 256: '!' (0x21) gives 0x01,
    // and 0x05 wraps round to 0xE5. An escape that is incomplete or lacks hex digits is no error;
    // its characters come out unchanged, as with "_zz_4" and a ']' at the end.
    const Case cases[] = {
        {"underscore hex either case", "_02_1b_1B", Notation::Underscore, "\x02\x1b\x1b"s},
        {"underscore keeps ]", "]!x", Notation::Underscore, "]!x"},
        {"underscore without hex digits is a character", "_zz_4", Notation::Underscore, "_zz_4"},
        {"underscore truncated at the end", "A_0", Notation::Underscore, "A_0"},
        {"bracket: ] c is c - 0x20", "]!]\"]#]$", Notation::Bracket, "\x01\x02\x03\x04"s},
        {"bracket also accepts _hh", "_41]=", Notation::Bracket, "A\x1d"s},
        {"bracket wraps below 0x20", "]\x05", Notation::Bracket, "\xe5"s},
        {"bracket lone ] at the end", "ab]", Notation::Bracket, "ab]"},
        {"raw is as it stands", "_01]!", Notation::Raw, "_01]!"},
        {"empty", "", Notation::Bracket, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(decode(c.input, c.notation), c.decoded) << c.name;
}

TEST(Notation, DecoderTracksEncodedPositions) {
    // Positions count written characters: "_02" takes 0 to 2, 'A' is at 3, "]x" at 4 and 5, and
    // the cut-off "_0" at 6 and 7. peek and nextLength look at the next decoded byte without
    // moving on.
    Decoder d("_02A]x_0", Notation::Underscore);
    EXPECT_EQ(d.nextLength(), 3u);
    EXPECT_EQ(d.peek(), 0x02);
    EXPECT_EQ(d.next(), 0x02);
    EXPECT_EQ(d.position(), 3u);
    EXPECT_EQ(d.next(), 'A');
    EXPECT_EQ(d.rest(), "]x_0");
    // seek takes a written position as well. From 6, "_0" is too short for an escape, so it comes
    // out as two separate characters.
    d.seek(6);
    EXPECT_EQ(d.next(), '_');
    EXPECT_EQ(d.next(), '0');
    EXPECT_EQ(d.next(), std::nullopt);
    EXPECT_EQ(d.peek(), std::nullopt);
    EXPECT_EQ(d.nextLength(), 0u);
    // A position past the end is allowed and leaves the decoder at its end.
    d.seek(1000);
    EXPECT_TRUE(d.atEnd());
}

// The decoder works on any sub-range with the notation of the whole payload.
TEST(Notation, DecoderOnASubRange) {
    const std::string payload = "_01Z00_02AA]x_0D_03";
    // The view starts after "_01Z00_02AA", which is 11 characters, and points into `payload`, so
    // `payload` must outlive it.
    const std::string_view text = std::string_view(payload).substr(11, 8);  // "]x_0D_03"
    EXPECT_EQ(detectNotation(text), Notation::Bracket);                     // alone it would look bracketed
    EXPECT_EQ(decode(text, Notation::Underscore), "]x\x0d\x03"s);
}

TEST(Notation, ReadHexStopsAtTerminators) {
    // The first two reads take "1f" and "ZZ". The third takes '2' and then meets ETX, so it gives
    // no value: the '2' is used up, but the terminator is left for the caller to see.
    Decoder d("1fZZ2\x03", Notation::Raw);
    EXPECT_EQ(readHex(d, 2), 0x1Fu);
    EXPECT_EQ(readHex(d, 2), 0u);  // non-hex digits count as 0
    EXPECT_EQ(readHex(d, 2), std::nullopt);
    EXPECT_EQ(d.peek(), 0x03);  // the terminator stays
}

TEST(Notation, FindAnyByteFindsTheEarliestOfTheSet) {
    using namespace std::string_view_literals;
    // When none of the bytes occurs, the result is the length of the input: 4 for "ABCD" and 0 for
    // an empty one. A caller can thus cut at the result without a separate test for a miss.
    const struct {
        std::string_view bytes;
        std::size_t at;
    } cases[] = {{"ABC\x03"
                  "D\x02"sv,
                  3},
                 {"\x04\x03"sv, 0},
                 {"AB\x02\x03"sv, 2},
                 {"ABCD"sv, 4},
                 {""sv, 0}};
    for (const auto& c : cases) EXPECT_EQ(findAnyByte(c.bytes, {kStx, kEtx, kEot}), c.at) << c.bytes;
}

TEST(Notation, EncodeDecodeRoundTripsEveryByte) {
    const std::string bytes = allBytes();
    for (Notation n : {Notation::Raw, Notation::Underscore, Notation::Bracket}) {
        EXPECT_EQ(decode(encode(bytes, n), n), bytes) << static_cast<int>(n);
    }
    // The escape character must itself be escaped, or a plain '_' followed by two hex digits would
    // decode as a single byte. ']' has no meaning in underscore notation and stays as it is, while
    // bracket notation writes both as hex.
    EXPECT_EQ(encode("\x01Z00\x02"
                     "A_]"s,
                     Notation::Underscore),
              "_01Z00_02A_5F]");
    EXPECT_EQ(encode("\x01Z00\x02"
                     "A_]"s,
                     Notation::Bracket),
              "]!Z00]\"A_5F_5D");
}

// Calls append to the same string, so one text can mix notations here. 0x1B becomes "_1B" with
// uppercase digits, and 0x04 becomes ']' and 0x24, which is '$'.
TEST(Notation, AppendControl) {
    std::string out;
    appendControl(out, Notation::Underscore, 0x1B);
    appendControl(out, Notation::Bracket, 0x04);
    appendControl(out, Notation::Raw, 0x03);
    EXPECT_EQ(out, "_1B]$\x03"s);
}

TEST(BracketConversion, ClassesOfBytes) {
    struct Case {
        std::string raw, bracket;
    };
    // Bytes 0x00-0x1F and 0x80-0xFF become ']' and the byte plus 0x20, modulo 256: 0x1F gives '?',
    // and 0xE0 wraps round to 0x00. The characters ]^_~ and 0x7F are written as hex instead, and
    // other printable ones stay as they are.
    const Case cases[] = {
        {"\x01Z00\x02"
         "E'M\x03"s,
         "]!Z00]\"E'M]#"},
        {"\x00\x1f"s, "] ]?"},
        {"\x80\xdf\xe0\xff"s, "]\xa0]\xff]\x00]\x1f"s},
        {" \\`}", " \\`}"},
        {"]^_~\x7f", "_5D_5E_5F_7E_7F"},
    };
    for (const Case& c : cases) EXPECT_EQ(toBracket(c.raw), c.bracket);
}

TEST(BracketConversion, DecodesBackToTheInput) {
    const std::string bytes = allBytes();
    const std::string converted = toBracket(bytes);
    EXPECT_EQ(detectNotation(converted), Notation::Bracket);
    // No notation is passed, so decode has to detect it from the first character. That works here
    // because the first byte, 0x00, is converted to "] ", which starts with ']'.
    EXPECT_EQ(decode(converted), bytes);
}

}  // namespace
}  // namespace vexil::signproto
