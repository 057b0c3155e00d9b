// The host's command line: its options, one TEXT, and the words it refuses.
#include "vexilstr/program/host_options.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace vexil::str::host {
namespace {

TEST(HostOptions, ReadsTheOptionsAndOneText) {
    std::string error;
    auto o = parseOptions({"--serial", "COM2", "--baud", " +19200", "--stop-bits", "1.5", "--color", "-3", "--flash",
                           "--label", "--load", "-text"},
                          error);
    ASSERT_TRUE(o) << error;
    EXPECT_EQ(o->serial, "COM2");
    EXPECT_EQ(o->baud, 19200);  // as strtol reads it
    EXPECT_EQ(o->stopBits, 1.5f);
    EXPECT_EQ(o->colour, -3);
    EXPECT_TRUE(o->flash);
    EXPECT_EQ(o->label, "--load");  // a value is the next word
    EXPECT_EQ(o->text, "-text");    // a TEXT may begin with '-'

    o = parseOptions({"--tcp", "signs.example:3001", "--save", "s.ctl"}, error);
    ASSERT_TRUE(o) << error;
    EXPECT_EQ(o->tcpHost, "signs.example");
    EXPECT_EQ(o->tcpPort, 3001);
    EXPECT_FALSE(o->text);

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
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(parseOptions(c.args, error)) << c.args.front();
        EXPECT_EQ(error, c.error);
    }
}

}  // namespace
}  // namespace vexil::str::host
