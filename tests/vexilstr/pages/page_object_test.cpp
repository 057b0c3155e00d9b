// The page objects: the page protocol of the object layer over the logic.
#include "vexilstr/page_object.h"

#include <atomic>

#include "page_fixture.h"
#include "platform/com/ole.h"
#include "vexilstr/module.h"
#include "vexilstr/pages/string_update_page.h"

namespace vexil::str::test {
namespace {

// Windows that record what they were asked; the logic's actions are driven
// through the logic they were made for.
struct Views final : PageViewFactory {
    // The caller owns the returned window. The factory keeps plain pointers to the logic and the
    // window, which are good only while the page holds them.
    std::unique_ptr<pages::PageView> create(pages::PageLogic& l, HWND, const RECT& r) override {
        logic = &l;
        rect = r;
        auto v = std::make_unique<RecordingView>();
        view = v.get();
        return v;
    }
    // These units fix the pixel sizes the tests expect: a dialog of 210 by 126 units comes out as
    // 315 by 205.
    pages::BaseUnits baseUnits() const override { return {6, 13}; }
    pages::PageLogic* logic = nullptr;
    RecordingView* view = nullptr;
    RECT rect{};
};

// A site on the test's stack. Release counts down without deleting, and the count starts at 0, so
// it returns to 0 once the page has given back every reference it took.
struct Site final : IPropertyPageSite {
    HRESULT QueryInterface(const IID& iid, void** out) override {
        if (iid == IID_IUnknown || iid == IID_IPropertyPageSite) {
            *out = this;
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++refs; }
    ULONG Release() override { return --refs; }
    HRESULT OnStatusChange(DWORD f) override {
        flags.push_back(f);
        return S_OK;
    }
    HRESULT GetLocaleID(LCID*) override { return E_NOTIMPL; }
    HRESULT GetPageContainer(IUnknown**) override { return E_NOTIMPL; }
    HRESULT TranslateAccelerator(MSG*) override { return S_FALSE; }
    std::atomic<ULONG> refs{0};
    std::vector<DWORD> flags;
};

// Takes over a string the page allocated: it copies the text and then frees the original. A null
// pointer gives "<null>", which a failed comparison can show.
std::u16string take(LPOLESTR s) {
    std::u16string out = s ? std::u16string(s) : u"<null>";
    taskFree(s);
    return out;
}

TEST(PageObject, EachClassTellsItsTitleStringsAndSize) {
    struct Case {
        const CLSID* clsid;
        const char16_t *title, *doc;
        LONG width, height;
    };
    // The blank at the end of "Communication " is part of the title, and the comparison is exact.
    const Case cases[] = {
        {&CLSID_BdxSignCommunicationProp, u"Communication ", u"Communication ", 315, 205},
        {&CLSID_VexilStringUpdateCtrlProps, u"Vexil String Update Control", u"Vexil String Update Control", 237, 171},
        {&CLSID_CVexilStringUpdateCtrlAbout, u"About", u"About", 407, 171},
    };
    Views views;
    for (const Case& k : cases) {
        Ref<IPropertyPage> page;
        ASSERT_EQ(createPage(*k.clsid, views, IID_IPropertyPage, page.putVoid()), S_OK);
        PROPPAGEINFO info{};
        ASSERT_EQ(page->GetPageInfo(&info), S_OK);
        // info starts zeroed, so the size in cb must have been filled in by the page.
        EXPECT_EQ(info.cb, sizeof info);
        EXPECT_EQ(take(info.pszTitle), k.title);
        EXPECT_EQ(take(info.pszDocString), k.doc);
        EXPECT_EQ(take(info.pszHelpFile), u"Help File Name");
        EXPECT_EQ(info.dwHelpContext, 0u);
        EXPECT_EQ(info.size.cx, k.width);
        EXPECT_EQ(info.size.cy, k.height);
    }
    Ref<IPropertyPage> none;
    // The control's own class is not a page, so the page factory has to turn it down.
    EXPECT_EQ(createPage(CLSID_VexilStringUpdateCtrl, views, IID_IPropertyPage, none.putVoid()),
              CLASS_E_CLASSNOTAVAILABLE);
}

TEST(PageObject, ActivateFillsTheDialogAndTheSiteHearsOfDirtyAndClean) {
    // The module's object count is compared with its value at the start, so objects that already
    // exist don't matter.
    const long before = module::count();
    auto c = newControl();
    Views views;
    Site site;
    {
        Ref<IPropertyPage> page;
        ASSERT_EQ(createPage(CLSID_VexilStringUpdateCtrlProps, views, IID_IPropertyPage, page.putVoid()), S_OK);
        EXPECT_EQ(module::count(), before + 2);  // the control and the page
        ASSERT_EQ(page->SetPageSite(&site), S_OK);
        c->put_SignAddress(12);
        IUnknown* objects[] = {c.get()};
        ASSERT_EQ(page->SetObjects(1, objects), S_OK);
        const RECT rect{0, 0, 237, 171};
        ASSERT_EQ(page->Activate(nullptr, &rect, 1), S_OK);
        // The factory sets logic when the page asks for its window, so this shows that Activate
        // did so. It is fatal because the logic is used from here on.
        ASSERT_TRUE(views.logic);
        EXPECT_EQ(views.logic->dialog().item(pages::strpage::kSignAddress).text, "12");
        EXPECT_EQ(page->IsPageDirty(), S_FALSE);
        EXPECT_TRUE(site.flags.empty());

        // Plays the part of a user typing, through the logic the page itself uses.
        views.logic->textChanged(pages::strpage::kSignAddress, "200");
        EXPECT_EQ(page->IsPageDirty(), S_OK);
        ASSERT_EQ(page->Apply(), S_OK);
        std::int16_t a = 0;
        c->get_SignAddress(&a);
        EXPECT_EQ(a, 200);
        EXPECT_EQ(page->IsPageDirty(), S_FALSE);
        EXPECT_EQ(site.flags, (std::vector<DWORD>{PROPPAGESTATUS_DIRTY | PROPPAGESTATUS_VALIDATE, 0}));

        // The value 300 is refused with a message box, where 200 was accepted.
        views.logic->textChanged(pages::strpage::kSignAddress, "300");
        EXPECT_EQ(page->Apply(), E_FAIL);
        // Read before Deactivate, since the view belongs to the page and the test holds just a
        // plain pointer to it.
        EXPECT_EQ(views.view->messages.size(), 1u);
        EXPECT_EQ(page->Deactivate(), S_OK);
        // Once deactivated, the page can't be shown until it is activated again.
        EXPECT_EQ(page->Show(SW_SHOW), E_UNEXPECTED);
        page->SetPageSite(nullptr);
        EXPECT_EQ(site.refs, 0u);
    }
    // The page went with the inner scope, which leaves the control as the one object added.
    EXPECT_EQ(module::count(), before + 1);
}

}  // namespace
}  // namespace vexil::str::test
