// SignDisplay: payloads in every notation into text files, string files and
// pictures; play order, flashing pictures, string insertion, size caps,
// truncated input, clearing, rebuilding for a new display, and a renderer
// thread reading while packets arrive.
#include "vexilsim/model/sign_display.h"

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "signproto/packet_writer.h"
#include "words.h"

namespace vexil::sim {
namespace {

using namespace testwords;
using signproto::Notation;

// Feeds packets to a SignDisplay and compares what it stored with hand-written words and dot rows.
// Most payloads are built by packet(), which wraps the commands in a chosen notation; the tests on
// damaged or unusual input spell out the bytes themselves. Texts and strings are compiled into
// command streams for the current display, pictures into rows of dots, and readers get shared
// pointers to them. Later tests clear or rebuild the stores and finally read them from a second
// thread while packets arrive.
std::string packet(const std::vector<std::string>& commands, Notation n = Notation::Raw) {
    return signproto::writePacket(n, 'Z', "00", commands);
}

// A missing stream gives an empty list instead of a crash. Even an empty text has its end word, so
// the two cannot be confused in a comparison.
Words wordsOf(const std::shared_ptr<const CommandStream>& s) {
    if (!s) return {};
    return Words(s->words().begin(), s->words().end());
}

// The copy includes the end mark behind the last dot, so expected rows are one longer than the
// picture is wide.
std::vector<std::uint8_t> rowOf(const SignPicture& p, int y) {
    const auto r = p.row(y);
    return {r.begin(), r.end()};
}

constexpr std::uint8_t kEnd = kPictureRowEnd;

TEST(SignDisplay, EveryNotationGivesTheSameStream) {
    // The literal is split after \x1C because the digit 2 would otherwise be read as part of the
    // hex escape. The characters ] and _ are in the text on purpose: they introduce coded bytes in
    // the other notations, so the writer must encode them and the parser must give them back.
    const std::string text = std::string("A") + "A\x1B b\x1C"
                                                "2Hi]_\x0D"
                                                "x";
    const Words want = Words{mode(1, Position::Middle), col(12)} + chars("Hi]_") + Words{nl(), ch('x'), textEnd()};
    for (Notation n : {Notation::Raw, Notation::Underscore, Notation::Bracket}) {
        SCOPED_TRACE(static_cast<int>(n));
        SignDisplay d;
        d.parsePayload(packet({text, "E$AAU0100FF00"}, n));
        EXPECT_EQ(wordsOf(d.textFile('A')), want);
    }
}

TEST(SignDisplay, ATextThatIsMostOfAKeptPayloadIsReadWhereItLies) {
    // A payload handed over to be kept is shared with a text that is at
    // least half of it; a smaller text gets a copy of its command, so a
    // small text never keeps a large payload alive.
    const std::string big(4000, 'b');
    struct Case {
        std::vector<std::string> commands;
        char label;
        bool shared;
    };
    // With B's 3000 bytes added the payload is about 7000 long: A's 4000 are still over half and
    // stay shared, B's are under half and are copied. In the last case the string takes up the
    // space, so the small text is copied.
    const Case cases[] = {
        {{"AA" + big}, 'A', true},
        {{"AA" + big, "AB" + std::string(3000, 'c')}, 'A', true},
        {{"AA" + big, "AB" + std::string(3000, 'c')}, 'B', false},
        {{"AAsmall", "GS" + big}, 'A', false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const auto payload = std::make_shared<const std::string>(packet(c.commands));
        SignDisplay kept, copied;
        kept.parsePayload(payload);
        copied.parsePayload(std::string_view(*payload));
        ASSERT_TRUE(kept.textFile(c.label));
        // Comparing the pointers shows whether the stream holds the payload itself. The overload
        // taking a view has no owner to share, so its text must have bytes of its own; the words
        // are equal either way.
        EXPECT_EQ(kept.textFile(c.label)->bytes() == payload, c.shared);
        EXPECT_NE(copied.textFile(c.label)->bytes(), payload);
        EXPECT_EQ(*kept.textFile(c.label), *copied.textFile(c.label));
    }
}

TEST(SignDisplay, NotationIsTakenFromTheFirstByte) {
    SignDisplay d;
    // Bracket notation: "_41" is still one byte, 'A'.
    d.parsePayload("]!Z00]\"AB_41]$");
    // In bracket notation a ] stands before a character 0x20 above the coded byte, so ]! is 01 and
    // ]$ is 04. An underscore with two hex digits is accepted there as well, which makes _41 an A.
    EXPECT_EQ(wordsOf(d.textFile('B')), chars("A") + Words{textEnd()});
    // Underscore notation: ']' is an ordinary character.
    d.parsePayload("_01Z00_02AC]x_04");
    EXPECT_EQ(wordsOf(d.textFile('C')), chars("]x") + Words{textEnd()});
}

TEST(SignDisplay, CommandsOtherThanTextsAndPicturesAreSkipped) {
    SignDisplay d;
    // The zero bytes ahead of the first packet are skipped, and a second packet follows in the
    // same payload. Its last command has no closing byte, yet text B is stored up to the end of
    // the data.
    d.parsePayload(std::string(20, '\0') + packet({"E'M", "QAnot a text", "AAone", "GSstr"}) +
                   "\x01Z00\x02"
                   "F*\x04"
                   "\x02"
                   "ABno end");
    EXPECT_EQ(d.textLabels(), (std::vector<std::uint8_t>{'B', 'A'}));
    EXPECT_EQ(wordsOf(d.textFile('A')), chars("one") + Words{textEnd()});
    EXPECT_EQ(wordsOf(d.textFile('B')), chars("no end") + Words{textEnd()});
    EXPECT_EQ(wordsOf(d.stringFile('S')), chars("str") + Words{stringEnd()});
}

TEST(SignDisplay, PlayOrderGroupsLabelsAndPutsTheNewestFirst) {
    struct Case {
        const char* what;
        std::vector<std::string> labels;  // stored in this order
        std::vector<std::uint8_t> want;   // play order
    };
    // The group is the label's high four bits: 1 is 0x31 and plays before A, 0x41. Within a group
    // the newest label comes first, so ? (0x3F) precedes 0 (0x30). Storing a label again replaces
    // its text without moving it.
    const Case cases[] = {
        {"A then B shows B", {"A", "B"}, {'B', 'A'}},
        {"a later A keeps its place", {"A", "B", "A"}, {'B', 'A'}},
        {"lower group first", {"A", "1", "B"}, {'1', 'B', 'A'}},
        {"groups by high four bits", {"0", "P", "@", "?"}, {'?', '0', '@', 'P'}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SignDisplay d;
        for (const auto& l : c.labels) d.parsePayload(packet({"A" + l + "text " + l}));
        EXPECT_EQ(d.textLabels(), c.want);
        // This compares pointers: the first file to play is the stored stream itself, not a copy.
        EXPECT_EQ(d.firstTextFile(), d.textFile(c.want.front()));
    }
}

TEST(SignDisplay, NothingStoredPlaysTheBuiltInStream) {
    SignDisplay d;
    EXPECT_EQ(wordsOf(d.firstTextFile()), (Words{makeWord(StreamOp::Mode, 0), textEnd()}));
    d.parsePayload(packet({"AAx"}));
    d.clearAll();
    // Clearing leads back to the one shared built-in stream, so a renderer has something to play
    // even with empty stores.
    EXPECT_EQ(d.firstTextFile(), SignDisplay::builtInStream());
}

TEST(SignDisplay, PictureRowsRunsAndRowEndMarks) {
    struct Case {
        const char* what;
        std::string data;  // after "IP"
        int height, width;
        std::vector<std::vector<std::uint8_t>> rows;
    };
    // The data starts with height and width as two hex digits each, then rows that end in CR. A
    // dot is 10 plus the low four bits of its byte: '1' is 0x31 and gives 11, 0x7F gives 25. A run
    // is \x11, two hex digits and a pixel, so 04 and 9 make five dots of 19. Each stored row is
    // filled up to width + 1 entries with end marks.
    const Case cases[] = {
        {"two full rows",
         "0203"
         "123\r456\r",
         2,
         3,
         {{11, 12, 13, kEnd}, {14, 15, 16, kEnd}}},
        {"run of n+1 dots",
         "0105"
         "\x11"
         "049\r",
         1,
         5,
         {{19, 19, 19, 19, 19, kEnd}}},
        {"short row ends early",
         "0204"
         "1\r23\r",
         2,
         4,
         {{11, kEnd, kEnd, kEnd, kEnd}, {12, 13, kEnd, kEnd, kEnd}}},
        {"long row is cut",
         "0102"
         "12345\r",
         1,
         2,
         {{11, 12, kEnd}}},
        {"rows beyond the height are dropped",
         "0101"
         "1\r2\r3\r",
         1,
         1,
         {{11, kEnd}}},
        {"last row without CR",
         "0202"
         "12\r3",
         2,
         2,
         {{11, 12, kEnd}, {13, kEnd, kEnd}}},
        {"low four bits of any pixel byte",
         "0103"
         "A\x7F\x0E\r",
         1,
         3,
         {{11, 25, 24, kEnd}}},
        {"empty picture", "0A0A", 10, 10, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SignDisplay d;
        d.parsePayload(packet({"IP" + c.data}));
        const auto p = d.picture('P');
        ASSERT_TRUE(p);
        EXPECT_EQ(p->height(), c.height);
        EXPECT_EQ(p->width(), c.width);
        ASSERT_EQ(p->storedRows(), static_cast<int>(c.rows.size()));
        for (int y = 0; y < p->storedRows(); ++y) EXPECT_EQ(rowOf(*p, y), c.rows[static_cast<std::size_t>(y)]) << y;
        EXPECT_EQ(p->dot(0, c.height), kEnd);  // outside: a mark, never a read past the end
        EXPECT_EQ(p->dot(-1, 0), kEnd);
    }
}

TEST(SignDisplay, HugePictureDimensionsAreCapped) {
    // A named picture has a nine-character name and four hex digits per side, so FFFF asks for
    // 65535 each way.
    std::string data = "NAME     FFFFFFFF"
                       "1\r";
    // FF means 256 dots, so twenty runs make the 5120.
    for (int i = 0; i < 20; ++i)
        data += "\x11"
                "FF2";  // 5120 dots in row 1
    SignDisplay d;
    d.parsePayload(packet({"M" + data}));
    // Named pictures are numbered from 256, above the one-byte labels.
    const auto p = d.picture(256);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->width(), kMaxPictureSide);
    EXPECT_EQ(p->height(), kMaxPictureSide);
    EXPECT_EQ(p->storedRows(), 2);  // only the rows that were sent take memory
    EXPECT_EQ(p->byteSize(), 2u * (kMaxPictureSide + 1));
    // The overlong row is cut at the last column, which still holds a dot of colour 2, and the
    // mark follows it. Row 0 has a single dot and so ends at column 1.
    EXPECT_EQ(p->dot(kMaxPictureSide - 1, 1), 12);
    EXPECT_EQ(p->row(1).back(), kEnd);
    EXPECT_EQ(p->dot(1, 0), kEnd);
    EXPECT_EQ(d.pictureStoreBytes(), p->byteSize());
}

TEST(SignDisplay, APictureCalledWhileFlashingIsStoredFlashing) {
    SignDisplay d;
    // \x07 with 1 turns flashing on and with 0 turns it off, so the text calls S, P and NAMED
    // while flashing but Q after it. A flashing dot has 128 added: 11 becomes 139, and 13 becomes
    // 141. S was stored before the call and keeps its plain dots.
    d.parsePayload(packet({"IS0101"
                           "1\r",  // stored before the call
                           "AA\x07"
                           "1\x14S\x14P\x1F"
                           "ANAMED    0000\x07"
                           "0\x14Q",
                           "IP0102"
                           "12\r",
                           "MNAMED    00010001"
                           "3\r",
                           "IQ0101"
                           "1\r"}));
    EXPECT_EQ(rowOf(*d.picture('S'), 0), (std::vector<std::uint8_t>{11, kEnd}));
    EXPECT_EQ(rowOf(*d.picture('P'), 0), (std::vector<std::uint8_t>{139, 140, kEnd}));
    EXPECT_TRUE(d.picture('P')->flashing());
    EXPECT_EQ(rowOf(*d.picture(256), 0), (std::vector<std::uint8_t>{141, kEnd}));
    EXPECT_EQ(rowOf(*d.picture('Q'), 0), (std::vector<std::uint8_t>{11, kEnd}));
}

TEST(SignDisplay, NamesShareIdsBetweenCallsAndPictures) {
    SignDisplay d;
    d.parsePayload(packet({"MSECOND   00010001"
                           "1\r",
                           "AA\x1F"
                           "AFIRST    0000\x1F"
                           "ASECOND   0000"}));
    // FIRST gets number 257 from the call alone, before any picture of that name exists. The
    // picture sent afterwards must take the same number, or the compiled text would point at
    // nothing.
    EXPECT_EQ(wordsOf(d.textFile('A')), (Words{pic(257), pic(256), textEnd()}));
    d.parsePayload(packet({"MFIRST    00010001"
                           "2\r"}));
    ASSERT_TRUE(d.picture(257));
    EXPECT_EQ(d.picture(257)->dot(0, 0), 12);
    EXPECT_EQ(d.pictureDirectory().find("SECOND   "), std::optional<std::uint16_t>(256));

    d.clearAll();
    EXPECT_EQ(d.pictureDirectory().nameCount(), 0u);
    EXPECT_FALSE(d.picture(256));
    d.parsePayload(packet({"MFIRST    00010001"
                           "2\r"}));
    EXPECT_TRUE(d.picture(256));  // names start again at 256
}

TEST(SignDisplay, StringInsertionIsCutTo125Words) {
    struct Case {
        std::size_t chars;
        std::size_t inserted;  // words before the end word
    };
    // 125 and 126 characters straddle the cut. The end word comes on top of the 125, so a reader
    // finds the end even in a shortened string. An empty string still gives that one word, unlike
    // a label that is not stored.
    for (const Case c : {Case{0, 0}, Case{125, 125}, Case{126, 125}, Case{200, 125}}) {
        SCOPED_TRACE(c.chars);
        SignDisplay d;
        d.parsePayload(packet({"GS" + std::string(c.chars, 'x')}));
        const auto words = d.stringForInsertion('S');
        ASSERT_EQ(words.size(), c.inserted + 1);
        EXPECT_EQ(words.back(), stringEnd());
        for (std::size_t i = 0; i < c.inserted; ++i) EXPECT_EQ(words[i], ch('x'));
        EXPECT_EQ(d.stringFile('S')->size(), c.chars + 1);  // the store keeps it whole
    }
    SignDisplay d;
    EXPECT_TRUE(d.stringForInsertion('T').empty());  // not stored: nothing
}

TEST(SignDisplay, AReplacedStringStaysAliveForItsReader) {
    SignDisplay d;
    d.parsePayload(packet({"GSold"}));
    // The held pointer owns the old stream. Storing a new string must put a new stream in its
    // place, not change the old one, or a reader halfway through would see its words change.
    const auto held = d.stringFile('S');
    d.parsePayload(packet({"GSnew"}));
    EXPECT_EQ(wordsOf(held), chars("old") + Words{stringEnd()});
    EXPECT_EQ(wordsOf(d.stringFile('S')), chars("new") + Words{stringEnd()});
}

TEST(SignDisplay, TruncatedPayloadsStoreWhatIsComplete) {
    struct Case {
        const char* what;
        std::string payload;
        std::vector<std::uint8_t> texts;
    };
    // A text counts from its label on: with the label alone it is stored empty, and a code cut
    // short at its end adds nothing. Without a label there is no place to store it.
    const Case cases[] = {
        {"header only", "\x01Z00", {}},
        {"STX only", "\x01Z00\x02", {}},
        {"no label",
         "\x01Z00\x02"
         "A",
         {}},
        {"label only",
         "\x01Z00\x02"
         "AL",
         {'L'}},
        {"mode cut short",
         "\x01Z00\x02"
         "AL\x1B",
         {'L'}},
        {"picture without size",
         "\x01Z00\x02"
         "IP0",
         {}},
        {"name cut short",
         "\x01Z00\x02"
         "MNAM",
         {}},
        {"run cut short",
         "\x01Z00\x02"
         "IP0101\x11"
         "0",
         {}},
        {"underscore cut inside a byte", "_01Z00_02AL_1", {'L'}},
        {"bracket cut after ]", "]!Z00]\"AL]", {'L'}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SignDisplay d;
        d.parsePayload(c.payload);
        EXPECT_EQ(d.textLabels(), c.texts);
        // A cut picture may be missing or stored without rows; either passes, as long as no
        // half-read row was kept.
        if (auto p = d.picture('P')) {
            EXPECT_EQ(p->storedRows(), 0);
        }
    }
}

TEST(SignDisplay, RebuildRecompilesForTheNewDisplayAndKeepsTheOrder) {
    SignDisplay d;  // feature mask 3FF: no shadow
    d.parsePayload(packet({"AA\x1D"
                           "71a",
                           "AB\x1A"
                           "4b",
                           "GS\x1D"
                           "71s",
                           "IP0101"
                           "1\r"}));
    // The default display has no shadow, so that code leaves no word behind, and character set 4
    // becomes set 2.
    EXPECT_EQ(wordsOf(d.textFile('A')), (Words{ch('a'), textEnd()}));
    EXPECT_EQ(wordsOf(d.textFile('B')), (Words{set(2), ch('b'), textEnd()}));

    DisplayConfig all{"All", 160, 32, 8, 0x7FFF, 0x7FFF, 0x7F};
    const auto heldPicture = d.picture('P');
    d.rebuild(all);
    EXPECT_EQ(d.config(), all);
    EXPECT_EQ(d.textLabels(), (std::vector<std::uint8_t>{'B', 'A'}));
    // Shadow and set 4 come back, which is possible only because a rebuild compiles the bytes that
    // were received, not the reduced words.
    EXPECT_EQ(wordsOf(d.textFile('A')), (Words{on(Attribute::Shadow), ch('a'), textEnd()}));
    EXPECT_EQ(wordsOf(d.textFile('B')), (Words{set(4), ch('b'), textEnd()}));
    EXPECT_EQ(wordsOf(d.stringFile('S')), (Words{on(Attribute::Shadow), ch('s'), stringEnd()}));
    // Pointer equality shows that the picture object itself was left alone; its dots do not depend
    // on the display's masks.
    EXPECT_EQ(d.picture('P'), heldPicture);  // pictures are kept as they are
}

TEST(SignDisplay, RebuildReadsTheStoredBytesInTheirOwnNotation) {
    // A bracket payload may write its STX as "_02"; the stored copy then
    // starts with '_', and must still be read in bracket notation.
    SignDisplay d;
    // ]2 is 0x12, which turns double stroke on. Read in underscore notation the stored bytes would
    // give the plain characters ] and 2 instead.
    d.parsePayload("]!Z00_02AAx]2y]$");
    const Words want{ch('x'), on(Attribute::DoubleStroke), ch('y'), textEnd()};
    EXPECT_EQ(wordsOf(d.textFile('A')), want);
    d.rebuild(defaultDisplayConfig());
    EXPECT_EQ(wordsOf(d.textFile('A')), want);
}

TEST(SignDisplay, ARendererThreadReadsWhilePacketsArrive) {
    // Adds (code 842) do not pause the renderer. With ASan this shows a
    // stream or picture freed under the reader.
    SignDisplay d;
    d.parsePayload(packet({"AAfirst", "GSstring",
                           "IP0102"
                           "12\r"}));
    std::atomic<bool> stop{false};
    std::thread renderer([&] {
        std::size_t seen = 0;
        // At least one pass, however late the thread is scheduled.
        do {
            // Each pointer is held for as long as it is read, so a stream or picture that is
            // replaced or cleared meanwhile lives on until the reader lets go.
            const auto s = d.firstTextFile();
            for (StreamWord w : s->words()) seen += w & 1;
            seen += d.stringForInsertion('S').size();
            if (auto p = d.picture('P')) seen += p->dot(0, 0);
        } while (!stop.load());
        EXPECT_GT(seen, 0u);
    });
    for (int i = 0; i < 300; ++i) {
        const std::string n = std::to_string(i);
        d.parsePayload(packet({"AA" + n, "AB" + n,
                               "GS" + n +
                                   "\x1D"
                                   "71",
                               "IP0102"
                               "34\r"}));
        // Clears and rebuilds fall between packets at different intervals, so the reader meets
        // emptied and recompiled stores too. The last clear is at 250, and the rounds after it
        // store both texts again.
        if (i % 50 == 0) d.clearAll();
        if (i % 70 == 0) d.rebuild(i % 140 == 0 ? defaultDisplayConfig() : DisplayConfig{"x", 8, 8, 1, 0, 0, 0});
    }
    // The flag must be set before the join, since the reader loops until it sees it.
    stop = true;
    renderer.join();
    // Every round stores A before B, so B is the newer label after the last clear and plays first.
    EXPECT_EQ(d.textLabels(), (std::vector<std::uint8_t>{'B', 'A'}));
}

}  // namespace
}  // namespace vexil::sim
