// The simulator's two-dash options, beside its own flags, and the words it
// refuses.
#include "vexilsim/core/wire_options.h"

#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

namespace vexil::sim {
namespace {

// Lets a test write its words as a braced list. The words are string literals, so the views kept
// in `rest` stay valid after the vector is gone.
WireOptions parse(std::vector<std::string_view> args) { return parseWireOptions(args); }

TEST(WireOptionsTest, TheSimulatorsFlagsPassThroughBesideTheOptions) {
    const WireOptions o = parse({"-class", "Mine", "--listen", "7000", "/title", "--", "--headless", "--type=Z",
                                 "--baud", "19200", "-x", "--pty", "-y", "--address", "1f"});
    ASSERT_EQ(o.error, "");
    // Words that are not options keep their order, and a bare "--" is one of them: it does not end
    // the options, since --headless behind it is still read.
    EXPECT_EQ(o.rest, (std::vector<std::string_view>{"-class", "Mine", "/title", "--", "-x"}));
    ASSERT_EQ(o.listen.size(), 1u);
    EXPECT_EQ(o.listen[0].port, 7000);
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(o.identity.type, 'Z');
    EXPECT_EQ(o.baud, 19200u);
    EXPECT_EQ(o.pty, (std::vector<std::string>{"-y"}));  // a value is the next word
    // Addresses are hexadecimal in either case: "1f" gives 31.
    EXPECT_EQ(o.identity.address, 0x1F);
    EXPECT_EQ(o.lineRate, 0u) << "no pacing unless asked";
    EXPECT_EQ(parse({"--line-rate=9600", "--listen", "7000"}).lineRate, 9600u);
}

TEST(WireOptionsTest, EachWrongWordIsNamed) {
    struct Case {
        std::vector<std::string_view> args;
        std::string error;
    };
    // Option names must be written in full, so "--head" is not taken for --headless, and an
    // address needs exactly two digits, so "001" is refused although its value would fit. An
    // unknown option is named without its "=1".
    const Case cases[] = {
        {{"--bogus"}, "unknown option --bogus"},
        {{"--bogus=1", "-x"}, "unknown option --bogus"},
        {{"--head"}, "unknown option --head"},
        {{"-title", "T", "--listen"}, "--listen needs a value"},
        {{"--headless=yes"}, "--headless takes no value"},
        {{"--baud", "0"}, "--baud: '0' is not a speed in bits per second"},
        {{"--baud", "+9600"}, "--baud: '+9600' is not a speed in bits per second"},
        {{"--line-rate", "0"}, "--line-rate: '0' is not a speed in bits per second"},
        {{"--line-rate", "fast"}, "--line-rate: 'fast' is not a speed in bits per second"},
        {{"--line-rate"}, "--line-rate needs a value"},
        {{"--address", "001"}, "--address: '001' is not a sign address 01 to FF (00 is the broadcast address)"},
        {{"--address", "0"}, "--address: '0' is not a sign address 01 to FF (00 is the broadcast address)"},
        {{"--type", "ZZ"}, "--type: 'ZZ' is not one printable character"},
        {{"--dots", "d.txt"}, "--dots and --png need --headless"},
        {{"--bogus", "--baud", "0"}, "unknown option --bogus"},  // the first fault
    };
    // The whole message is compared, so any change of wording in the parser has to be made here
    // too.
    for (const Case& c : cases) EXPECT_EQ(parse(c.args).error, c.error) << c.args.front();
}

}  // namespace
}  // namespace vexil::sim
