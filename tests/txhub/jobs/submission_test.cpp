#include "txhub/jobs/submission.h"

#include <string>

#include <gtest/gtest.h>

namespace vexil::txhub {
namespace {

constexpr const char* kExample = "12 \"Main St\" \"Shop\" \"5551234\" 1 8 17 0";

TEST(Submission, ExampleGivesEveryField) {
    const Submission s = parseSubmission(kExample);
    EXPECT_EQ(s.fieldsFound, 8);
    EXPECT_TRUE(s.quotedFieldsClosed);
    EXPECT_EQ(s.jobNumber, "12");
    EXPECT_EQ(s.siteName, "Main St");
    EXPECT_EQ(s.profile, "Shop");
    EXPECT_EQ(s.address, "5551234");
    EXPECT_EQ(s.errorCheck, "1");
    EXPECT_EQ(s.startHour, "8");
    EXPECT_EQ(s.stopHour, "17");
    EXPECT_EQ(s.signType, "0");
}

// Every prefix of a submission must parse without reading past its end (the
// sanitizer build sees any overrun: each prefix lives in a buffer of its own
// size), and the fields found only grow with the length.
TEST(Submission, EveryPrefixParsesWithinItsBounds) {
    const std::string full = kExample;
    int last = 0;
    for (std::size_t n = 0; n <= full.size(); ++n) {
        const std::string prefix = full.substr(0, n);
        const Submission s = parseSubmission(std::string_view(prefix.data(), prefix.size()));
        EXPECT_GE(s.fieldsFound, last) << "prefix length " << n;
        last = s.fieldsFound;
        const std::size_t total = s.jobNumber.size() + s.siteName.size() + s.profile.size() + s.address.size() +
                                  s.errorCheck.size() + s.startHour.size() + s.stopHour.size() + s.signType.size();
        EXPECT_LE(total, n);
    }
    EXPECT_EQ(last, 8);
}

TEST(Submission, MalformedTexts) {
    struct Case {
        const char* text;
        int fields;
        bool closed;
        const char* site;
        const char* profile;
        const char* address;
        const char* signType;
    };
    const Case cases[] = {
        {"", 0, false, "", "", "", ""},
        {"12", 1, false, "", "", "", ""},
        {"12 ", 1, false, "", "", "", ""},
        // No quotes at all: the site runs from the fixed offset to the end.
        {"12 Main St Shop 5551234 1 8 17 0", 2, false, "ain St Shop 5551234 1 8 17 0", "", "", ""},
        // The address misses its closing quote.
        {"12 \"A\" \"B\" \"C", 4, false, "A", "B", "C", ""},
        // A quote inside a quoted field ends it; the parser moves on by offset.
        {"12 \"Main \"St\" \"Shop\" \"1\" 1 8 17 0", 8, true, "Main ", "", "Shop", "17 0"},
        // Only the quoted fields: error check, hours and sign type are missing.
        {"7 \"S\" \"P\" \"A\"", 4, true, "S", "P", "A", ""},
        {"7 \"S\" \"P\" \"A\" 1 8", 6, true, "S", "P", "A", ""},
        // Empty quoted fields are fields.
        {"7 \"\" \"\" \"\" 0 0 0 5", 8, true, "", "", "", "5"},
    };
    for (const Case& c : cases) {
        const Submission s = parseSubmission(c.text);
        EXPECT_EQ(s.fieldsFound, c.fields) << c.text;
        EXPECT_EQ(s.quotedFieldsClosed, c.closed) << c.text;
        EXPECT_EQ(s.siteName, c.site) << c.text;
        EXPECT_EQ(s.profile, c.profile) << c.text;
        EXPECT_EQ(s.address, c.address) << c.text;
        EXPECT_EQ(s.signType, c.signType) << c.text;
    }
}

TEST(Submission, JobNumberMustBePlainDecimal) {
    struct Case {
        const char* text;
        std::optional<int> job;
    };
    const Case cases[] = {
        {"12", 12},
        {"0", 0},
        {"2147483647", 2147483647},
        {"2147483648", std::nullopt},
        {"", std::nullopt},
        {"-1", std::nullopt},
        {"+3", std::nullopt},
        {"012", std::nullopt},
        {"12a", std::nullopt},
        {"../12", std::nullopt},
        {"1/2", std::nullopt},
        {" 12", std::nullopt},
        {"99999999999", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(parseJobNumber(c.text), c.job) << c.text;
}

TEST(Submission, AtoiFieldActsAsTheCLibrary) {
    struct Case {
        const char* text;
        int value;
    };
    const Case cases[] = {{"17", 17},
                          {" 8", 8},
                          {"-3x", -3},
                          {"x3", 0},
                          {"", 0},
                          {"+5", 5},
                          {"99999999999", 2147483647},
                          {"-99999999999", -2147483647 - 1}};
    for (const Case& c : cases) EXPECT_EQ(atoiField(c.text), c.value) << c.text;
}

}  // namespace
}  // namespace vexil::txhub
