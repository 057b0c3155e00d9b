// The sign on the wire over the real core and renderer: what a packet asks
// (checksums, commands, clock data), whom it reaches, the status answers,
// the clock, and what the interpreter stores.
#include "vexilsim/core/wire_sign.h"

#include <gtest/gtest.h>

#include "signproto/packet_writer.h"
#include "signproto/status.h"
#include "tests/support/files.h"
#include "vexilsim/render/dot_dump.h"

namespace vexil::sim {
namespace {

using signproto::Notation;
using signproto::StatusCondition;

// Turns a literal into a std::string so that literals can be joined with `+`. The view is taken
// from a C string, so it would end at a zero byte.
std::string raw(std::string_view s) { return std::string(s); }

/// ETX, the checksum of `command` and STX, raw.
std::string separator(std::string_view command) {
    // The checksum stands between ETX and STX as hex digits. For `E'M` the characters add up to
    // 0xB9, and STX (2) and ETX (3) bring that to 00BE.
    return "\x03" + signproto::checksumText(signproto::checksum(command)) + "\x02";
}

// The two flags are independent: a damaged checksum is not also an illegal command, and an unknown
// command does not count as damage.
struct InspectCase {
    const char* name;
    std::string packet;
    bool badChecksum;
    bool illegal;
};

class InspectTest : public ::testing::TestWithParam<InspectCase> {};

TEST_P(InspectTest, FindsDamagedAndUnknownCommands) {
    const InspectCase& c = GetParam();
    // The notation comes from the packet itself, so raw control bytes and the underscore form run
    // through the same test body.
    const auto seen = inspectPacket(c.packet, signproto::detectNotation(c.packet));
    EXPECT_EQ(seen.badChecksum, c.badChecksum) << c.name;
    EXPECT_EQ(seen.illegal, c.illegal) << c.name;
}

// Literals are split after an escape such as `\x03` or `\x1b` because a C++ hex escape takes in
// every hex digit that follows: `"\x1b0b"` would be one oversized escape instead of ESC, `0`, `b`.
// Keep the splits when editing a packet.
INSTANTIATE_TEST_SUITE_P(
    Packets, InspectTest,
    ::testing::Values(InspectCase{"clock commands with their checksums",
                                  "\x01Z00\x02" + raw("E'M") + separator("E'M") + "E 0705\x04", false, false},
                      InspectCase{"a checksum one off",
                                  "\x01Z00\x02" +
                                      raw("E'M\x03"
                                          "00BF\x02") +
                                      "E 0705\x04",
                                  true, false},
                      InspectCase{"underscore notation, sum of the written text",
                                  "_01Z00_02AA_1B0bX_03" + signproto::checksumText(static_cast<std::uint16_t>([] {
                                      // 5 is STX (2) plus ETX (3), which the checksum covers
                                      // together with the command. Here `_1B` counts as the three
                                      // characters written, which gives 0243; the next case counts
                                      // it as the single byte 0x1B and gets 018C. Both sums must
                                      // be accepted.
                                      unsigned s = 5;
                                      for (char ch : std::string("AA_1B0bX")) s += static_cast<unsigned char>(ch);
                                      return s;
                                  }())) +
                                      "_02E4_04",
                                  false, false},
                      InspectCase{"underscore notation, sum of the decoded text",
                                  "_01Z00_02AA_1B0bX_03" +
                                      signproto::checksumText(signproto::checksum("AA\x1b"
                                                                                  "0bX")) +
                                      "_02E4_04",
                                  false, false},
                      InspectCase{"ETX right before EOT needs no checksum",
                                  raw("\x01Z00\x02"
                                      "AAHI\x03\x04"),
                                  false, false},
                      InspectCase{"ETX and STX without digits",
                                  raw("\x01Z00\x02"
                                      "AAHI\x03\x02"
                                      "E4\x04"),
                                  true, false},
                      InspectCase{"checksum digits that are not hex",
                                  raw("\x01Z00\x02"
                                      "E4\x03"
                                      "00GZ\x02"
                                      "E4\x04"),
                                  true, false},
                      InspectCase{"an unknown command code",
                                  raw("\x01Z00\x02"
                                      "QX\x04"),
                                  false, true},
                      InspectCase{"a read other than the status",
                                  raw("\x01Z00\x02"
                                      "F!\x04"),
                                  false, true},
                      InspectCase{"a time of day that does not exist",
                                  raw("\x01Z00\x02"
                                      "E 2599\x04"),
                                  false, true},
                      InspectCase{"a date with month 13",
                                  raw("\x01Z00\x02"
                                      "E;130199\x04"),
                                  false, true},
                      InspectCase{"a time format other than M or S",
                                  raw("\x01Z00\x02"
                                      "E'X\x04"),
                                  false, true},
                      InspectCase{"a week day 8",
                                  raw("\x01Z00\x02"
                                      "E&8\x04"),
                                  false, true},
                      InspectCase{"a run sequence is taken",
                                  raw("\x01Z00\x02"
                                      "E.SAB\x04"),
                                  false, false},
                      InspectCase{"a memory configuration is taken",
                                  raw("\x01Z00\x02"
                                      "E$AAU0100FF00\x04"),
                                  false, false}));

TEST(AddressTest, ReachesItsOwnAddressTheBroadcastAndEveryTypeOnly) {
    // Type and address have to match together. `Z` stands for every type and `00` for every
    // address, and hex digits match in either case. `A0` checks that the digits are not swapped,
    // and `?A` that a question mark does not stand in for a digit.
    const SignIdentity sign{'C', 0x0A};
    struct Case {
        char type;
        const char* address;
        bool reaches;
    } cases[] = {
        {'C', "0A", true},  {'Z', "0A", true},  {'C', "0a", true},  {'C', "00", true},  {'Z', "00", true},
        {'C', "0B", false}, {'A', "0A", false}, {'Z', "A0", false}, {'Z', "?A", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(addressedTo(signproto::makeAddress(c.type, c.address), sign), c.reaches) << c.type << c.address;
    // A sign without an address of its own answers every address; without
    // a type, every type.
    EXPECT_TRUE(addressedTo(signproto::makeAddress('Q', "7F"), SignIdentity{}));
    // Having no address does not lift the type filter: `Q` is not `C`, so the packet is refused
    // although any address would do.
    EXPECT_FALSE(addressedTo(signproto::makeAddress('Q', "7F"), SignIdentity{'C', std::nullopt}));
}

/// A sign of 40 x 8 dots whose renderer the test ticks itself.
class WireSignTest : public ::testing::Test {
protected:
    // `display()` is static, so it can be called here before any member exists.
    WireSignTest() : core_(display(), vexil::ProfileFile(dir_ / "vexilsim.ini")) {
        // The core gets the same clock object that `sign_` holds, so a set-time command that
        // arrives through the sign shows in what the renderer draws.
        core_.setClock(&clock_);
        // Without a thread, frames advance through `dotsAfter()` alone, which makes a frame count
        // exact and two dumps comparable.
        core_.applySizing(display(), 0, ScreenRoom{1 << 20, 1 << 20}, /*threaded=*/false);
    }
    static DisplayConfig display() {
        DisplayConfig d = defaultDisplayConfig();
        d.name = "Wire";
        d.columns = 40;
        d.rows = 8;
        return d;
    }
    // Hands the packet straight to the sign, with no socket between, and returns its answer, which
    // is empty when the packet is for another sign.
    std::string send(std::string_view bytes, WireSign& sign) {
        return sign.handle(WirePacket{std::string(bytes), signproto::detectNotation(bytes)});
    }
    std::string send(std::string_view bytes) { return send(bytes, sign_); }
    // Asks for the status with a packet, as a sender would, whereas `sign_.status()` reads the
    // register directly.
    signproto::SignStatus status() {
        return signproto::decodeStatus(send("\x01Z00\x02"
                                            "F*\x04"));
    }
    // The ticks add to those already run, so two results are comparable only if the display
    // restarted before each. The first line of the dump is cut off and the dots after it are kept.
    std::string dotsAfter(int frames) {
        for (int i = 0; i < frames; ++i) core_.renderer()->tick();
        const std::string dump = dumpDots(core_.renderer()->frameBuffer(), 0);
        return dump.substr(dump.find('\n') + 1);
    }

    // The order of these members matters: `core_` takes its profile path from `dir_`, `clock_` is
    // built on `base_`, and `sign_` refers to both `core_` and `clock_`. The base time is in
    // seconds since 1970 and falls in September 2001, away from the date that the clock test sets.
    vexil::test_support::TempDir dir_{"vexilsim-wire"};
    vexil::VirtualClock base_{1'000'000'000};
    SignClock clock_{base_};
    SimulatorCore core_;
    WireSign sign_{core_, clock_};
};

TEST_F(WireSignTest, AnswersTheStatusItsErrorsLeftAndClearErrorsClearsThem) {
    const std::string answer = send("\x01Z00\x02"
                                    "F*\x04");
    EXPECT_EQ(answer, statusAnswer(0x40));
    // The eight bytes are SOH, three zeros, STX and `E*@`; the `@` is the status byte 0x40, which
    // is what a register without errors reads.
    EXPECT_EQ(answer.substr(0, 8), raw("\x01"
                                       "000\x02"
                                       "E*@"));
    auto s = signproto::decodeStatus(answer);
    EXPECT_TRUE(s.responded);
    EXPECT_TRUE(s.conditions.empty()) << "a sign without errors reports none";

    // Three different errors pile up before the next read: an unknown command, a checksum of 0000
    // that does not fit, and an overflow reported by a direct call.
    send("\x01Z00\x02"
         "QX\x04");
    send("\x01Z00\x02" +
         raw("E'M\x03"
             "0000\x02") +
         "E 0705\x04");
    sign_.overflow();
    s = status();
    EXPECT_EQ(s.conditions,
              (std::vector<StatusCondition>{StatusCondition::IllegalCommand, StatusCondition::ChecksumError,
                                            StatusCondition::BufferOverflow}));
    send("\x01Z00\x02"
         "E4\x04");
    EXPECT_EQ(status().status, 0x40);
    // Clear and read in one packet: the read sees the cleared register.
    send("\x01Z00\x02"
         "QX\x04");
    // Commands of one packet run in order, so `E4` has cleared the illegal command by the time
    // `F*` is answered.
    EXPECT_EQ(signproto::statusByte(send("\x01Z00\x02" + raw("E4") + separator("E4") + "F*\x04")), 0x40);
}

TEST_F(WireSignTest, ADamagedPacketIsDroppedWhole) {
    send("\x01Z00\x02" + raw("AAGOOD") + separator("AAGOOD") + "E4\x04");
    ASSERT_EQ(core_.display().textLabels(), std::vector<std::uint8_t>{'A'});
    // The checksum 1234 is wrong for the first command, yet the `E4` behind it must not run
    // either. If it did, it would clear the very error that the last check looks for.
    send("\x01Z00\x02" +
         raw("ABBAD\x03"
             "1234\x02") +
         "E4\x04");
    EXPECT_EQ(core_.display().textLabels(), std::vector<std::uint8_t>{'A'});
    EXPECT_TRUE(sign_.status().has(StatusCondition::ChecksumError));
}

TEST_F(WireSignTest, PacketsForOtherSignsLeaveNoTrace) {
    // A second sign on the same core and clock: its texts land in the shared display, while its
    // error register and packet count are its own.
    WireSign own(core_, clock_, SignIdentity{std::nullopt, 0x0A});
    send("\x01Z0B\x02"
         "AATHEIRS\x04",
         own);
    send("\x01Z0B\x02"
         "QX\x04",
         own);
    EXPECT_TRUE(send("\x01Z0B\x02"
                     "F*\x04",
                     own)
                    .empty());
    EXPECT_TRUE(core_.display().textLabels().empty());
    EXPECT_EQ(own.packetsTaken(), 0u);
    send("\x01Z0A04\x02"
         "AAMINE\x04",
         own);  // the network tester's header
    send("\x01Z00\x02"
         "ABALL\x04",
         own);
    // The order is part of the check: B was written last and is listed first.
    EXPECT_EQ(core_.display().textLabels(), (std::vector<std::uint8_t>{'B', 'A'}));
    // 0x40 also shows that the unknown command sent to 0B left no error in this sign's register.
    EXPECT_EQ(signproto::statusByte(send("\x01Z0A\x02"
                                         "F*\x04",
                                         own)),
              0x40);
}

TEST_F(WireSignTest, AMemoryConfigurationClearsTheStoresAndATextRestartsTheDisplay) {
    send("\x01Z00\x02"
         "AB\x1b"
         "0bOLD\x04");
    send("\x01Z00\x02"
         "G1STR\x04");
    // Kept so that the dump after the memory configuration can be told from the old text.
    const std::string old = dotsAfter(30);
    send("_01Z00_02E$AAU0100FF00_04");
    EXPECT_TRUE(core_.display().textLabels().empty());
    EXPECT_EQ(core_.display().stringFile('1'), nullptr);
    EXPECT_NE(dotsAfter(30), old) << "the old text is gone from the display";

    send("\x01Z00\x02"
         "AA\x1b"
         "0bNEW\x04");
    // The renderer has already run 60 ticks here. This dump can equal the one taken after
    // `replace()` because each new text starts the display from its beginning.
    const std::string fresh = dotsAfter(30);
    // What the same text shows after a replace by copy-data code 586.
    core_.replace("\x01Z00\x02"
                  "AA\x1b"
                  "0bNEW\x04");
    EXPECT_EQ(dotsAfter(30), fresh);
}

TEST_F(WireSignTest, SetTimeMovesTheClockTheInsertionsShow) {
    bool twentyFour = false;
    sign_.setTimeFormatHandler([&](bool on) { twentyFour = on; });
    // One packet carries four commands: 24-hour format, 09:30, the week day and the date as month,
    // day, year. Each but the last is closed by its own checksum.
    send("\x01Z00\x02" + raw("E'M") + separator("E'M") + raw("E 0930") + separator("E 0930") + raw("E&7") +
         separator("E&7") + "E;031503\x04");
    EXPECT_TRUE(twentyFour);
    const std::tm t = clock_.localTime();
    EXPECT_EQ(t.tm_hour, 9);
    EXPECT_EQ(t.tm_min, 30);
    // `tm_mon` counts from 0 and `tm_year` from 1900, so month 03 reads 2 and year 03, taken as
    // 2003, reads 103.
    EXPECT_EQ(t.tm_mon, 2);
    EXPECT_EQ(t.tm_mday, 15);
    EXPECT_EQ(t.tm_year, 103);
    EXPECT_EQ(t.tm_wday, 6) << "the 15th of March 2003 was a Saturday";
    // No error may be on record yet, or the same check at the end of the test would prove nothing.
    EXPECT_FALSE(sign_.status().has(StatusCondition::IllegalCommand));

    // The renderer's time insertion reads the sign's clock, not the machine's.
    send("\x01Z00\x02"
         "AA\x1b"
         "0b\x1c"
         "1\x1a"
         "1\x13\x04");
    const std::string shown = dotsAfter(30);
    // `mktime` writes to its argument, so it gets a copy of the const `t`.
    std::tm want = t;
    vexil::VirtualClock same(std::mktime(&want));
    // The expected dots come from a display and renderer built by hand, past the core and the
    // sign. Configuration, payload and tick count must stay the same as on the sign's side for the
    // dumps to match.
    SignDisplay reference(display());
    reference.parsePayload("\x01Z00\x02"
                           "AA\x1b"
                           "0b\x1c"
                           "1\x1a"
                           "1\x13\x04");
    RendererOptions options;
    options.zoom = 0;
    // The renderer is given a pointer, so `same` is declared before it and outlives it.
    options.clock = &same;
    Renderer renderer(reference, options);
    for (int i = 0; i < 30; ++i) renderer.tick();
    const std::string dump = dumpDots(renderer.frameBuffer(), 0);
    EXPECT_EQ(shown, dump.substr(dump.find('\n') + 1));

    // A date that does not exist changes nothing and is reported.
    send("\x01Z00\x02"
         "E;023103\x04");
    // 31 February has a valid month and a day that other months have, so it takes a calendar check
    // to refuse it. The day staying 15 shows that no part of the date was applied.
    EXPECT_EQ(clock_.localTime().tm_mday, 15);
    EXPECT_TRUE(sign_.status().has(StatusCondition::IllegalCommand));
}

}  // namespace
}  // namespace vexil::sim
