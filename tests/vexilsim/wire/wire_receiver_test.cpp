// The stream reader of a sign line: packets of every notation out of one
// stream, split anywhere, with garbage between them, cut off, and too long.
#include "vexilsim/core/wire_receiver.h"

#include <cctype>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace vexil::sim {
namespace {

using signproto::Notation;

// What a receiver handed out, in order: each packet with its notation, and how often it reported
// an overflow.
struct Collected {
    std::vector<std::string> packets;
    std::vector<Notation> notations;
    int overflows = 0;
};

// The returned receiver keeps a reference to `c`, so the Collected must be declared before it and
// live longer.
WireReceiver collector(Collected& c, std::size_t capacity = kDefaultWirePacketCapacity) {
    return WireReceiver(
        [&c](WirePacket&& p) {
            c.packets.push_back(p.bytes);
            c.notations.push_back(p.notation);
        },
        [&c] { ++c.overflows; }, capacity);
}

const std::string kRaw = std::string("\x01Z00\x02"
                                     "AAHELLO\x04");
// The control bytes are spelled as an underscore and two hex digits. Packets are compared in the
// spelling in which they came, so the receiver finds their bounds but does not decode them.
const std::string kUnderscore = "_01Z00_02AA_1B0bHI ]X_04";
// Here ]! starts the packet and ]$ ends it. The tail HI]]]$ has to be read in pairs: ]] is one
// character of the text, and only the ]$ after it is the end.
const std::string kBracket = "]!Z00]\"AA_1C1HI]]]$";

struct StreamCase {
    const char* name;
    std::string stream;
    std::vector<std::string> packets;
    std::vector<Notation> notations;
};

class StreamTest : public ::testing::TestWithParam<StreamCase> {};

TEST_P(StreamTest, GivesThePacketsWholeHoweverTheReadsSplitTheStream) {
    const StreamCase& c = GetParam();
    // Every split point of the stream into two reads, and one byte a read.
    for (std::size_t cut = 0; cut <= c.stream.size(); ++cut) {
        Collected got;
        WireReceiver r = collector(got);
        r.feed(std::string_view(c.stream).substr(0, cut));
        r.feed(std::string_view(c.stream).substr(cut));
        // Many cuts fall inside a marker, for example between _0 and 4, so the receiver has to
        // remember a marker begun in the read before.
        EXPECT_EQ(got.packets, c.packets) << c.name << ", cut at " << cut;
        EXPECT_EQ(got.notations, c.notations) << c.name << ", cut at " << cut;
    }
    Collected got;
    WireReceiver r = collector(got);
    for (char b : c.stream) r.feed(std::string_view(&b, 1));
    EXPECT_EQ(got.packets, c.packets) << c.name << ", a byte a read";
    // After the last packet nothing may be held back, not even the beginning of a possible marker.
    EXPECT_EQ(r.buffered(), 0u) << c.name;
}

// The garbage is made of near misses such as _0G and a lone ], which must neither start a packet
// nor swallow the first byte of a real start behind them.
INSTANTIATE_TEST_SUITE_P(
    Streams, StreamTest,
    ::testing::Values(
        StreamCase{"raw behind the preamble", std::string(20, '\0') + kRaw, {kRaw}, {Notation::Raw}},
        StreamCase{"underscore notation, a ']' is a character", kUnderscore, {kUnderscore}, {Notation::Underscore}},
        StreamCase{"bracket notation, ']]' is one byte", kBracket, {kBracket}, {Notation::Bracket}},
        StreamCase{"bracket notation ends at _04 too", "]!Z00]\"E4_04", {"]!Z00]\"E4_04"}, {Notation::Bracket}},
        StreamCase{"three notations in one stream with garbage between",
                   "xx_0_1]" + kRaw + "garbage]x_0G" + kUnderscore + std::string(5, '\0') + "~~" + kBracket,
                   {kRaw, kUnderscore, kBracket},
                   {Notation::Raw, Notation::Underscore, Notation::Bracket}},
        StreamCase{"a raw packet keeps '_04' and ']$' as text",
                   std::string("\x01Z00\x02"
                               "AA_04]$\x04"),
                   {std::string("\x01Z00\x02"
                                "AA_04]$\x04")},
                   {Notation::Raw}},
        StreamCase{"a packet cut off by the next start is dropped",
                   std::string("\x01Z00\x02"
                               "AACUT") +
                       kRaw + "_01Z00_02AAX" + kUnderscore,
                   {kRaw, kUnderscore},
                   {Notation::Raw, Notation::Underscore}},
        StreamCase{"an end without a start is garbage", std::string("\x04]$_04") + kRaw, {kRaw}, {Notation::Raw}}),
    [](const auto& p) {
        // GoogleTest allows only letters, digits and underscores in these names, so every other
        // character becomes an underscore.
        std::string name = p.param.name;
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return name;
    });

TEST(WireReceiverTest, APacketBeyondTheCapacityIsReportedOnceAndPassedOverToItsEnd) {
    Collected got;
    WireReceiver r = collector(got, 64);
    const std::string tooLong = std::string("\x01Z00\x02"
                                            "AA") +
                                std::string(200, 'x') + "\x04";
    // The packet has 208 bytes and comes in 30 reads. The limit of 64 is checked after each of
    // them, so a buffer that grew for a moment and was then emptied would be noticed.
    for (std::size_t i = 0; i < tooLong.size(); i += 7) {
        r.feed(std::string_view(tooLong).substr(i, 7));
        EXPECT_LE(r.buffered(), 64u);
    }
    EXPECT_EQ(got.overflows, 1);
    EXPECT_TRUE(got.packets.empty());
    // The EOT of the oversized packet has been seen, so the receiver is between packets again and
    // not still skipping.
    EXPECT_FALSE(r.inPacket());
    // The line is in step again for the next packet.
    r.feed(kRaw);
    EXPECT_EQ(got.packets, std::vector<std::string>{kRaw});
}

TEST(WireReceiverTest, ALargePacketInManyReadsComesWholeAndTheCapacityStillHolds) {
    // Past its first reads a packet is given the room of the largest one;
    // what comes out is the packet byte for byte, and one byte more than
    // the capacity is still refused.
    std::string body;
    // The body is 300 KB of capital letters only, so no byte in it can be taken for a start or an
    // end.
    for (std::size_t i = 0; body.size() < (std::size_t{300} << 10); ++i) body += static_cast<char>('A' + i % 26);
    const std::string large = std::string("\x01Z00\x02"
                                          "AA") +
                              body + "\x04";
    // The capacity counts the whole packet with its start and its EOT, and a packet of exactly
    // that size still fits: 307208 bytes pass at 307208 and are refused at 307207.
    for (const std::size_t capacity : {large.size(), large.size() - 1}) {
        SCOPED_TRACE(capacity);
        Collected got;
        WireReceiver r = collector(got, capacity);
        // Reads of 4093 bytes do not line up with buffer sizes that are powers of two.
        for (std::size_t i = 0; i < large.size(); i += 4093) r.feed(std::string_view(large).substr(i, 4093));
        r.feed(kRaw);
        const bool fits = capacity == large.size();
        EXPECT_EQ(got.overflows, fits ? 0 : 1);
        EXPECT_EQ(got.packets, fits ? (std::vector<std::string>{large, kRaw}) : std::vector<std::string>{kRaw});
        EXPECT_EQ(r.buffered(), 0u);
    }
}

TEST(WireReceiverTest, APacketWithoutEndHoldsNoMoreThanTheCapacity) {
    Collected got;
    WireReceiver r = collector(got, 1024);
    r.feed("_01Z00_02AA");
    const std::string chunk(4096, 'y');
    // About 400 KB arrive without an end. The overflow is reported for the packet, not for each
    // read, so the count stays at 1.
    for (int i = 0; i < 100; ++i) r.feed(chunk);
    EXPECT_LE(r.buffered(), 1024u);
    EXPECT_EQ(got.overflows, 1);
    // A new start ends the skipping at once.
    r.feed(kUnderscore);
    EXPECT_EQ(got.packets, std::vector<std::string>{kUnderscore});
}

TEST(WireReceiverTest, RandomBytesEndWithNothingHeldBeyondTheCapacity) {
    Collected got;
    WireReceiver r = collector(got, 4096);
    // A fixed seed gives the same noise in every run, so a failure can be repeated.
    std::uint32_t x = 12345;
    std::string noise(1 << 20, '\0');
    for (char& b : noise) {
        x = x * 1103515245u + 12345u;
        // The top byte is used because the low bits of such a generator repeat after short
        // periods.
        b = static_cast<char>(x >> 24);
    }
    r.feed(noise);
    EXPECT_LE(r.buffered(), 4096u);
    // The noise may hold complete packets by chance, so their number is not checked, only that
    // none is larger than the capacity.
    for (const auto& p : got.packets) EXPECT_LE(p.size(), 4096u);
}

}  // namespace
}  // namespace vexil::sim
