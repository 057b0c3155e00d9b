/*
 * Checks how command-line words become an Options value: which words are options, where the
 * submission begins, and which text a wrong word leaves in the error field. The tests pass word
 * lists through parse() and compare the returned fields. Two of them use tables that pair a word
 * list with its exact result, so a changed message or range has to be changed there as well.
 */
#include "txhub/app/options.h"

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace vexil::txhub {
namespace {

// Takes a vector so that a braced list can be written in place; the views point at string
// literals, which outlive the call.
Options parse(std::vector<std::string_view> args) { return parseOptions(args); }

TEST(Options, OptionsThenTheSubmissionJoinedByBlanks) {
    Options o = parse({"--home", "/h", "--headless", "--exit-when-idle", "12", "\"Main", "St\"", "x"});
    EXPECT_EQ(o.home, std::filesystem::path("/h"));
    EXPECT_TRUE(o.headless);
    EXPECT_TRUE(o.exitWhenIdle);
    EXPECT_EQ(o.submission, "12 \"Main St\" x");
    EXPECT_TRUE(o.error.empty());

    // The bare -- ends the options and is dropped itself, so the --headless after it is submission
    // text.
    o = parse({"--home=/x", "--", "--headless", "1"});
    EXPECT_EQ(o.home, std::filesystem::path("/x"));
    EXPECT_FALSE(o.headless);
    EXPECT_EQ(o.submission, "--headless 1");

    o = parse({"12 \"A\" \"B\" \"C\" 0 0 0 0", "--headless"});
    EXPECT_FALSE(o.headless) << "options stop at the submission";
    EXPECT_EQ(o.submission, "12 \"A\" \"B\" \"C\" 0 0 0 0 --headless");

    EXPECT_EQ(parse({}).submission, "");
    EXPECT_FALSE(parse({"--nope"}).error.empty());
    EXPECT_FALSE(parse({"--home"}).error.empty());
    EXPECT_FALSE(parse({"--home="}).error.empty());
    EXPECT_TRUE(parse({"--help"}).help);
    EXPECT_TRUE(parse({"--version"}).version);
}

TEST(Options, WrongWordsAreNamedInTheError) {
    struct Case {
        std::vector<std::string_view> args;
        std::string error;
    };
    // Shortened names, values on plain switches and bundled letters are all unknown options, and
    // the message repeats the whole word. A missing or empty value gets the option's own message.
    const Case cases[] = {
        {{"--bogus", "12"}, "unknown option --bogus"},
        {{"--head"}, "unknown option --head"},  // no abbreviations
        {{"--headless=yes"}, "unknown option --headless=yes"},
        {{"-hx"}, "unknown option -hx"},
        {{"--headless", "--home"}, "--home needs a folder"},
        {{"--home", ""}, "--home needs a folder"},
        {{"--web"}, "--web needs [HOST:]PORT"},
        {{"--web="}, "--web needs [HOST:]PORT"},
        {{"--web-token=1"}, "unknown option --web-token=1"},
        {{"--broker"}, "--broker needs HOST:PORT"},
        {{"--broker="}, "--broker needs HOST:PORT"},
        {{"--hub", ""}, "--hub needs a name"},
        {{"--send-to"}, "--send-to needs a hub's name"},
        {{"--hubs=all"}, "unknown option --hubs=all"},
    };
    for (const Case& c : cases) EXPECT_EQ(parse(c.args).error, c.error) << c.args.front();
    // An option that needs a value takes the next word whatever it looks like, so --headless is a
    // folder name here.
    EXPECT_EQ(parse({"--home", "--headless"}).home, std::filesystem::path("--headless"));
    EXPECT_TRUE(parse({"-h"}).help);
    // A lone dash is no option: it starts the submission, and what follows stays text.
    EXPECT_EQ(parse({"-", "--headless"}).submission, "- --headless");
    const Options web = parse({"--web", "0.0.0.0:8470", "--web-insecure", "--", "12"});
    EXPECT_EQ(web.web, "0.0.0.0:8470");
    EXPECT_TRUE(web.webInsecure);
    EXPECT_EQ(web.submission, "12");
    EXPECT_TRUE(parse({"--web-token"}).webToken);
    const Options hub = parse({"--broker", "127.0.0.1:1883", "--hub=depot7", "--headless"});
    EXPECT_EQ(hub.broker, "127.0.0.1:1883");
    EXPECT_EQ(hub.hub, "depot7");
    const Options send = parse({"--broker", "b:1", "--send-to", "depot7", "12", "\"S\""});
    EXPECT_EQ(send.sendTo, "depot7");
    EXPECT_EQ(send.submission, "12 \"S\"");
    EXPECT_TRUE(parse({"--hubs"}).hubs);
}

TEST(Options, ParallelLinksTakesACountFromOneToAThousand) {
    struct Case {
        std::vector<std::string_view> args;
        std::optional<int> links;
        bool error;
    };
    // Both edges are tried from both sides: 1 and 1000 pass, 0 and 1001 fail. A refused count
    // leaves the field unset, and 4x shows that digits followed by other text are refused too.
    const Case cases[] = {
        {{"--headless"}, std::nullopt, false},
        {{"--parallel-links", "4"}, 4, false},
        {{"--parallel-links=250", "--headless"}, 250, false},
        {{"--parallel-links", "1"}, 1, false},
        {{"--parallel-links", "1000"}, 1000, false},
        {{"--parallel-links", "0"}, std::nullopt, true},
        {{"--parallel-links", "1001"}, std::nullopt, true},
        {{"--parallel-links", "-2"}, std::nullopt, true},
        {{"--parallel-links", "4x"}, std::nullopt, true},
        {{"--parallel-links", ""}, std::nullopt, true},
        {{"--parallel-links"}, std::nullopt, true},
    };
    for (const Case& c : cases) {
        const Options o = parse(c.args);
        EXPECT_EQ(o.parallelLinks, c.links) << c.args.back();
        EXPECT_EQ(o.error.empty(), !c.error) << c.args.back();
        if (c.error) {
            EXPECT_EQ(o.error, "--parallel-links needs a count from 1 to 1000") << c.args.back();
        }
    }
    EXPECT_NE(usageText().find("--parallel-links N"), std::string::npos);
}

}  // namespace
}  // namespace vexil::txhub
