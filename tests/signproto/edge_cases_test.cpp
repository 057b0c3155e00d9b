// The protocol's edge cases, one row each.
#include <ctime>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "signproto/control.h"
#include "signproto/notation.h"
#include "signproto/packet_writer.h"
#include "signproto/packets.h"
#include "signproto/reader.h"
#include "signproto/text.h"
#include "tests/support/calendar.h"

namespace vexil::signproto {
namespace {

using namespace std::string_literals;

// Broken-down times as the packets take them: no zone, nothing normalised.
using vexil::test_support::civilTime;

// Raw form of a header: SOH, the sign type Z, the address 00, and STX. clockPacket takes it as it
// stands and puts the commands straight after the STX, so the expected clock packet below starts
// with this same string.
const std::string kRawHeader = "\x01Z00\x02"s;

// Decoded text of the first text command of a payload.
std::string firstText(const std::string& payload) {
    // Overrides only the text callback, so pictures pass without touching `seen`. `seen` is needed
    // beside `text` because a text command may be empty and still count as found.
    struct Visitor : PacketVisitor {
        std::string text;
        bool seen = false;
        void onText(const TextCommand& cmd) override {
            if (seen) return;
            seen = true;
            // cmd.text still holds the characters as written in the payload, so it has to be
            // decoded in the notation the reader worked with. With "_01Z00_02AA]x_03" that is the
            // underscore notation, where "]x" stays two plain characters.
            text = decode(cmd.text, cmd.notation);
        }
    } v;
    readPacket(payload, v);
    return v.seen ? v.text : "<none>";
}

// `actual` is a function rather than a finished string, so a row's packet is built inside the
// running test and not while the table is being initialised.
struct EdgeCase {
    const char* name;
    std::function<std::string()> actual;
    std::string expected;
};

// Literals are split after a hex escape when a hex digit follows, since "\x02E4" would be read as
// one long escape. Checksums can be worked out by hand: "E 0705" sums to 0x131, and STX and ETX
// add 5, which gives 0136.
const EdgeCase kCases[] = {
    {"clear-errors packet for Z/00 is SOH Z 0 0 STX E 4 EOT, no checksum",
     [] { return clearErrorsPacket(Notation::Raw, makeAddress('Z', "00")); },
     "\x01Z00\x02"
     "E4\x04"s},
    {"clear-errors packet behind the preamble",
     [] { return preamble() + clearErrorsPacket(Notation::Raw, makeAddress('Z', 0)); },
     std::string(20, '\0') + "\x01Z00\x02"
                             "E4\x04"s},
    {"E'M alone has the checksum 00BE", [] { return checksumText(checksum("E'M")); }, "00BE"},
    {"clock packet for 07:05 on Sunday 2 March 2003, 24-hour",
     [] { return clockPacket(kRawHeader, civilTime(2003, 3, 2, 7, 5), 0, true); },
     kRawHeader + "E'M\x03"
                  "00BE\x02"
                  "E 0705\x03"
                  "0136\x02"
                  "E&1\x03"
                  "00A1\x02"
                  "E;030203\x04"s},
    {"year 2000 gives the digits 00",
     [] {
         // The date is the last command, so cutting from "E;" to the end also checks the closing
         // EOT. The digits run month, day, year: 12/31/1999 is 123199. If "E;" were missing,
         // substr would throw and the test would fail.
         const std::string p = clockPacket(kRawHeader, civilTime(2000, 1, 1, 12, 0), 0, true);
         return p.substr(p.find("E;"));
     },
     "E;010100\x04"s},
    {"year 1999 gives the digits 99",
     [] {
         const std::string p = clockPacket(kRawHeader, civilTime(1999, 12, 31, 12, 0), 0, true);
         return p.substr(p.find("E;"));
     },
     "E;123199\x04"s},
    {"0x08 0x08 A gives the character 0xC1",
     [] {
         Decoder d("\x08\x08"
                   "A",
                   Notation::Raw);
         // Consumes the first 0x08, because readExtended starts at the byte after it. It then sees
         // 0x08 and 'A' (0x41), and the result is 0x41 + 0x80 = 0xC1.
         d.next();
         const Extended e = readExtended(d);
         return e.kind == Extended::Kind::Character ? std::string(1, static_cast<char>(e.character)) : "<none>"s;
     },
     "\xC1"s},
    {"payload starting with _01 decodes _02 as STX and keeps ]", [] { return firstText("_01Z00_02AA]x_03"); }, "]x"},
    {"payload starting with ]! decodes _41 as A", [] { return firstText("]!Z00]\"AA_41]$"); }, "A"},
};

TEST(SignProtocolEdgeCases, Table) {
    for (const EdgeCase& c : kCases) {
        EXPECT_EQ(c.actual(), c.expected) << c.name;
    }
}

}  // namespace
}  // namespace vexil::signproto
