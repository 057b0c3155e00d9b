// The command-line reader: options and their values, operands in order,
// the end of the options, and the first word it cannot take.
#include "platform/command_line.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace vexil::cli {
namespace {

constexpr Option kOptions[] = {
    {"home", true},
    {"headless"},
    {"help", false, 'h'},
    {"exit-when-idle"},
};

// The items as one line, "option=value operand ... unknown(word)".
std::string render(const std::vector<Item>& items) {
    std::string out;
    for (const Item& item : items) {
        if (!out.empty()) out += ' ';
        switch (item.kind) {
        case Item::Kind::Option:
            out += std::string(item.option->name);
            if (item.value) out += "=" + std::string(*item.value);
            break;
        case Item::Kind::Operand: out += "[" + std::string(item.word) + "]"; break;
        case Item::Kind::EndOfOptions: out += "--"; break;
        case Item::Kind::Unknown: out += "unknown(" + std::string(item.spelled()) + ")"; break;
        case Item::Kind::MissingValue: out += "missing(" + std::string(item.option->name) + ")"; break;
        case Item::Kind::UnwantedValue: out += "unwanted(" + std::string(item.option->name) + ")"; break;
        }
    }
    return out;
}

struct Case {
    std::vector<std::string_view> args;
    Rules rules;
    std::string want;
};

void check(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        std::string line;
        for (std::string_view a : c.args) line += " '" + std::string(a) + "'";
        EXPECT_EQ(render(read(c.args, kOptions, c.rules)), c.want) << line;
    }
}

TEST(CommandLineReader, TakesOptionsValuesAndOperandsInOrder) {
    check({
        {{}, {}, ""},
        {{"--home", "/h", "a", "--headless", "b"}, {}, "home=/h [a] headless [b]"},
        {{"--home=/x", "-h"}, {}, "home=/x help"},
        {{"--home="}, {}, "home="},
        // A value is the next word whatever it looks like.
        {{"--home", "--headless"}, {}, "home=--headless"},
        {{"--home", ""}, {}, "home="},
        {{"--home", "--"}, {}, "home=--"},
        // "-" and the empty word are operands.
        {{"-", "", "--headless"}, {}, "[-] [] headless"},
        {{"a", "--", "--headless", "-x"}, {}, "[a] -- [--headless] [-x]"},
        {{"--"}, {}, "--"},
    });
}

TEST(CommandLineReader, TheFirstOperandCanEndTheOptions) {
    const Rules stop{.operandEndsOptions = true};
    check({
        {{"--headless", "12", "--home", "x", "-q"}, stop, "headless [12] [--home] [x] [-q]"},
        {{"--headless", "--", "--home"}, stop, "headless -- [--home]"},
        {{"-", "--headless"}, stop, "[-] [--headless]"},
        {{"--bogus", "12"}, stop, "unknown(--bogus)"},
    });
}

TEST(CommandLineReader, OnlyWholeNamesAndLoneLettersAreOptions) {
    check({
        {{"--head"}, {}, "unknown(--head)"},           // getopt alone takes an abbreviation
        {{"--h"}, {}, "unknown(--h)"},                 // and calls this one ambiguous
        {{"--hom=/x"}, {}, "unknown(--hom)"},          //
        {{"--hom"}, {}, "unknown(--hom)"},             // not "needs a value"
        {{"--headless=1"}, {}, "unwanted(headless)"},  //
        {{"-hh"}, {}, "unknown(-hh)"},
        {{"-x", "--headless"}, {}, "unknown(-x)"},
        {{"--bogus", "--headless"}, {}, "unknown(--bogus)"},
        {{"--bogus=1"}, {}, "unknown(--bogus)"},
        {{"--headless", "--home"}, {}, "headless missing(home)"},
        {{"--HELP"}, {}, "unknown(--HELP)"},
    });
    // The whole word stays at hand for the message.
    const std::vector<std::string_view> args{"--bogus=1"};
    EXPECT_EQ(read(args, kOptions, {}).back().word, "--bogus=1");
}

TEST(CommandLineReader, ProgramsOwnRulesForEqualsAndDashes) {
    const Rules noEquals{.valueAfterEquals = false};
    const Rules dashes{.dashWordsAreOperands = true};
    const Rules simulator{.dashWordsAreOperands = true, .doubleDashIsOperand = true};
    check({
        {{"--home=/x"}, noEquals, "unknown(--home)"},
        {{"--headless=1"}, noEquals, "unknown(--headless)"},
        {{"--home", "a=b"}, noEquals, "home=a=b"},
        {{"-5", "--headless", "-hx", "-title", "T"}, dashes, "[-5] headless [-hx] [-title] [T]"},
        {{"-h", "-x", "--"}, dashes, "help [-x] --"},
        {{"-x", "--", "--headless"}, dashes, "[-x] -- [--headless]"},
        {{"-class", "--", "--headless", "/title", "--home", "-y"},
         simulator,
         "[-class] [--] headless [/title] home=-y"},
        {{"-a", "--bogus"}, simulator, "[-a] unknown(--bogus)"},
    });
}

TEST(CommandLineReader, EachReadingStartsAfresh) {
    // getopt's state is global: a reading stopped in the middle of a word
    // must not leak into the next one.
    const std::vector<std::string_view> first{"-hx"};
    EXPECT_EQ(render(read(first, kOptions, {})), "unknown(-hx)");
    const std::vector<std::string_view> second{"--headless", "-h"};
    EXPECT_EQ(render(read(second, kOptions, {})), "headless help");
}

}  // namespace
}  // namespace vexil::cli
