/*
 * Carries a sign address between a control and an edit field, and supplies the about page and the
 * functions that make all three pages. initDialog reads the address into the dialog's state,
 * textChanged marks the page dirty, and apply checks the text, puts it to the control and marks
 * the page clean again. The dirty flag in PageLogic links these steps: without an edit, apply
 * writes nothing.
 */
#include "vexilstr/pages/string_update_page.h"

#include <cstdlib>

#include "vexilstr/pages/communication_page.h"
#include "vexilstr/pages/page_texts.h"
#include "vexilstr/vexilstr.h"

namespace vexil::str::pages {

using namespace vexil::com;

namespace {

using K = ItemKind;
constexpr DialogItem kItems[] = {
    {strpage::kGroup, K::GroupBox, "Sign Information", {13, 6, 115, 38}},
    {strpage::kLabel, K::Label, "&Sign Address :", {20, 24, 50, 10}},
    {strpage::kSignAddress, K::Edit, "", {82, 21, 34, 13}},
};
// DialogState keeps a pointer to its template, and the template only views the item array, so both
// must outlive every page; static storage sees to that.
constexpr DialogTemplate kDialog{strpage::kDialog, 158, 105, kItems};

constexpr DialogItem kAboutItems[] = {
    {about::kLogo, K::Picture, "", {34, 30, 200, 52}},
    {about::kText, K::Label, text::kAboutText, {67, 12, 124, 17}},
};
constexpr DialogTemplate kAbout{about::kDialog, 271, 105, kAboutItems};

// Nothing here can be edited, so apply has nothing to write and succeeds whatever objects it is
// given.
class AboutPage final : public PageLogic {
public:
    AboutPage() : PageLogic(kAbout, {text::kAboutTitle, text::kAboutHelpFile, text::kAboutDoc}) {}
    void initDialog(std::span<IUnknown* const>) override { setDirty(false); }
    HRESULT apply(std::span<IUnknown* const>) override {
        setDirty(false);
        return S_OK;
    }
};

}  // namespace

const DialogTemplate& stringUpdateDialog() { return kDialog; }
const DialogTemplate& aboutDialog() { return kAbout; }

StringUpdatePage::StringUpdatePage()
    : PageLogic(kDialog, {text::kStringUpdateTitle, text::kStringUpdateHelpFile, text::kStringUpdateDoc}) {}

void StringUpdatePage::initDialog(std::span<IUnknown* const> objects) {
    Ref<IVexilStringUpdateCtrl> c;
    if (!objects.empty() && objects[0]) objects[0]->QueryInterface(IID_IVexilStringUpdateCtrl, c.putVoid());
    std::int16_t address = 0;
    // The text goes straight into the state, not through textChanged, so filling the field does
    // not mark the page dirty. If the address cannot be read, the field keeps its text.
    if (c && succeeded(c->get_SignAddress(&address)))
        dialog().item(strpage::kSignAddress).text = std::to_string(address);
    refresh();
    setDirty(false);
}

void StringUpdatePage::textChanged(int id, std::string text) {
    // The new text is stored before the page turns dirty, so a status listener that reads the
    // dialog finds it there.
    PageLogic::textChanged(id, std::move(text));
    if (id == strpage::kSignAddress) setDirty(true);
}

HRESULT StringUpdatePage::apply(std::span<IUnknown* const> objects) {
    for (IUnknown* object : objects) {
        if (!dirty()) break;
        if (!object) return E_POINTER;
        Ref<IVexilStringUpdateCtrl> c;
        if (HRESULT h = object->QueryInterface(IID_IVexilStringUpdateCtrl, c.putVoid()); failed(h)) return h;
        const std::string s = dialog().readText(strpage::kSignAddress, 15);
        if (s.empty()) return E_FAIL;
        // Signs and blanks count as non-digits: "-5" gets the numeric message, not the range
        // message.
        for (char ch : s)
            if (ch < '0' || ch > '9') {
                warn(text::kAddressNotNumeric, text::kCaption);
                return E_FAIL;
            }
        // Leading zeros are harmless ("007" gives 7), and strtoll saturates on overflow, so an
        // overlong number still fails the range test below.
        const long long value = std::strtoll(s.c_str(), nullptr, 10);
        if (value < 0 || value > 255) {
            warn(text::kAddressOutOfRange, text::kCaption);
            return E_FAIL;
        }
        // Stricter than failed(): a success code other than S_OK also ends the apply, and the page
        // stays dirty.
        if (c->put_SignAddress(static_cast<std::int16_t>(value)) != S_OK) return E_FAIL;
        setDirty(false);
    }
    return S_OK;
}

std::unique_ptr<PageLogic> makeCommunicationPage() { return std::make_unique<CommunicationPage>(); }
std::unique_ptr<PageLogic> makeStringUpdatePage() { return std::make_unique<StringUpdatePage>(); }
std::unique_ptr<PageLogic> makeAboutPage() { return std::make_unique<AboutPage>(); }

}  // namespace vexil::str::pages
