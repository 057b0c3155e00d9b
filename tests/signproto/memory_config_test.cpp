// The memory configuration (E$): parsing entries with their positions and
// rewriting time codes with the checksum corrected.
#include "signproto/memory_config.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "signproto/notation.h"
#include "signproto/packet_writer.h"

namespace vexil::signproto {
namespace {

using namespace std::string_literals;

// A configuration with a text file that starts now ("E0"), one that never
// runs ("FE") and a string file, followed by a second command.
const std::string kEntries = "AAU0100E010"
                             "BAU0100FEFF"
                             "CB010000000";

// The second command matters: writePacket puts a checksum only between commands, so the
// configuration gets one here just because "AAhello" follows it.
std::string configPacket(Notation n) { return writePacket(n, 'Z', "00", {"E$" + kEntries, "AAhello"}); }

TEST(MemoryConfig, ParsesEntriesInEachNotation) {
    for (Notation n : {Notation::Raw, Notation::Underscore, Notation::Bracket}) {
        const std::string packet = configPacket(n);
        const auto cfg = parseMemoryConfig(packet);
        ASSERT_TRUE(cfg.has_value()) << static_cast<int>(n);
        EXPECT_EQ(cfg->notation, n);
        // Each entry is 11 characters long: the label, the type and nine characters of data. In
        // "AAU0100E010" the data is "U0100E010", whose last four characters are the start code E0
        // and the stop code 10.
        ASSERT_EQ(cfg->entries.size(), 3u);
        const MemoryEntry& a = cfg->entries[0];
        EXPECT_EQ(a.label, 'A');
        EXPECT_TRUE(a.isText());
        EXPECT_EQ(a.startCode(), "E0");
        EXPECT_EQ(a.stopCode(), "10");
        // Offsets and lengths refer to the packet as written, not to its decoded text. That is
        // what lets rewriteTimeCodes replace codes in place, although control bytes ahead of them
        // take one, two or three characters depending on the notation.
        EXPECT_EQ(packet.substr(a.startOffset, a.startLength), "E0");
        EXPECT_EQ(packet.substr(a.stopOffset, a.stopLength), "10");
        EXPECT_EQ(cfg->entries[1].startCode(), "FE");
        EXPECT_FALSE(cfg->entries[2].isText());
        EXPECT_EQ(cfg->entries[2].data, "010000000");
        EXPECT_EQ(packet.substr(cfg->commandOffset, 2), "E$");
        EXPECT_TRUE(cfg->hasChecksum);
        EXPECT_TRUE(cfg->checksumValid);
        // The sum covers the decoded command, with its leading "E$", so the value is the same in
        // all three notations.
        EXPECT_EQ(cfg->checksum, checksum("E$" + kEntries));
        EXPECT_EQ(packet.substr(cfg->checksumOffset, cfg->checksumLength), checksumText(cfg->checksum));
    }
}

TEST(MemoryConfig, EndOfTheList) {
    struct Case {
        const char* name;
        std::string packet;
        std::size_t entries;
        bool hasChecksum;
    };
    // The list ends at EOT, ETX, a plain ']' or the end of the data, and an entry with fewer than
    // 11 characters by then is dropped while the complete ones before it stay. hasChecksum needs
    // ETX and four characters after it: "1234" counts although it is not the right sum, but "12"
    // does not. An empty list is still a configuration, with zero entries.
    const Case cases[] = {
        {"network tester's single entry, closed by EOT",
         "\x01Z0004\x02"
         "E$AAU0100FF00\x04"s,
         1, false},
        {"closed by ]",
         "\x01Z00\x02"
         "E$AAU0100FF00]rest"s,
         1, false},
        {"data runs out",
         "\x01Z00\x02"
         "E$AAU0100FF00"s,
         1, false},
        {"entry cut short by the data",
         "\x01Z00\x02"
         "E$AAU0100FF00BAU01"s,
         1, false},
        {"entry cut short by ETX",
         "\x01Z00\x02"
         "E$AAU0100FF00BAU01\x03"
         "1234"s,
         1, true},
        {"checksum cut short",
         "\x01Z00\x02"
         "E$AAU0100FF00\x03"
         "12"s,
         1, false},
        {"empty list",
         "\x01Z00\x02"
         "E$\x04"s,
         0, false},
        {"E$ after another command",
         "\x01Z00\x02"
         "E4\x03"
         "0000\x02"
         "E$AAU0100FF00\x04"s,
         1, false},
    };
    for (const Case& c : cases) {
        const auto cfg = parseMemoryConfig(c.packet);
        ASSERT_TRUE(cfg.has_value()) << c.name;
        EXPECT_EQ(cfg->entries.size(), c.entries) << c.name;
        EXPECT_EQ(cfg->hasChecksum, c.hasChecksum) << c.name;
    }
    // No result at all means that no "E$" command was found, which differs from the empty list
    // above. A lone "E" at the end of the data is not enough either.
    EXPECT_FALSE(parseMemoryConfig("\x01Z00\x02"
                                   "AAtext\x04"s)
                     .has_value());
    EXPECT_FALSE(parseMemoryConfig("").has_value());
    EXPECT_FALSE(parseMemoryConfig("\x01Z00\x02"
                                   "E"s)
                     .has_value());
}

TEST(MemoryConfig, RewriteCorrectsTheChecksum) {
    for (Notation n : {Notation::Raw, Notation::Underscore, Notation::Bracket}) {
        const std::string packet = configPacket(n);
        const auto cfg = parseMemoryConfig(packet);
        ASSERT_TRUE(cfg.has_value());
        // Each change gives an entry index, a new start code and a new stop code; an empty string
        // keeps the code that is there. So entry 1 keeps its start FE and only its stop turns from
        // FF into 00.
        const std::string out = rewriteTimeCodes(packet, *cfg, {{0, "57", "68"}, {1, "", "00"}, {2, "11", "22"}});
        // Same as writing the rewritten configuration from scratch: the string
        // file's entry (not a text file) is left alone.
        EXPECT_EQ(out, writePacket(n, 'Z', "00", {"E$AAU01005768BAU0100FE00CB010000000", "AAhello"}))
            << static_cast<int>(n);
    }
}

TEST(MemoryConfig, RewriteRecomputesAChecksumThatIsNotHex) {
    const std::string packet = "\x01Z00\x02"
                               "E$AAU0100E010\x03"
                               "XXXX\x02"
                               "AAhi\x04"s;
    const auto cfg = parseMemoryConfig(packet);
    ASSERT_TRUE(cfg.has_value());
    // "XXXX" takes up the place of a checksum but cannot match one. Rewriting does not depend on
    // the old value being valid: the four characters are replaced by the sum of the new command,
    // 0x2E4 + 5 = 02E9.
    EXPECT_FALSE(cfg->checksumValid);
    EXPECT_EQ(rewriteTimeCodes(packet, *cfg, {{0, "8F", "05"}}), "\x01Z00\x02"
                                                                 "E$AAU01008F05\x03"s +
                                                                     checksumText(checksum("E$AAU01008F05")) +
                                                                     "\x02"
                                                                     "AAhi\x04"s);
}

TEST(MemoryConfig, RewriteIgnoresBadChanges) {
    const std::string packet = "\x01Z00\x02"
                               "E$AAU0100E010\x04"s;
    const auto cfg = parseMemoryConfig(packet);
    ASSERT_TRUE(cfg.has_value());
    // Neither change applies. Index 5 is past the only entry, and "1" and "223" are not two
    // characters long, although together they would fill the four places. Codes of another length
    // would shift the data behind them.
    EXPECT_EQ(rewriteTimeCodes(packet, *cfg, {{5, "11", "22"}, {0, "1", "223"}}), packet);
    // Changes are applied in the order given, so the later start code 33 replaces 11. The empty
    // stop codes leave 10 as it was, and as the command ends in EOT there is no checksum to
    // correct.
    EXPECT_EQ(rewriteTimeCodes(packet, *cfg, {{0, "11", ""}, {0, "33", ""}}), "\x01Z00\x02"
                                                                              "E$AAU010033"
                                                                              "10\x04"s);
}

}  // namespace
}  // namespace vexil::signproto
