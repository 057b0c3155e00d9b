// Compiling texts into stream words: each control code with the display
// capabilities that it needs, in tables of (display, text, words).
#include "vexilsim/model/text_compiler.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "words.h"

namespace vexil::sim {
namespace {

using namespace testwords;

// Compiles raw-notation text and returns its words without the closing one, after checking that
// this is endOp with operand 0. Expected lists can therefore leave the end word out. The caller
// keeps pics, so it can inspect the name ids and flashing marks that the compile left there.
Words compileRaw(const std::string& text, const DisplayConfig& d, PictureDirectory& pics,
                 StreamOp endOp = StreamOp::TextEnd) {
    signproto::Decoder dec(text, signproto::Notation::Raw);
    const CommandStream s = compileText(dec, d, pics, endOp);
    Words w(s.words().begin(), s.words().end());
    EXPECT_FALSE(w.empty());
    // EXPECT_FALSE records a failure but lets the function go on, and back() or pop_back() on an
    // empty vector is undefined, so emptiness is tested again here.
    if (!w.empty()) {
        EXPECT_EQ(w.back(), makeWord(endOp, 0));
        w.pop_back();
    }
    return w;
}

// Starts from an empty directory on each call, so a picture name in one table row cannot take an
// id that shifts those of another row.
Words compileRaw(const std::string& text, const DisplayConfig& d) {
    PictureDirectory pics;
    return compileRaw(text, d, pics);
}

// Only the capabilities that the tables vary are parameters; the name and the 120 are the same for
// each display built here.
DisplayConfig display(int rows, int colours, std::uint32_t modes, std::uint32_t features, std::uint32_t fonts) {
    return DisplayConfig{"T", 120, rows, colours, modes, features, fonts};
}

const DisplayConfig kDefault = defaultDisplayConfig();                     // 24 rows, 3 colours, 3FFF, 3FF, 77
const DisplayConfig kNoLargeAtFill = display(24, 3, 0x3FFF, 0x3FB, 0x77);  // 3FF without 0x0004
// Beyond the default masks this adds, among others, mode bit 0x4000 (colour cycle), feature bits
// 0x0400 (shadow) and 0x1000 (long holds) and font bit 0x08. Rows that expect a code to be
// accepted for one of these bits use it.
const DisplayConfig kAll = display(24, 8, 0x7FFF, 0x7FFF, 0x7F);
// Rows and colours match kDefault, so what is refused here but accepted there is refused because
// of the empty masks.
const DisplayConfig kBare = display(24, 3, 0, 0, 0);
// This display and the next two differ from kDefault's masks in nothing, only in the row count, so
// a different result comes from the height alone.
const DisplayConfig kEightRows = display(8, 3, 0x3FFF, 0x3FF, 0x77);
const DisplayConfig kSixteenRows = display(16, 3, 0x3FFF, 0x3FF, 0x77);
const DisplayConfig kThirteenRows = display(13, 3, 0x3FFF, 0x3FF, 0x77);
const DisplayConfig kSingle = display(24, 1, 0x3FFF, 0x3FF, 0x77);

// One row of a table. The display is held by pointer and must outlive the table, which the
// constants above do. The wanted words stop before the end word, because compileRaw removes it.
struct Case {
    const char* what;
    const DisplayConfig* display;
    std::string text;
    Words want;
};

// Each row is compiled on its own, and a mismatch does not stop the rows after it; the trace puts
// the row's title into the failure message.
void runCases(const std::vector<Case>& cases) {
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(compileRaw(c.text, *c.display), c.want);
    }
}

// Literals are split after an escape when the next character is a hex digit, since \x takes as
// many digits as follow: "\x080" would be one escape, not 0x08 and '0'. After one 0x08 a character
// moves up by 0x60 ('0' 0x30 gives 0x90), after two by 0x80 ('A' 0x41 gives 0xC1). A refused
// temperature code still takes its second byte; otherwise 0x1C would start a colour code and
// swallow the 'a'.
TEST(TextCompiler, CharactersAndExtendedCharacters) {
    runCases({
        {"printable", &kDefault, "Hi \xE9", chars("Hi \xE9")},
        {"0x08 '0' is 0x90",
         &kDefault,
         "\x08"
         "0",
         {ch(0x90)}},
        {"0x08 'z' is '0'", &kDefault, "\x08z", {ch('0')}},
        {"0x08 '~' is '0'", &kDefault, "\x08~", {ch('0')}},
        {"0x08 'y' is 0xD9", &kDefault, "\x08y", {ch(0xD9)}},
        {"0x08 0x08 'A' is 0xC1",
         &kDefault,
         "\x08\x08"
         "A",
         {ch(0xC1)}},
        {"temperature needs its bit",
         &kDefault,
         "\x08\x1C"
         "a",
         {ch('a')}},
        {"temperature C", &kAll, "\x08\x1C", {ins(28)}},
        {"temperature F", &kAll, "\x08\x1D", {ins(29)}},
        {"other control bytes are ignored", &kDefault,
         "a\x01\x02\x0A\x0E\x1"
         "b",
         chars("ab")},
        {"text stops at ETX", &kDefault,
         "ab\x03"
         "cd",
         chars("ab")},
        {"text stops at EOT", &kDefault,
         "ab\x04"
         "cd",
         chars("ab")},
        {"new line", &kDefault, "a\rb", {ch('a'), nl(), ch('b')}},
        {"time and date",
         &kDefault,
         "\x13\x0B"
         "3\x0B"
         "9\x0Bx",
         {ins(0), ins('3'), ins('9')}},
        {"string call", &kBare, "\x10S", {str('S')}},
    });
}

// Rows without a mode code run at the fill position, where the text starts. The wanted number is
// the resulting set, not the code: '3' gives set 2 on 24 rows but set 5 on 8 rows. Fallbacks chain
// through these rules, so '4' on kEightRows first becomes '3' for want of font bit 0x08 and then
// set 5. An unknown code takes its byte and emits no word.
TEST(TextCompiler, FontSelection) {
    runCases({
        {"'9' at fill with 0x0004",
         &kDefault,
         "\x1A"
         "9",
         {set(9)}},
        {"'9' at fill without 0x0004 falls back to '3'",
         &kNoLargeAtFill,
         "\x1A"
         "9",
         {set(2)}},
        {"'9' at the top without 0x0004",
         &kNoLargeAtFill,
         "\x1B\"b\x1A"
         "9",
         {mode(1, Position::Top), set(9)}},
        {"'A' on up to 16 rows",
         &kSixteenRows,
         "\x1A"
         "A",
         {set(11)}},
        {"'8' at fill without 0x0004 falls back to '5'",
         &kNoLargeAtFill,
         "\x1A"
         "8",
         {set(3)}},
        {"'8' on 16 rows",
         &kSixteenRows,
         "\x1A"
         "8",
         {set(12)}},
        {"'8' without set 8 nor set 5",
         &kBare,
         "\x1A"
         "8",
         {set(2)}},
        {"'4' without 0x08 is '3'",
         &kDefault,
         "\x1A"
         "4",
         {set(2)}},
        {"'4' with 0x08",
         &kAll,
         "\x1A"
         "4",
         {set(4)}},
        {"'4' on 8 rows",
         &kEightRows,
         "\x1A"
         "4",
         {set(5)}},  // 77 lacks 0x08: '3', which is 5 on 8 rows
        {"'5' on 8 rows",
         &kEightRows,
         "\x1A"
         "5",
         {set(6)}},
        {"'6' 'Y'",
         &kDefault,
         "\x1A"
         "6\x1AY",
         {set(8), set(8)}},
        {"'1' 'W' 'X'",
         &kEightRows,
         "\x1A"
         "1\x1AW\x1AX",
         {set(1), set(1), set(5)}},
        {"unknown code gives nothing",
         &kDefault,
         "\x1A"
         "B\x1A?",
         {}},
    });
}

// The selected font outlives a mode change, so the compiler has to look at it again when the
// position changes. One mode code then yields two words, the mode and the replacement set, in that
// order and ahead of the next character: 'Y' is already in set 2.
TEST(TextCompiler, LargeSetFallsBackWhenTheNextMessageIsAtFill) {
    // Feature mask 3FF without 0x0004 on font mask 77: '9' chosen at the top
    // must not stay at the fill position.
    runCases({
        {"top then fill",
         &kNoLargeAtFill,
         "\x1B\"b\x1A"
         "9X\x1B"
         "0bY",
         {mode(1, Position::Top), set(9), ch('X'), mode(1), set(2), ch('Y')}},
        {"'8' falls back to '5'",
         &kNoLargeAtFill,
         "\x1B&b\x1A"
         "8\x1B"
         "0b",
         {mode(1, Position::Bottom), set(10), mode(1), set(3)}},
        {"with 0x0004 nothing changes",
         &kDefault,
         "\x1B\"b\x1A"
         "9\x1B"
         "0b",
         {mode(1, Position::Top), set(9), mode(1)}},
        {"middle is not fill",
         &kNoLargeAtFill,
         "\x1B\"b\x1A"
         "9\x1B b",
         {mode(1, Position::Top), set(9), mode(1, Position::Middle)}},
    });
}

// Eight colours map a digit to 10 plus its value, so '8' is 18. With three colours the digits fold
// together: '1' and '4' give 11, '5' gives 12, and '6' to '8' give 13. 'D' takes its byte but
// emits nothing, hence five specials and four words. A single-colour display answers even the
// special 'C' and the unlisted 'z' with 11.
TEST(TextCompiler, ColoursFollowTheDisplay) {
    runCases({
        {"three colours",
         &kDefault,
         "\x1C"
         "1\x1C"
         "4\x1C"
         "5\x1C"
         "6\x1C"
         "7\x1C"
         "8",
         {col(11), col(11), col(12), col(13), col(13), col(13)}},
        {"specials",
         &kDefault,
         "\x1C"
         "9\x1C"
         "A\x1C"
         "B\x1C"
         "C\x1C"
         "D",
         {col(1), col(2), col(0), col(0x8000)}},
        {"eight colours",
         &kAll,
         "\x1C"
         "4\x1C"
         "8",
         {col(14), col(18)}},
        {"single colour takes every code as red",
         &kSingle,
         "\x1C"
         "2\x1C"
         "C\x1Cz",
         {col(11), col(11), col(11)}},
    });
}

// A mode code is 0x1B, a position byte and a mode byte, with one more byte after 'n'. An unlisted
// position such as '!' means fill, and a refused or unlisted mode becomes hold, mode 1, rather
// than vanishing. Special digits count from 17, so '1' gives 18 and '7' gives 24. Scrolling 'm'
// takes its position from the message before it and not from its own byte: ' ' asks for the
// middle, yet after a top message it lands at the bottom.
TEST(TextCompiler, Modes) {
    runCases({
        {"positions",
         &kDefault,
         "\x1B b\x1B\"b\x1B&b\x1B"
         "0b\x1B!b",
         {mode(1, Position::Middle), mode(1, Position::Top), mode(1, Position::Bottom), mode(1), mode(1)}},
        {"mode bytes",
         &kDefault,
         "\x1B"
         "0a\x1B"
         "0t\x1B"
         "0e\x1B"
         "0s\x1B"
         "0q",
         {mode(2), mode(2), mode(4), mode(15), mode(9)}},
        {"specials after 'n' and directly",
         &kDefault,
         "\x1B"
         "0n1\x1B"
         "07",
         {mode(18), mode(24)}},
        {"colour cycle needs 0x4000",
         &kDefault,
         "\x1B"
         "0nC",
         {mode(1)}},
        {"colour cycle",
         &kAll,
         "\x1B"
         "0nC",
         {mode(25)}},
        {"unlisted byte is hold",
         &kDefault,
         "\x1B"
         "0x",
         {mode(1)}},
        {"no mode bits: hold",
         &kBare,
         "\x1B"
         "0a\x1B"
         "0n3",
         {mode(1), mode(1)}},
        {"automatic keeps the position", &kBare, "\x1B\"o", {autoMode(Position::Top)}},
        {"automatic specials go to fill", &kDefault, "\x1B\"n8\x1B&S", {autoMode(), autoMode()}},
        {"scroll after top goes to the bottom",
         &kDefault,
         "\x1B\"b\x1B m",
         {mode(1, Position::Top), mode(16, Position::Bottom)}},
        {"scroll after middle goes to fill", &kDefault, "\x1B b\x1B&m", {mode(1, Position::Middle), mode(16)}},
    });
}

// Flash mode is followed by a flashing-on word, and the off word must come before the next mode
// word, or 'B' would flash too. While the mode is flash, 0x07 loses its argument byte as well, so
// the '0' is not shown as text. After a refused flash there is no on word, but the next mode still
// emits the off word.
TEST(TextCompiler, FlashModeIsClearedByTheNextMode) {
    runCases({
        {"flash then hold",
         &kDefault,
         "\x1B c"
         "A\x1B b"
         "B",
         {mode(3, Position::Middle), on(Attribute::Flashing), ch('A'), off(Attribute::Flashing),
          mode(1, Position::Middle), ch('B')}},
        {"0x07 is dropped while the mode is flash",
         &kDefault,
         "\x1B"
         "0c\x07"
         "0A",
         {mode(3), on(Attribute::Flashing), ch('A')}},
        {"refused flash shows hold",
         &kBare,
         "\x1B"
         "0cA\x1B"
         "0b",
         {mode(1), ch('A'), off(Attribute::Flashing), mode(1)}},
    });
}

// Attributes have short codes and the general form 0x1D, kind, value, and both reach the same
// words: 0x12 and 0x1D "01" each turn double stroke on. The trailing 'a' in the refusing rows
// shows that a refused or unknown code still consumes its arguments, so none of them leak into the
// text. On 13 rows the height rules out double height and true descenders although the feature
// mask has not changed.
TEST(TextCompiler, AttributesNeedTheirBits) {
    runCases({
        {"flashing characters",
         &kDefault,
         "\x07"
         "1a\x07"
         "0",
         {on(Attribute::Flashing), ch('a'), off(Attribute::Flashing)}},
        {"flashing without the bit",
         &kBare,
         "\x07"
         "1a",
         {ch('a')}},
        {"double stroke",
         &kDefault,
         "\x12\x11\x1D"
         "01",
         {on(Attribute::DoubleStroke), off(Attribute::DoubleStroke), on(Attribute::DoubleStroke)}},
        {"double width",
         &kDefault,
         "\x1D"
         "11\x1D"
         "10",
         {on(Attribute::DoubleWidth), off(Attribute::DoubleWidth)}},
        {"double height and descenders",
         &kDefault,
         "\x05"
         "1\x06"
         "1\x1D"
         "20\x1D"
         "30",
         {on(Attribute::DoubleHeight), on(Attribute::TrueDescenders), off(Attribute::DoubleHeight),
          off(Attribute::TrueDescenders)}},
        {"13 rows have no double height",
         &kThirteenRows,
         "\x05"
         "1\x06"
         "1a",
         {ch('a')}},
        {"fixed width",
         &kDefault,
         "\x1E"
         "1\x1D"
         "40",
         {on(Attribute::FixedWidth), off(Attribute::FixedWidth)}},
        {"shadow needs 0x0400",
         &kDefault,
         "\x1D"
         "71a",
         {ch('a')}},
        {"shadow",
         &kAll,
         "\x1D"
         "71",
         {on(Attribute::Shadow)}},
        {"unknown attribute takes its byte",
         &kAll,
         "\x1D"
         "51a",
         {ch('a')}},
        {"nothing without bits",
         &kBare,
         "\x12\x1D"
         "01\x1D"
         "11\x05"
         "1\x1E"
         "1a",
         {ch('a')}},
    });
}

// The hold forms scale their digits differently: T005 is 5 times 10, giving 50, while 1A is read
// as hex 26 and multiplied by 100, giving 2600. Without 0x1000 both forms disappear together with
// their digits. A new page on 16 rows is dropped with nothing in its place, so "a" and "b" become
// neighbours.
TEST(TextCompiler, SpeedsHoldValuesAndPages) {
    runCases({
        {"speeds", &kDefault, "\x15\x17\x19\x09", {speed(1), speed(3), speed(5), speed(6)}},
        {"hold above 9 needs 0x1000",
         &kDefault,
         "\x0FT005\x0F"
         "01a",
         {ch('a')}},
        {"hold values",
         &kAll,
         "\x0FT005\x0F"
         "1A\x0F"
         "00",
         {speed(50), speed(2600), speed(0)}},
        {"new page above 16 rows",
         &kDefault,
         "a\x0C"
         "b",
         {ch('a'), np(), ch('b')}},
        {"no new page on 16 rows", &kSixteenRows,
         "a\x0C"
         "b",
         chars("ab")},
    });
}

TEST(TextCompiler, PictureCalls) {
    PictureDirectory pics;
    // A named call is 0x1F, a type letter, a name padded to nine characters and four hex digits.
    // "0010" therefore gives page 16 ahead of the picture word, while the call with "0000" gives
    // no page word.
    const std::string text = "\x14P\x1F"
                             "CLOGO     0010\x1F"
                             "ASECOND   0000\x1F"
                             "CLOGO     0002";
    // Named pictures get ids from 256 up, beyond any one-byte label such as 'P'. The second LOGO
    // call finds its name again and reuses 256, so three named calls leave two names.
    EXPECT_EQ(compileRaw(text, kDefault, pics), (Words{pic('P'), page(16), pic(256), pic(257), page(2), pic(256)}));
    EXPECT_EQ(pics.nameCount(), 2u);
    EXPECT_FALSE(pics.isFlashing('P'));

    PictureDirectory none;
    // The added 'a' is the only word left, which shows that refused calls swallow their whole name
    // and digits instead of showing them as characters.
    EXPECT_EQ(compileRaw(text + "a", kBare, none), (Words{ch('a')}));
    EXPECT_EQ(none.nameCount(), 0u);  // a display without 0x0002 gives names no id
}

// Either source of flashing marks a picture: the 0x07 attribute covers 'B' and NAME, flash mode
// covers 'D'. 'A' comes before the attribute, 'C' after it is switched off and 'E' after the next
// mode has ended the flash. The returned words are not needed here, only the marks left in pics.
TEST(TextCompiler, PicturesCalledWhileFlashingAreListed) {
    PictureDirectory pics;
    compileRaw("\x14"
               "A\x07"
               "1\x14"
               "B\x1F"
               "ANAME     0000\x07"
               "0\x14"
               "C\x1B"
               "0c\x14"
               "D\x1B"
               "0b\x14"
               "E",
               kDefault, pics);
    EXPECT_FALSE(pics.isFlashing('A'));
    EXPECT_TRUE(pics.isFlashing('B'));
    // NAME is the first name in this fresh directory, hence id 256.
    EXPECT_TRUE(pics.isFlashing(256));
    EXPECT_FALSE(pics.isFlashing('C'));
    EXPECT_TRUE(pics.isFlashing('D'));
    EXPECT_FALSE(pics.isFlashing('E'));
}

// Each code is cut off before its last argument. The leading 'a' must survive, nothing may be
// emitted for the partial code, and the end word must still follow, which compileRaw checks. The
// 0x0F rows need kAll, because kDefault drops a hold code even when it is complete and the cut
// would prove nothing.
TEST(TextCompiler, TruncatedCodesAtTheEndAreDropped) {
    runCases({
        {"0x1B", &kDefault, "a\x1B", chars("a")},
        {"0x1B p", &kDefault, "a\x1B ", chars("a")},
        {"0x1B p n", &kDefault, "a\x1B n", chars("a")},
        {"0x1A", &kDefault, "a\x1A", chars("a")},
        {"0x1C", &kDefault, "a\x1C", chars("a")},
        {"0x1D", &kDefault, "a\x1D", chars("a")},
        {"0x1D k", &kAll,
         "a\x1D"
         "1",
         chars("a")},
        {"0x05", &kDefault, "a\x05", chars("a")},
        {"0x08", &kDefault, "a\x08", chars("a")},
        {"0x08 0x08", &kDefault, "a\x08\x08", chars("a")},
        {"0x0F", &kAll, "a\x0F", chars("a")},
        {"0x0F T h", &kAll, "a\x0FT1", chars("a")},
        {"0x0F h", &kAll,
         "a\x0F"
         "1",
         chars("a")},
        {"0x10", &kDefault, "a\x10", chars("a")},
        {"0x14", &kDefault, "a\x14", chars("a")},
        {"0x1F name", &kDefault,
         "a\x1F"
         "CLOG",
         chars("a")},
        {"0x1F digits", &kDefault,
         "a\x1F"
         "CLOGO     00",
         chars("a")},
        {"0x0B", &kDefault, "a\x0B", chars("a")},
    });
}

// The end operation changes only the last word; compileRaw checks that it is StringEnd and the
// characters before it stay the same.
TEST(TextCompiler, StringFilesEndInTheStringEndWord) {
    PictureDirectory pics;
    EXPECT_EQ(compileRaw("ab", kDefault, pics, StreamOp::StringEnd), chars("ab"));
}

TEST(TextCompiler, PlainRunsReadTheSameWhereverTheyStopInAScannedBlock) {
    // Runs are found in blocks of bytes and kept as spans: a stop at any
    // place of a block, in every notation, ends the span there, and the
    // words read across spans and the words between them come out as one
    // word per byte would.
    struct Stop {
        signproto::Notation notation;
        std::string encoded;  // a new line in that notation
    };
    // The escaped notations spell the new line in three bytes, and these must come out as one
    // word, not three.
    const Stop stops[] = {{signproto::Notation::Raw, "\x0D"},
                          {signproto::Notation::Underscore, "_0D"},
                          {signproto::Notation::Bracket, "_0D"}};
    PictureDirectory pics;
    for (const Stop& stop : stops) {
        // Lengths up to 70 put the first stop at each offset of a block of up to 64 bytes and a
        // little way into the next one.
        for (std::size_t before = 0; before <= 70; ++before) {
            SCOPED_TRACE(testing::Message() << static_cast<int>(stop.notation) << " " << before);
            const std::string head(before, 'a');
            // The second run has 0 to 6 characters, so the distance between stops varies
            // separately from the first offset. At 0, 7, 14 and so on it is empty and the stops
            // touch.
            const std::string tail(before % 7, 'b');
            // Two stops in a row leave an empty run between them, and the last run reaches the end
            // of the text without a stop to close it.
            const std::string text = head + stop.encoded + tail + stop.encoded + stop.encoded + "xyz" + head;
            signproto::Decoder dec(text, stop.notation);
            const CommandStream s = compileText(dec, kDefault, pics, StreamOp::TextEnd);
            const Words want =
                chars(head) + Words{nl()} + chars(tail) + Words{nl(), nl()} + chars("xyz" + head) + Words{textEnd()};
            EXPECT_EQ(Words(s.words().begin(), s.words().end()), want);
            // The size counts the words as read, with spans expanded and the end word included,
            // not the words stored.
            EXPECT_EQ(s.size(), want.size());
        }
    }
}

TEST(TextCompiler, ALongPlainTextIsKeptAsSpansOfItsBytes) {
    // A megabyte of text costs a few stored words, not four bytes a
    // character; the stream shares the bytes it reads them from.
    std::string text(std::size_t{1} << 20, 'M');
    // Splits the text into a run of 12,345 characters and one of 1,036,230, so there is more than
    // one span to read across.
    text[12345] = '\x0D';
    auto bytes = std::make_shared<const std::string>(text);
    // The decoder must read the same buffer that is handed to compileText below, not the local
    // text, since the spans refer to the bytes that the stream shares.
    signproto::Decoder dec(*bytes, signproto::Notation::Raw);
    PictureDirectory pics;
    const CommandStream s = compileText(dec, kDefault, pics, StreamOp::TextEnd, bytes);
    // Comparing shared pointers compares addresses, so an equal copy of the text would fail here.
    EXPECT_EQ(s.bytes(), bytes);
    EXPECT_LE(s.storage().size(), 8u);
    // The new line replaces one 'M', so the text still gives 1,048,576 words, plus the end word.
    // Stopping on a mismatch avoids walking a stream of the wrong length.
    ASSERT_EQ(s.size(), text.size() + 1);
    std::size_t newLines = 0, characters = 0;
    for (const StreamWord w : s.words()) {
        if (w == nl()) ++newLines;
        if (w == ch('M')) ++characters;
    }
    EXPECT_EQ(newLines, 1u);
    EXPECT_EQ(characters, text.size() - 1);
}

TEST(CommandStreamGrowth, AStreamOfManyWordsIsMovedOnlyAFewTimes) {
    // Each move of the storage copies every word so far: growth by a fixed
    // step makes a long text quadratic, growth by doubling keeps it linear.
    CommandStream s;
    // Starting from null makes the first allocation count as a move too.
    const StreamWord* storage = nullptr;
    int moves = 0;
    constexpr std::size_t kWords = 1'000'000;
    for (std::size_t i = 0; i < kWords; ++i) {
        s.push(StreamOp::TextEnd, 0);
        // A changed data address is how a move shows from outside; the stored words have then been
        // copied to a new block.
        if (s.storage().data() != storage) {
            storage = s.storage().data();
            ++moves;
        }
    }
    EXPECT_EQ(s.size(), kWords);
    // 2 to the power 20 is 1,048,576, just over kWords, so doubling from a capacity of 2 needs 20
    // allocations. Growing by a fixed 1,000 words would need about 1,000.
    EXPECT_LE(moves, 20);
}

}  // namespace
}  // namespace vexil::sim
