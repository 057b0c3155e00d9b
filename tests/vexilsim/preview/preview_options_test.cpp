// The preview's command line: options anywhere among the payloads, and the
// words it refuses.
#include "vexilsim/preview/preview_options.h"

#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

namespace vexil::sim {
namespace {

// Feeds word lists to parsePreviewOptions and checks the resulting fields, or the exact error
// text. A successful parse leaves the error empty, so the first test asserts that before it looks
// at any field.
PreviewOptions parse(std::vector<std::string_view> args) { return parsePreviewOptions(args); }

TEST(PreviewOptionsTest, PayloadsKeepTheirOrderAmongTheOptions) {
    // Covers both forms of a value, a separate word and "=". The seed is 2^64 - 1, the largest
    // 64-bit value. After "--" even "--png" is a payload, so the png option must stay unset.
    const PreviewOptions o = parse({"a.ezt", "--zoom", "2", "b.ezt", "--frames=7", "--dots", "--seed",
                                    "18446744073709551615", "--", "-c.ezt", "--png"});
    ASSERT_EQ(o.error, "");
    EXPECT_EQ(o.payloads, (std::vector<std::filesystem::path>{"a.ezt", "b.ezt", "-c.ezt", "--png"}));
    EXPECT_EQ(o.zoom, 2);
    EXPECT_EQ(o.frames, 7);
    EXPECT_EQ(o.seed, 18446744073709551615u);
    EXPECT_TRUE(o.dots);
    EXPECT_FALSE(o.png);
}

TEST(PreviewOptionsTest, EachWrongWordIsNamed) {
    struct Case {
        std::vector<std::string_view> args;
        std::string error;
    };
    // Numbers are tried just outside their range (32 for 0 to 31, 1000001 for 1 to 1000000) and in
    // forms that a lenient parser would take, such as a leading space or plus sign. A lone "-" is
    // refused even after "--".
    const Case cases[] = {
        {{"--dots", "a", "--bogus"}, "unknown option --bogus"},  // not "needs a value"
        {{"--dots", "a", "--bogus=1"}, "unknown option --bogus"},
        {{"--dots", "-x", "a"}, "unknown option -x"},
        {{"--dots", "a", "--zoom"}, "option --zoom needs a value"},
        {{"--dots=yes", "a"}, "option --dots takes no value"},
        {{"--dots", "-"}, "'-' is not a payload file (standard input is not read)"},
        {{"--dots", "--", "-"}, "'-' is not a payload file (standard input is not read)"},
        {{"--zoom", "32", "--dots", "a"}, "--zoom takes a number from 0 to 31"},
        {{"--zoom", " 3", "--dots", "a"}, "--zoom takes a number from 0 to 31"},
        {{"--frames", "1000001", "--dots", "a"}, "--frames takes a number from 1 to 1000000"},
        {{"--seed", "+1", "--dots", "a"}, "--seed takes a decimal number, not '+1'"},
        {{"--png", "", "a"}, "--png needs a file name"},
    };
    for (const Case& c : cases) EXPECT_EQ(parse(c.args).error, c.error) << c.args.back();
}

}  // namespace
}  // namespace vexil::sim
