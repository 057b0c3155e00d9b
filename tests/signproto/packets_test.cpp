// The clock, clear-errors and read-status packets in the three notations.
#include "signproto/packets.h"

#include <ctime>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "signproto/control.h"
#include "signproto/header.h"
#include "signproto/notation.h"
#include "signproto/packet_writer.h"
#include "tests/support/calendar.h"

namespace vexil::signproto {
namespace {

using namespace std::string_literals;

// Broken-down times as the packets take them: no zone, nothing normalised.
using vexil::test_support::civilTime;

TEST(ErrorCheckPackets, InEachNotation) {
    const AddressEntry sign = makeAddress('Z', "1F");
    EXPECT_EQ(clearErrorsPacket(Notation::Raw, sign), "\x01Z1F\x02"
                                                      "E4\x04"s);
    EXPECT_EQ(clearErrorsPacket(Notation::Underscore, sign), "_01Z1F_02E4_04");
    EXPECT_EQ(clearErrorsPacket(Notation::Bracket, sign), "]!Z1F]\"E4]$");
    EXPECT_EQ(readStatusPacket(Notation::Raw, sign), "\x01Z1F\x02"
                                                     "F*\x04"s);
    EXPECT_EQ(readStatusPacket(Notation::Underscore, sign), "_01Z1F_02F*_04");
    EXPECT_EQ(readStatusPacket(Notation::Bracket, sign), "]!Z1F]\"F*]$");
}

TEST(ClockPacket, SeparatorsFollowTheHeaderNotation) {
    const std::tm t = civilTime(2003, 3, 2, 7, 5);
    EXPECT_EQ(clockPacket("_01Z00_02", t, 0, true), "_01Z00_02E'M_0300BE_02E 0705_030136_02E&1_0300A1_02E;030203_04");
    EXPECT_EQ(clockPacket("]!Z00]\"", t, 0, true), "]!Z00]\"E'M]#00BE]\"E 0705]#0136]\"E&1]#00A1]\"E;030203]$");
    // The same packet in every notation.
    const std::string raw = clockPacket(Notation::Raw, makeAddress('Z', 0), t, 0, true);
    for (Notation n : {Notation::Underscore, Notation::Bracket}) {
        EXPECT_EQ(decode(clockPacket(n, makeAddress('Z', 0), t, 0, true)), raw);
    }
}

TEST(ClockPacket, TwelveHourFormatStillSendsHours0To23) {
    const std::string p = clockPacket("\x01Z00\x02"s, civilTime(2010, 6, 15, 19, 45), 0, false);
    // 'E'S' checksum: 0x45 + 0x27 + 0x53 + 5 = 0xC4.
    EXPECT_EQ(p.substr(5, 9), "E'S\x03"
                              "00C4\x02"s);
    EXPECT_NE(p.find("E 1945\x03"s), std::string::npos);
    EXPECT_NE(p.find("E&3\x03"s), std::string::npos);  // Tuesday
}

// The offset carries over midnight, the week day, the month and the year.
TEST(ClockPacket, OffsetCarriesTheCalendar) {
    const std::string p = clockPacket("\x01Z00\x02"s, civilTime(2005, 12, 31, 23, 30), 2, true);
    EXPECT_NE(p.find("E 0130\x03"s), std::string::npos);
    EXPECT_NE(p.find("E&1\x03"s), std::string::npos);
    EXPECT_NE(p.find("E;010106\x04"s), std::string::npos);
}

TEST(AddHours, Table) {
    struct Case {
        std::tm in;
        int hours;
        int year, month, day, hour, minute, wday;
    };
    const Case cases[] = {
        {civilTime(2003, 3, 2, 7, 5), 0, 2003, 3, 2, 7, 5, 0},
        {civilTime(2004, 2, 28, 22, 0), 3, 2004, 2, 29, 1, 0, 0},     // leap day
        {civilTime(2000, 3, 1, 1, 0), -2, 2000, 2, 29, 23, 0, 2},     // backwards over a month
        {civilTime(2000, 1, 1, 0, 10), -1, 1999, 12, 31, 23, 10, 5},  // backwards over a year
        {civilTime(2003, 13, 1, 0, 0), 0, 2004, 1, 1, 0, 0, 4},       // month out of range
        {civilTime(2003, 1, 1, 0, 0), 24 * 365, 2004, 1, 1, 0, 0, 4},
    };
    for (const Case& c : cases) {
        const std::tm t = addHours(c.in, c.hours);
        EXPECT_EQ(t.tm_year + 1900, c.year);
        EXPECT_EQ(t.tm_mon + 1, c.month);
        EXPECT_EQ(t.tm_mday, c.day);
        EXPECT_EQ(t.tm_hour, c.hour);
        EXPECT_EQ(t.tm_min, c.minute);
        EXPECT_EQ(t.tm_wday, c.wday);
    }
}

TEST(PacketWriter, ChecksumsBetweenCommandsOnly) {
    // Checksum over raw bytes even when they are written as "_hh": 'A' 'A' 0x1B
    // sum 0x9D, plus 5.
    EXPECT_EQ(writePacket(Notation::Underscore, 'Z', "00", {"AA\x1b"s, "E4"}), "_01Z00_02AA_1B_0300A2_02E4_04");
    EXPECT_EQ(writePacket(Notation::Raw, 'Z', "00", {"F*"}), "\x01Z00\x02"
                                                             "F*\x04"s);
    EXPECT_EQ(writePacket(Notation::Raw, 'Z', "00", {}), "\x01Z00\x02\x04"s);

    PacketWriter w(Notation::Raw);
    w.begin('Z', "00", "04");
    w.command("E$");
    w.command("AAU0100FF00");
    EXPECT_EQ(w.finish(), "\x01Z0004\x02"
                          "E$AAU0100FF00\x04"s);
    w.begin('Z', "01");  // reusable after finish()
    w.command("E4");
    EXPECT_EQ(w.finish(), "\x01Z01\x02"
                          "E4\x04"s);
}

TEST(PacketWriter, FinishedIntoABufferKeptFromPacketToPacket) {
    // A long packet, then shorter ones: each buffer holds its own packet
    // only, in every notation, as a fresh writer gives it.
    for (const Notation n : {Notation::Raw, Notation::Underscore, Notation::Bracket}) {
        PacketWriter w(n);
        std::string packet = "left over";
        const std::vector<std::vector<std::string>> commands = {{"AA\x1b]_ long text", "E4"}, {"F*"}, {}};
        for (const auto& c : commands) {
            w.begin('Z', "01");
            for (std::size_t i = 0; i < c.size(); ++i) {
                if (i > 0) w.nextCommand();
                w.command(c[i]);
            }
            w.finish(packet);
            EXPECT_EQ(packet, writePacket(n, 'Z', "01", c));
        }
    }
}

TEST(PacketWriter, ChecksumWrapsAt16Bits) {
    EXPECT_EQ(checksumText(checksum(std::string(300, '\xff'))), "2AD9");  // 300 * 255 + 5 = 0x12AD9
    EXPECT_EQ(checksumText(0x000A), "000A");
}

}  // namespace
}  // namespace vexil::signproto
