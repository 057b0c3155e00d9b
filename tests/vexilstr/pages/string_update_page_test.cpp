// The string-update page: the sign address and its two messages; the about page.
#include "vexilstr/pages/string_update_page.h"

#include "page_fixture.h"

namespace vexil::str::test {
namespace {

using namespace pages;

TEST(StringUpdatePage, OpensCleanWithTheControlsAddress) {
    auto c = newControl();
    c->put_SignAddress(42);
    PageUnderTest p(makeStringUpdatePage());
    p.open(c.get());
    EXPECT_EQ(p.item(strpage::kSignAddress).text, "42");
    // Opening fills the edit with "42" itself, and that must not count as a change by the user.
    // Only the textChanged call below does.
    EXPECT_FALSE(p.logic->dirty());
    p.logic->textChanged(strpage::kSignAddress, "43");
    EXPECT_TRUE(p.logic->dirty());
}

TEST(StringUpdatePage, ApplyChecksTheAddressAndShowsTheMessages) {
    struct Case {
        const char* text;
        HRESULT result;
        std::int16_t address;  // the control's afterwards
        const char* message;   // nullptr: none
    };
    // '-' is not a digit, so "-1" gets the numeric message and not the range one. The fourteen
    // nines are read whole and fail on range. "000000000000009" has 15 characters: the 9 is cut
    // off, and fourteen zeros give address 0. The empty text fails without a message.
    const Case cases[] = {
        {"300", E_FAIL, 7, "Invalid sign address, sign address must be between 0 and 255."},
        {"12a", E_FAIL, 7, "Invalid sign address, sign address must be a numeric value."},
        {"-1", E_FAIL, 7, "Invalid sign address, sign address must be a numeric value."},
        {"99999999999999", E_FAIL, 7, "Invalid sign address, sign address must be between 0 and 255."},
        {"", E_FAIL, 7, nullptr},
        {"255", S_OK, 255, nullptr},
        {"0", S_OK, 0, nullptr},
        {"000000000000009", S_OK, 0, nullptr},  // the edit is read as 14 characters
    };
    for (const Case& k : cases) {
        auto c = newControl();
        // 7 differs from every address a valid case sets, so an address still at 7 proves that the
        // failed apply wrote nothing.
        c->put_SignAddress(7);
        PageUnderTest p(makeStringUpdatePage());
        p.open(c.get());
        p.logic->textChanged(strpage::kSignAddress, k.text);
        EXPECT_EQ(p.apply({c.get()}), k.result) << k.text;
        std::int16_t a = -1;
        c->get_SignAddress(&a);
        EXPECT_EQ(a, k.address) << k.text;
        // A refused page stays dirty, so its text still counts as not applied.
        EXPECT_EQ(p.logic->dirty(), k.result != S_OK) << k.text;
        if (k.message) {
            // Stops the test here if there is no message, since the next lines index the first
            // one.
            ASSERT_EQ(p.view.messages.size(), 1u) << k.text;
            EXPECT_EQ(p.view.messages[0], k.message);
            EXPECT_EQ(p.view.captions[0], "Vexil String Update Control");
        } else {
            EXPECT_TRUE(p.view.messages.empty()) << k.text;
        }
    }
}

TEST(AboutPage, ShowsTheVersionTextAndApplyOnlyCleans) {
    auto c = newControl();
    PageUnderTest p(makeAboutPage());
    p.open(c.get());
    const auto& items = p.logic->dialog().dialogTemplate().items;
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].kind, ItemKind::Picture);
    EXPECT_EQ(p.item(about::kText).text, "VEXIL String Upate Control (v1.0.1.0)");
    // Set by hand, as this test makes no edit that would do it; apply then has something to clear.
    p.logic->setDirty(true);
    EXPECT_EQ(p.apply({c.get()}), S_OK);
    EXPECT_FALSE(p.logic->dirty());
}

}  // namespace
}  // namespace vexil::str::test
