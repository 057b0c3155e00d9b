// One page object: the page protocol of the object layer over a page's logic.
#include "vexilstr/page_object.h"

#include <atomic>
#include <new>
#include <vector>

#include "platform/com/bstr.h"
#include "vexilstr/control/control_texts.h"
#include "vexilstr/module.h"
#include "vexilstr/pages/communication_page.h"
#include "vexilstr/pages/string_update_page.h"
#include "vexilstr/vexilstr.h"

namespace vexil::str {

using namespace vexil::com;

namespace {

// A string of the table as task memory, for PROPPAGEINFO.
LPOLESTR tableString(int id) { return taskString(fromAnsi(controlText(id))); }

class PageObject final : public RefCounted<PageObject, IPropertyPage> {
public:
    // Release deletes the object; the destructor is for it alone.
    template <class, class...>
    friend class vexil::com::RefCounted;
    PageObject(std::unique_ptr<pages::PageLogic> logic, PageViewFactory& views)
        : logic_(std::move(logic)), views_(views) {
        module::objectCreated();
        logic_->setStatusListener([this](std::uint32_t flags) {
            if (site_) Ref<IPropertyPageSite>(site_)->OnStatusChange(flags);
        });
    }

    HRESULT QueryInterface(const IID& iid, void** out) override;

    HRESULT SetPageSite(IPropertyPageSite* site) override {
        site_ = Ref<IPropertyPageSite>::share(site);
        return S_OK;
    }
    HRESULT Activate(HWND parent, const RECT* rect, BOOL) override {
        if (!rect) return E_POINTER;
        if (view_) return E_UNEXPECTED;
        try {
            view_ = views_.create(*logic_, parent, *rect);
            if (!view_) return E_FAIL;
            logic_->setView(view_.get());
            logic_->initDialog(objectList());
            view_->refresh();
            return S_OK;
        } catch (const std::bad_alloc&) {
            return E_OUTOFMEMORY;
        }
    }
    HRESULT Deactivate() override {
        logic_->setView(nullptr);
        view_.reset();
        return S_OK;
    }
    HRESULT GetPageInfo(PROPPAGEINFO* info) override {
        if (!info) return E_POINTER;
        const auto& t = logic_->dialog().dialogTemplate();
        const pages::PixelRect px = pages::toPixels({0, 0, t.width, t.height}, views_.baseUnits());
        info->cb = sizeof(PROPPAGEINFO);
        info->pszTitle = tableString(logic_->strings().title);
        info->size = SIZEL{px.width, px.height};
        info->pszDocString = tableString(logic_->strings().doc);
        info->pszHelpFile = tableString(logic_->strings().helpFile);
        info->dwHelpContext = 0;
        if (!info->pszTitle || !info->pszDocString || !info->pszHelpFile) {
            taskFree(info->pszTitle);
            taskFree(info->pszDocString);
            taskFree(info->pszHelpFile);
            info->pszTitle = info->pszDocString = info->pszHelpFile = nullptr;
            return E_OUTOFMEMORY;
        }
        return S_OK;
    }
    HRESULT SetObjects(ULONG count, IUnknown** objects) override {
        if (count > 0 && !objects) return E_POINTER;
        std::vector<Ref<IUnknown>> held;
        for (ULONG i = 0; i < count; ++i) held.push_back(Ref<IUnknown>::share(objects[i]));
        objects_ = std::move(held);
        return S_OK;
    }
    HRESULT Show(UINT cmdShow) override {
        if (!view_) return E_UNEXPECTED;
        view_->setVisible(cmdShow != SW_HIDE);
        return S_OK;
    }
    HRESULT Move(const RECT* rect) override {
        if (!rect) return E_POINTER;
        if (!view_) return E_UNEXPECTED;
        view_->setGeometry({rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top});
        return S_OK;
    }
    HRESULT IsPageDirty() override { return logic_->dirty() ? S_OK : S_FALSE; }
    HRESULT Apply() override {
        try {
            return logic_->apply(objectList());
        } catch (const std::bad_alloc&) {
            return E_OUTOFMEMORY;
        }
    }
    HRESULT Help(LPCOLESTR) override { return E_NOTIMPL; }  // the pages provide no help
    HRESULT TranslateAccelerator(MSG*) override { return S_FALSE; }

private:
    ~PageObject() {
        logic_->setView(nullptr);
        view_.reset();
        module::objectDestroyed();
    }
    std::vector<IUnknown*> objectList() const {
        std::vector<IUnknown*> out;
        for (const auto& o : objects_) out.push_back(o.get());
        return out;
    }

    std::unique_ptr<pages::PageLogic> logic_;
    PageViewFactory& views_;
    std::unique_ptr<pages::PageView> view_;
    Ref<IPropertyPageSite> site_;
    std::vector<Ref<IUnknown>> objects_;
};

constexpr AnsweredInterface<PageObject> kPageInterfaces[] = {
    answer<PageObject, IPropertyPage>(IID_IUnknown),
    answer<PageObject, IPropertyPage>(IID_IPropertyPage),
};

HRESULT PageObject::QueryInterface(const IID& iid, void** out) {
    return queryInterface<kPageInterfaces>(*this, iid, out);
}

}  // namespace

bool isPageClass(const CLSID& clsid) {
    return clsid == CLSID_BdxSignCommunicationProp || clsid == CLSID_VexilStringUpdateCtrlProps ||
           clsid == CLSID_CVexilStringUpdateCtrlAbout;
}

HRESULT createPage(const CLSID& clsid, PageViewFactory& views, const IID& iid, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (isNull(&clsid) || isNull(&iid)) return E_POINTER;
    std::unique_ptr<pages::PageLogic> logic;
    try {
        if (clsid == CLSID_BdxSignCommunicationProp) logic = pages::makeCommunicationPage();
        else if (clsid == CLSID_VexilStringUpdateCtrlProps) logic = pages::makeStringUpdatePage();
        else if (clsid == CLSID_CVexilStringUpdateCtrlAbout) logic = pages::makeAboutPage();
        else return CLASS_E_CLASSNOTAVAILABLE;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    auto* p = new (std::nothrow) PageObject(std::move(logic), views);
    if (!p) return E_OUTOFMEMORY;
    const HRESULT h = p->QueryInterface(iid, out);
    p->Release();
    return h;
}

}  // namespace vexil::str
