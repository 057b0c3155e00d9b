#include "txhub/app/options.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace vexil::txhub {
namespace {

Options parse(std::vector<std::string_view> args) { return parseOptions(args); }

TEST(Options, OptionsThenTheSubmissionJoinedByBlanks) {
    Options o = parse({"--home", "/h", "--headless", "--exit-when-idle", "12", "\"Main", "St\"", "x"});
    EXPECT_EQ(o.home, std::filesystem::path("/h"));
    EXPECT_TRUE(o.headless);
    EXPECT_TRUE(o.exitWhenIdle);
    EXPECT_EQ(o.submission, "12 \"Main St\" x");
    EXPECT_TRUE(o.error.empty());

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
    EXPECT_EQ(parse({"--home", "--headless"}).home, std::filesystem::path("--headless"));
    EXPECT_TRUE(parse({"-h"}).help);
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

}  // namespace
}  // namespace vexil::txhub
