// Address lists of job-file headers, header length, and sign status answers.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "signproto/header.h"
#include "signproto/status.h"

namespace vexil::signproto {
namespace {

using namespace std::string_literals;

// Joins the entries with commas, each as its type letter and address digits, so that a whole list
// compares as one string: Z at 01 and A at 02 give "Z01,A02". An empty list gives an empty string.
std::string listText(const std::vector<AddressEntry>& list) {
    std::string s;
    for (const AddressEntry& e : list) {
        if (!s.empty()) s += ',';
        s += e.type;
        s += e.addressText();
    }
    return s;
}

TEST(AddressList, Table) {
    struct Case {
        const char* name;
        std::string file;
        std::string list;
    };
    // An address is a group of three characters, a type and two digits, followed by one separator
    // of whatever value, here a comma or 0x7F. The list ends at STX or at the end of the data. A
    // group that is not complete is dropped: in "Z01,Z0" only Z01 is left.
    const Case cases[] = {
        {"one sign, raw",
         "\x01Z01\x02"
         "AAtext"s,
         "Z01"},
        {"three signs, any separator",
         "\x01Z01,A02\x7f"
         "Z1F\x02"
         "AA"s,
         "Z01,A02,Z1F"},
        {"underscore notation", "_01Z01,Z02_02AA", "Z01,Z02"},
        {"bracket notation", "]!Z01,Z02]\"AA", "Z01,Z02"},
        {"ends at the end of the data", "\x01Z01,Z02"s, "Z01,Z02"},
        {"group cut short by the data", "\x01Z01,Z0"s, "Z01"},
        {"header shorter than one group",
         "\x01Z\x02"
         "AA"s,
         ""},
        {"no groups at all",
         "\x01\x02"
         "AAtext"s,
         ""},
        {"empty file", "", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(listText(readAddressList(c.file)), c.list) << c.name;
}

TEST(AddressList, MakeAddress) {
    // A number is written as two uppercase hex digits of its low byte: 171 is AB, and 256 + 5
    // wraps round to 05.
    EXPECT_EQ(makeAddress('Z', 0).addressText(), "00");
    EXPECT_EQ(makeAddress('Z', 171).addressText(), "AB");
    EXPECT_EQ(makeAddress('Z', 256 + 5).addressText(), "05");
    // Text is treated differently from a number: one digit is padded on the left, two are kept,
    // and three are not shortened but give the address 00.
    EXPECT_EQ(makeAddress('Z', "7").addressText(), "07");
    EXPECT_EQ(makeAddress('Z', "7F").addressText(), "7F");
    EXPECT_EQ(makeAddress('Z', "7FF").addressText(), "00");
}

TEST(HeaderLength, UpToTheFirstStxInTheNotation) {
    // The length counts characters as written and includes the STX itself. Here that is 1 + 3 + 1
    // = 5; in the underscore row below it is 3 + 3 + 1 + 3 + 3 = 13.
    EXPECT_EQ(headerLength("\x01Z01\x02"
                           "AAx"s),
              5u);
    EXPECT_EQ(headerLength("_01Z01,Z02_02AAx"), 13u);
    EXPECT_EQ(headerLength("]!Z01]\"AAx"), 7u);
    EXPECT_EQ(headerLength("]!Z01_02AAx"), 8u);  // bracket notation accepts _02 too
    // Without an STX there is no complete header, and the length is 0 rather than the size of the
    // data.
    EXPECT_EQ(headerLength("\x01Z01"s), 0u);
    EXPECT_EQ(headerLength(""), 0u);
}

TEST(SignStatus, Decoding) {
    using C = StatusCondition;
    struct Case {
        const char* name;
        std::string answer;
        bool responded;
        std::vector<C> conditions;
    };
    // The status byte is the second one after the first 'E'. Its low six bits name conditions,
    // listed from 0x20 down to 0x01: 0x11 is 0x10 (checksum) and then 0x01 (parity). A byte of
    // 0xC0 counts as an answer with no conditions, while a zero byte counts as no answer at all.
    const Case cases[] = {
        {"checksum and parity, in bit order",
         "\x01"
         "000\x02"
         "E*\x11\x04"s,
         true,
         {C::ChecksumError, C::ParityError}},
        {"every bit, highest first",
         "E*\x3f"s,
         true,
         {C::IllegalCommand, C::ChecksumError, C::BufferOverflow, C::SerialTimeout, C::FramingError, C::ParityError}},
        {"bits above 0x20 name nothing", "E*\xc0"s, true, {}},
        {"the first E counts",
         "xE*\x08"
         "E*\x01"s,
         true,
         {C::BufferOverflow}},
        {"zero status byte", "E*\x00"s, false, {}},
        {"no E", "\x01Z00\x04"s, false, {}},
        {"E too close to the end", "E*", false, {}},
        {"empty answer", "", false, {}},
    };
    for (const Case& c : cases) {
        const SignStatus s = decodeStatus(c.answer);
        EXPECT_EQ(s.responded, c.responded) << c.name;
        // Comparing the vectors checks the order as well as the content, so a decoder that listed
        // the lowest bit first would fail.
        EXPECT_EQ(s.conditions, c.conditions) << c.name;
    }
    EXPECT_EQ(statusByte("E*\x11"), 0x11);
}

}  // namespace
}  // namespace vexil::signproto
