// The packet reader: commands handed over, skipped, cut short; pictures;
// write-then-read round trips in the three notations.
#include "signproto/reader.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "signproto/control.h"
#include "signproto/notation.h"
#include "signproto/packet_writer.h"

namespace vexil::signproto {
namespace {

using namespace std::string_literals;

// Writes the declared height and width and then the rows that were really read, so a cut-off
// picture shows the difference: "5x5:1" is a 5 by 5 picture with a single dot. Dots become hex
// digits and must be 0 to 15, since they index the digit string directly.
std::string pictureText(const Picture& p) {
    std::string s = std::to_string(p.height) + "x" + std::to_string(p.width) + ":";
    for (std::size_t r = 0; r < p.rows.size(); ++r) {
        if (r > 0) s += '/';
        for (std::uint8_t dot : p.rows[r]) s += "0123456789ABCDEF"[dot];
    }
    return s;
}

// Records each command as one line: "A a:text", "I 1:2x3:123/555", "M name:...".
struct Recorder : PacketVisitor {
    // One decoded line per text or picture, in the order the reader calls back. Commands that the
    // reader skips leave no trace, so an empty list means that nothing was handed over.
    std::vector<std::string> events;
    std::vector<std::string> commands;  // the encoded copies
    void onText(const TextCommand& c) override {
        events.push_back(std::string(1, c.code) + " " + static_cast<char>(c.label) + ":" + decode(c.text, c.notation));
        // Builds a string of its own from the command, so the tests can read it again after
        // readPacket has returned.
        commands.emplace_back(c.command);
    }
    void onPicture(const PictureCommand& c) override {
        // An "I" picture is known by its one-character label, while an "M" picture has a
        // nine-character name, padded with spaces as in "LOGO     ".
        const std::string id = c.code == kCmdPicture ? std::string(1, static_cast<char>(c.label)) : c.name;
        events.push_back(std::string(1, c.code) + " " + id + ":" + pictureText(c.picture));
        commands.emplace_back(c.command);
    }
};

// Leaves the notation to the first byte of the payload. That suits whole packets, but can go wrong
// for a single command cut out of one.
std::vector<std::string> read(const std::string& payload) {
    Recorder r;
    readPacket(payload, r);
    return r.events;
}

// Takes the notation from the caller, for a command copy whose first byte may point to a different
// one.
std::vector<std::string> read(const std::string& payload, Notation n) {
    Recorder r;
    readPacket(payload, n, r);
    return r.events;
}

using Events = std::vector<std::string>;

TEST(PacketReader, CommandsAndMalformedInput) {
    struct Case {
        const char* name;
        std::string payload;
        Events events;
    };
    // In a picture, 0x11 starts a run: two hex digits and then a pixel, giving one dot more than
    // the number says. So 0x11 "025" is 555, and 0x11 "FF7" is 256 dots, of which only those
    // within the width are kept. A size has two digits each for height and width in "I" and four
    // in "M", and digits that are not hex count as 0. Text ends only at ETX, EOT or the end of the
    // data, but a picture also ends at the next STX.
    const Case cases[] = {
        {"empty payload", "", {}},
        {"lone STX", "\x02"s, {}},
        {"text without its label",
         "\x02"
         "A"s,
         {}},
        {"empty text at the end",
         "\x02"
         "AA"s,
         {"A A:"}},
        {"text missing ETX and EOT runs to the end",
         "\x01Z00\x02"
         "AAhello"s,
         {"A A:hello"}},
        {"text ends at ETX, then a string after the checksum",
         "\x01Z00\x02"
         "Aaone\x03"
         "1234\x02"
         "Gbtwo\x04"s,
         {"A a:one", "G b:two"}},
        {"E and F are skipped",
         "\x01Z00\x02"
         "E$AAU0100FF00\x03"
         "0000\x02"
         "F*\x02"
         "GBhi\x04"s,
         {"G B:hi"}},
        {"unknown code is skipped",
         "\x02Xjunk\x02"
         "AAok\x04"s,
         {"A A:ok"}},
        {"the byte after STX is always the code",
         "\x02\x02"
         "AAx\x04"s,
         {}},
        {"STX inside a text does not end it",
         "\x02"
         "AAx\x02y\x04"s,
         {"A A:x\x02y"s}},
        {"underscore cut short", "_0", {}},
        {"underscore text ends at a stray _0", "_02AA_0", {"A A:_0"}},
        {"bracket: lone ] at the end", "]", {}},
        {"bracket: STX at the very end", "]!Z00]\"", {}},
        {"picture with two-digit size",
         "\x02I10203"
         "123\r\x11"
         "025\r\x04"s,
         {"I 1:2x3:123/555"}},
        {"picture whose first pixel is below 0x05 is empty", "\x02I20505\x03"s, {"I 2:5x5:"}},
        {"picture cut short in its size", "\x02I10"s, {"I 1:0x0:"}},
        {"picture with non-hex size",
         "\x02I1zz01"
         "9"s,
         {"I 1:0x1:"}},
        {"run cut short",
         "\x02I10505"
         "1\x11"
         "0"s,
         {"I 1:5x5:1"}},
        {"run without its pixel",
         "\x02I10505"
         "1\x11"
         "02\x04"s,
         {"I 1:5x5:1"}},
        {"dots beyond the size are dropped",
         "\x02I10102"
         "5\x11"
         "FF7\r88\x04"s,
         {"I 1:1x2:57"}},
        {"picture ended by the next STX",
         "\x02I10101"
         "5\x02"
         "AAz\x04"s,
         {"I 1:1x1:5", "A A:z"}},
        {"named picture",
         "\x02MLOGO     00020001"
         "1\r2\r\x04"s,
         {"M LOGO     :2x1:1/2"}},
        {"named picture with a short name", "\x02MLOGO"s, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(read(c.payload), c.events) << c.name;
}

TEST(PacketReader, NotationAppliesToLabelsAndPictures) {
    // The label may be escaped too: "_41" is the label A, and "_0D" inside the text is a carriage
    // return.
    EXPECT_EQ(read("_01Z00_02A_41x_0Dy_04"), (Events{"A A:x\ry"}));
    // The first size digit is written as "_30", so the size is 0101 only after decoding. The "]-"
    // behind the pixel is the carriage return that ends the row.
    EXPECT_EQ(read("]!Z00]\"I1_301011]-]$"), (Events{"I 1:1x1:1"}));
}

// A bracket payload may write its STX as "_02"; the copy of that command is
// read again in the payload's notation, not in the one its first byte shows.
TEST(PacketReader, CommandCopyKeepsThePayloadNotation) {
    Recorder r;
    readPacket("]!Z00_02AAx]=y]$", r);
    ASSERT_EQ(r.commands.size(), 1u);
    EXPECT_EQ(r.commands[0], "_02AAx]=y]$");
    EXPECT_EQ(read(r.commands[0], Notation::Bracket), (Events{"A A:x\x1dy"}));
    // Read on its own, the copy starts with '_' and is taken for underscore notation. "]=" then
    // stays two characters, and "]$" is no longer an EOT, so it ends up in the text.
    EXPECT_EQ(read(r.commands[0]), (Events{"A A:x]=y]$"}));
}

// Commands of every kind written in each notation and read back; each
// command's copy, read on its own, gives the same command again.
TEST(PacketReader, WriteThenReadInEachNotation) {
    // The texts contain '_', ']', '~', 0x7F and bytes from both control ranges, which the
    // notations write differently. The "E$" command is there to be skipped, which is why five
    // commands give four events.
    const std::vector<std::string> commands = {
        "AA\x1b"
        " a\x1c"
        "1Under_score ]bracket\x07"
        "1\x08\x08"
        "A"s,
        "E$AAU0100FF00",
        "GB\x10"
        "A and ~ and \x7f\xc9"s,
        "I70203"
        "12\x11"
        "003\r\x11"
        "025\r"s,
        "MPIC00000100010002"
        "9\r"s,
    };
    // The last picture declares a width of 2 but holds one dot, and its row stays short instead of
    // being filled up. In picture 7, the run 0x11 "003" is a single 3, since a count of 00 still
    // gives one dot.
    const Events expected = {
        "A A:\x1b a\x1c"
        "1Under_score ]bracket\x07"
        "1\x08\x08"
        "A"s,
        "G B:\x10"
        "A and ~ and \x7f\xc9"s,
        "I 7:2x3:123/555",
        "M PIC000001:1x2:9",
    };
    for (Notation n : {Notation::Raw, Notation::Underscore, Notation::Bracket}) {
        const std::string packet = writePacket(n, 'Z', "00", commands);
        EXPECT_EQ(detectNotation(packet), n);
        Recorder r;
        readPacket(packet, r);
        EXPECT_EQ(r.events, expected) << static_cast<int>(n);
        // Copies and events are paired by index below, so their numbers must agree first.
        ASSERT_EQ(r.commands.size(), expected.size());
        for (std::size_t i = 0; i < r.commands.size(); ++i) {
            // Passes the packet's notation explicitly, so the copy is read the way the whole
            // packet was, whatever its first byte looks like.
            EXPECT_EQ(read(r.commands[i], n), Events{expected[i]}) << static_cast<int>(n) << " " << i;
        }
    }
}

}  // namespace
}  // namespace vexil::signproto
