// The host's command line: its options, one TEXT, and the words it refuses.
#include "vexilstr/program/host_options.h"

#include <clocale>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace vexil::str::host {
namespace {

TEST(HostOptions, ReadsTheOptionsAndOneText) {
    // Shared by the three calls below and printed when one of them unexpectedly fails.
    std::string error;
    auto o = parseOptions({"--serial", "COM2", "--baud", " +19200", "--stop-bits", "1.5", "--color", "3", "--flash",
                           "--save", "--load", "-text"},
                          error);
    ASSERT_TRUE(o) << error;
    EXPECT_EQ(o->serial, "COM2");
    EXPECT_EQ(o->baud, 19200);  // as strtol reads it
    EXPECT_EQ(o->stopBits, 1.5f);
    EXPECT_EQ(o->colour, 3);
    EXPECT_TRUE(o->flash);
    EXPECT_EQ(o->save, "--load");  // a value is the next word
    EXPECT_EQ(o->text, "-text");   // a TEXT may begin with '-'

    o = parseOptions({"--tcp", "signs.example:3001", "--save", "s.ctl"}, error);
    ASSERT_TRUE(o) << error;
    EXPECT_EQ(o->tcpHost, "signs.example");
    EXPECT_EQ(o->tcpPort, 3001);
    // --save lets TEXT be left out. The case with --flash alone, in the next test, is refused with
    // "no TEXT given".
    EXPECT_FALSE(o->text);

    // The word after "--" is the TEXT even if it looks like an option, and it replaces "first"
    // without a "more than one TEXT" error. Hence flash stays false.
    o = parseOptions({"first", "--", "--flash"}, error);
    ASSERT_TRUE(o) << error;
    EXPECT_EQ(o->text, "--flash");
    EXPECT_FALSE(o->flash);
}

TEST(HostOptions, EachWrongWordIsNamed) {
    struct Case {
        std::vector<std::string> args;
        std::string error;
    };
    // Options must be spelled out: neither "--ser" nor "--flash=1" is taken for a known one.
    // Numbers may have a blank in front, as " +19200" above, but not behind, as "96 ". With
    // --address given twice, the 300 is still checked and named. The message for the label " A"
    // shows two blanks, one from the message and one from the value.
    const Case cases[] = {
        {{"X", "--bogus"}, "unknown option --bogus"},  // not "needs a value"
        {{"--bogus", "X"}, "unknown option --bogus"},
        {{"--serial=COM1", "X"}, "unknown option --serial=COM1"},
        {{"--flash=1", "X"}, "unknown option --flash=1"},
        {{"--ser", "COM1", "X"}, "unknown option --ser"},
        {{"X", "--color"}, "--color needs a value"},
        {{"--baud", "fast", "X"}, "--baud: \"fast\" is not a number"},
        {{"--baud", "96 ", "X"}, "--baud: \"96 \" is not a number"},
        {{"--stop-bits", "3", "X"}, "--stop-bits: \"3\" is not 1, 1.5 or 2"},
        {{"--tcp", "host:0", "X"}, "--tcp: \"host:0\" is not HOST:PORT with a port 1-65535"},
        {{"--tcp", ":3001", "X"}, "--tcp: \":3001\" is not HOST:PORT with a port 1-65535"},
        {{"X", "Y"}, "more than one TEXT: \"Y\""},
        {{"--", "X", "Y"}, "one TEXT is expected after --"},
        {{"--serial", "COM1", "--tcp", "h:1", "X"}, "--serial and --tcp exclude each other"},
        {{"--flash"}, "no TEXT given"},
        // Values the control refuses, named with their option before anything is opened.
        {{"--serial", "com1", "X"},
         "--serial com1: the port must be one of COM1 to COM16 (upper case) or a device path"},
        {{"--serial", "COM17", "X"},
         "--serial COM17: the port must be one of COM1 to COM16 (upper case) or a device path"},
        {{"--serial", "/dev/ttyUSB0", "--save", "s.ctl"},
         "--serial /dev/ttyUSB0: a device path cannot be stored by --save; name it in the device map as a COMn"},
        {{"--baud", "9601", "X"},
         "--baud 9601: the speed must be one of 110, 300, 600, 1200, 2400, 4800, 9600, 14400, 19200, 28800, 38400, "
         "56000, 57600, 115200, 128000 or 256000"},
        {{"--parity", "even", "X"}, "--parity even: the parity must be one of Even, Odd, None, Mark or Space"},
        {{"--data-bits", "9", "X"}, "--data-bits 9: the data bits must be 4, 5, 6, 7 or 8"},
        {{"--address", "1", "--address", "300", "X"},
         "--address 300: the address must be a decimal number from 0 to 255"},
        {{"--address", "-1", "X"}, "--address -1: the address must be a decimal number from 0 to 255"},
        {{"--color", "4", "X"}, "--color 4: the colour must be 1 (red), 2 (green) or 3 (amber)"},
        {{"--color", "-3", "X"}, "--color -3: the colour must be 1 (red), 2 (green) or 3 (amber)"},
        {{"--label", " A", "X"}, "--label  A: the label must begin with a letter or a digit"},
        {{"--label", "", "X"}, "--label : the label must begin with a letter or a digit"},
    };
    for (const Case& c : cases) {
        // A fresh string for each case, so that a message left from the case before cannot satisfy
        // the comparison.
        std::string error;
        // The first word identifies the case in a failure; front() needs args to be non-empty,
        // which holds for every case here.
        EXPECT_FALSE(parseOptions(c.args, error)) << c.args.front();
        EXPECT_EQ(error, c.error);
    }
}

TEST(HostOptions, TextIsReadInTheLocalesEncoding) {
    // The locale belongs to the whole process. setlocale returns null when the system lacks
    // "C.UTF-8", and nothing below would then mean anything, so the test stops.
    ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
    // Two bytes and three bytes each become one unit: C3 A9 is U+00E9, and E2 82 AC is U+20AC.
    EXPECT_EQ(fromLocale("caf\xC3\xA9\xE2\x82\xAC"), u"caf\u00E9\u20AC");
    // Four bytes become two units. U+1F600 less 0x10000 is 0xF600; its upper ten bits 0x3D give
    // D83D and its lower ten bits 0x200 give DE00.
    EXPECT_EQ(fromLocale("\xF0\x9F\x98\x80"), u"\U0001F600");  // a pair of UTF-16 halves
    EXPECT_EQ(fromLocale("caf\xE9"), std::nullopt);            // Windows-1252 bytes are no UTF-8
    std::string error;
    EXPECT_FALSE(parseOptions({"caf\xE9"}, error));
    EXPECT_EQ(error, "TEXT: not valid text in the locale's encoding (UTF-8)");
    // C3 announces a second byte that never comes, so the label is refused even though the TEXT
    // "X" is good.
    EXPECT_FALSE(parseOptions({"--label", "\xC3", "X"}, error));
    EXPECT_EQ(error, "--label: not valid text in the locale's encoding (UTF-8)");
    // Back to the locale a program starts in, so that later tests in this process do not run under
    // UTF-8.
    std::setlocale(LC_CTYPE, "C");
}

}  // namespace
}  // namespace vexil::str::host
