// The checking walk over a packet: where each command ends, what it holds
// decoded, and the verdict on its checksum, in the raw and the underscore
// notation.
#include "signproto/packet_scanner.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "signproto/notation.h"
#include "signproto/packet_writer.h"

namespace vexil::signproto {
namespace {

using namespace std::string_literals;

// Gathers the commands in the order scanPacket reports them. The notation comes from the packet's
// first byte, so packets that begin with zero bytes or SOH are scanned as raw.
std::vector<ScannedCommand> scan(const std::string& packet) {
    std::vector<ScannedCommand> out;
    scanPacket(packet, detectNotation(packet), [&out](const ScannedCommand& c) { out.push_back(c); });
    return out;
}

TEST(PacketScanner, CommandsAndTheirChecksums) {
    struct Case {
        const char* name;
        std::string packet;
        std::vector<std::pair<std::string, bool>> commands;  // body, checksum holds
    };
    // The sum is 0x45 + 0x34 + 5 = 0x7E, so `sum` is "007E". The row with stray bytes needs a
    // correct checksum, to show that the "xx" behind it does not spoil the verdict.
    const std::string e4 = "E4";
    const std::string sum = checksumText(checksum(e4));
    // The flag is true when there is nothing to check: the command ends at EOT, at the next STX or
    // with the data, or its ETX is followed directly by EOT. Once digits have begun, they must be
    // four hex digits with the right value, so "0000", "00G0" and a "00" cut off by STX all fail.
    // A failed checksum does not stop the walk, and the next command is still reported.
    const std::vector<Case> cases = {
        {"one command, no checksum needed",
         "\0\0\x01Z00\x02"
         "AAhi\x04"s,
         {{"AAhi", true}}},
        {"two commands with a good checksum",
         writePacket(Notation::Raw, 'Z', "00", {"E4", "F*"}),
         {{"E4", true}, {"F*", true}}},
        {"a wrong checksum",
         "\x01Z00\x02"
         "E4\x03"
         "0000\x02"
         "F*\x04"s,
         {{"E4", false}, {"F*", true}}},
        {"digits that are not hex",
         "\x01Z00\x02"
         "E4\x03"
         "00G0\x04"s,
         {{"E4", false}}},
        {"digits cut by the next STX",
         "\x01Z00\x02"
         "E4\x03"
         "00\x02"
         "F*\x04"s,
         {{"E4", false}, {"F*", true}}},
        {"ETX right before EOT",
         "\x01Z00\x02"
         "E4\x03\x04"s,
         {{"E4", true}}},
        {"a command ended by the next STX",
         "\x01Z00\x02"
         "AA\x02"
         "F*\x04"s,
         {{"AA", true}, {"F*", true}}},
        {"bytes between checksum and STX are passed over",
         "\x01Z00\x02"
         "E4\x03"s +
             sum +
             "xx\x02"
             "F*\x04"s,
         {{"E4", true}, {"F*", true}}},
        {"no terminator at all",
         "\x01Z00\x02"
         "AAtext"s,
         {{"AAtext", true}}},
        {"no STX: no command", "\x01Z00"s, {}},
        {"underscore notation, decoded",
         writePacket(Notation::Underscore, 'Z', "00",
                     {"E4", "AA\x1c"
                            "1x"}),
         {{"E4", true},
          {"AA\x1c"
           "1x",
           true}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto got = scan(c.packet);
        // The loop below indexes both lists with the same counter, so a difference in length has
        // to end the test here.
        ASSERT_EQ(got.size(), c.commands.size());
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].body, c.commands[i].first);
            EXPECT_EQ(got[i].checksumHolds, c.commands[i].second);
        }
    }
}

TEST(PacketScanner, ANotationFileMaySumItsWrittenText) {
    // The checksum over the written characters: the control byte inside
    // counts as its three characters "_1C".
    const std::string body = "AA_1C1";
    // Starts with the STX and ETX that enclose the body, 0x02 + 0x03. The six written characters
    // add 0x186, which makes 018B; the decoded bytes would give 00D4. The scanner must therefore
    // accept a sum that does not match the decoded command.
    std::uint32_t written = 0x02 + 0x03;
    // The cast keeps a character of 0x80 or more from being added as a negative number where char
    // is signed. None occurs in this body, but it matters if the body is changed.
    for (const char ch : body) written += static_cast<std::uint8_t>(ch);
    const std::string packet = "_01Z00_02" + body + "_03" + checksumText(static_cast<std::uint16_t>(written)) + "_04";
    // The body is still reported decoded, even though its checksum was taken over the written
    // characters.
    const auto got = scan(packet);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].body, "AA\x1c"
                           "1");
    EXPECT_TRUE(got[0].checksumHolds);
}

}  // namespace
}  // namespace vexil::signproto
