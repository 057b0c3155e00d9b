// The command line: the window, the runs without one, and what it refuses.
#include "linkprobe/program/command_line.h"

#include <gtest/gtest.h>

namespace vexil::probe {
namespace {

// Naming a link is enough to choose a headless run: --serial and --tcp both give it without
// --headless, which is also accepted beside --serial.
TEST(CommandLine, ReadsTheRunsItOffers) {
    EXPECT_EQ(parseCommandLine({}).run, CommandLine::Run::Window);
    EXPECT_EQ(parseCommandLine({"--help"}).run, CommandLine::Run::Help);
    EXPECT_EQ(parseCommandLine({"--version"}).run, CommandLine::Run::Version);

    const CommandLine serial = parseCommandLine({"--serial", "COM2,com1", "--baud", "115200", "--parity", "odd",
                                                 "--data-bits", "7", "--stop-bits", "2", "--passes", "3"});
    // A refusal ends the test here with the parser's own error, since the setup checks below would
    // then only add noise.
    ASSERT_EQ(serial.run, CommandLine::Run::Headless) << serial.error;
    EXPECT_EQ(serial.setup.mode, Mode::Serial);
    // Ports are zero-based, keep the order typed and ignore letter case, so "COM2,com1" gives {1,
    // 0}.
    EXPECT_EQ(serial.setup.ports, (std::vector<int>{1, 0}));
    EXPECT_EQ(serial.setup.settingsText, "115200,O,7,2");
    EXPECT_FALSE(serial.setup.broadcast);
    EXPECT_EQ(serial.passes, 3u);

    // COM16 is the highest port accepted and becomes index 15; the refusals below hold COM17.
    const CommandLine plain = parseCommandLine({"--headless", "--serial", "COM16"});
    ASSERT_EQ(plain.run, CommandLine::Run::Headless) << plain.error;
    EXPECT_EQ(plain.setup.ports, (std::vector<int>{15}));
    EXPECT_EQ(plain.setup.settingsText, "9600,N,8,1");
    // Without --passes the count tests false, and an explicit 0 is refused below rather than taken
    // to mean the same.
    EXPECT_FALSE(plain.passes);

    const CommandLine tcp = parseCommandLine({"--tcp", "signs.example:3001", "--broadcast"});
    ASSERT_EQ(tcp.run, CommandLine::Run::Headless) << tcp.error;
    EXPECT_EQ(tcp.setup.mode, Mode::Tcp);
    EXPECT_EQ(tcp.setup.host, "signs.example");
    EXPECT_EQ(tcp.setup.portText, "3001");
    EXPECT_TRUE(tcp.setup.broadcast);

    // A parity letter works as well as a word, and the settings not given keep their defaults.
    EXPECT_EQ(parseCommandLine({"--serial", "COM1", "--parity", "M"}).setup.settingsText, "9600,M,8,1");
}

TEST(CommandLine, RefusesWhatItCannotRun) {
    // Several rows sit just outside a limit: COM0 and COM17 around 1-16, TCP ports 0 and 65536
    // around 1-65535. Others break a rule between options, such as two links at once or a baud
    // rate with TCP.
    const std::vector<std::vector<std::string_view>> bad = {
        {"--headless"},
        {"--broadcast"},
        {"--serial"},
        {"--serial", "COM0"},
        {"--serial", "COM17"},
        {"--serial", "LPT1"},
        {"--serial", "COM1,COM1"},
        {"--serial", "COM1,"},
        {"--tcp", "127.0.0.1"},
        {"--tcp", ":3001"},
        {"--tcp", "127.0.0.1:0"},
        {"--tcp", "127.0.0.1:65536"},
        {"--serial", "COM1", "--tcp", "127.0.0.1:1"},
        {"--tcp", "127.0.0.1:1", "--baud", "9600"},
        {"--serial", "COM1", "--baud", "fast"},
        {"--serial", "COM1", "--data-bits", "9"},
        {"--serial", "COM1", "--stop-bits", "3"},
        {"--serial", "COM1", "--parity", "X"},
        {"--serial", "COM1", "--passes", "0"},
        {"--serial", "COM1", "--colour"},
    };
    for (const auto& args : bad) {
        const CommandLine c = parseCommandLine(args);
        EXPECT_EQ(c.run, CommandLine::Run::Error) << args.back();
        EXPECT_FALSE(c.error.empty());
    }
}

TEST(CommandLine, NamesTheWordItDoesNotKnow) {
    struct Case {
        std::vector<std::string_view> args;
        std::string error;
    };
    // Options match only as whole words: an abbreviation or an "=" form is quoted back entire as
    // unknown. A known option that ends the line is told what value it lacks.
    const Case cases[] = {
        {{"--serial", "COM1", "--colour"}, "unknown option \"--colour\""},  // not "needs a value"
        {{"--serial=COM1"}, "unknown option \"--serial=COM1\""},
        {{"--broad"}, "unknown option \"--broad\""},
        {{"COM1"}, "unknown option \"COM1\""},
        {{"--"}, "unknown option \"--\""},
        {{"--serial", "COM1", "--baud"}, "--baud needs a speed in bits per second"},
        {{"--serial"}, "--serial needs a list of ports, such as COM1,COM2"},
        {{"--tcp"}, "--tcp needs HOST:PORT"},
    };
    // The failure text uses the last word, so a row must never be empty.
    for (const Case& c : cases) EXPECT_EQ(parseCommandLine(c.args).error, c.error) << c.args.back();
    EXPECT_EQ(parseCommandLine({"-h"}).run, CommandLine::Run::Help);
}

}  // namespace
}  // namespace vexil::probe
