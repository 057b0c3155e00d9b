/*
 * Builds a modal dialog from COM property pages and carries control between Qt signals and page
 * calls. showPropertyFrame asks the object for its page CLSIDs and runs the frame, whose
 * constructor creates the pages and pairs each with a site and a tab. A page gets its window only
 * when its tab is first activated, and only active pages are applied or asked whether they are
 * dirty. Status changes travel back from page to site to frame, which then recomputes the Apply
 * button. The destructor cuts that path before it shuts the pages down.
 */
#include "vexilstr/ui/property_frame.h"

#include <atomic>

#include <QApplication>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace vexil::str::ui {

using namespace vexil::com;

namespace {

// Null gives an empty string. The text is copied, so the caller may free the source afterwards.
QString fromWide(const OLECHAR* s) {
    if (!s) return {};
    std::u16string_view v(s);
    return QString::fromStdU16String(std::u16string(v));
}

// One page's site: tells the frame of the page's status changes.
class Site final : public RefCounted<Site, IPropertyPageSite> {
public:
    // Release deletes the object; the destructor is for it alone.
    template <class, class...>
    friend class vexil::com::RefCounted;
    Site(PropertyFrame* frame, int index) : frame_(frame), index_(index) {}
    HRESULT QueryInterface(const IID& iid, void** out) override {
        if (!out) return E_POINTER;
        if (iid == IID_IUnknown || iid == IID_IPropertyPageSite) {
            *out = static_cast<IPropertyPageSite*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    // After detach the call still succeeds but reaches no frame.
    HRESULT OnStatusChange(DWORD flags) override {
        if (frame_) frame_->statusChanged(index_, flags);
        return S_OK;
    }
    HRESULT GetLocaleID(LCID* out) override {
        if (!out) return E_POINTER;
        *out = 1033;
        return S_OK;
    }
    HRESULT GetPageContainer(IUnknown** out) override {
        if (out) *out = nullptr;
        return E_NOTIMPL;
    }
    // S_FALSE tells the page that the frame did not handle the key.
    HRESULT TranslateAccelerator(MSG*) override { return S_FALSE; }
    void detach() { frame_ = nullptr; }

private:
    ~Site() = default;
    PropertyFrame* frame_;
    int index_;
};

}  // namespace

PropertyFrame::PropertyFrame(QWidget* parent, const QString& caption, std::vector<IUnknown*> objects,
                             std::vector<CLSID> pages, GetClassObject getClassObject)
    : QDialog(parent) {
    setWindowTitle(tr("%1 Properties").arg(caption));
    setAccessibleName(windowTitle());
    for (IUnknown* o : objects) objects_.push_back(Ref<IUnknown>::share(o));
    std::vector<IUnknown*> raw(objects.begin(), objects.end());

    tabs_ = new QTabWidget(this);
    tabs_->setAccessibleName(tr("Pages"));
    QSize largest;
    for (const CLSID& clsid : pages) {
        Ref<IClassFactory> factory;
        if (failed(getClassObject(clsid, IID_IClassFactory, factory.putVoid())) || !factory) continue;
        Ref<IPropertyPage> page;
        if (failed(factory->CreateInstance(nullptr, IID_IPropertyPage, page.putVoid())) || !page) continue;
        PROPPAGEINFO info{};
        if (failed(page->GetPageInfo(&info))) continue;
        const QString title = fromWide(info.pszTitle).trimmed();
        taskFree(info.pszTitle);
        taskFree(info.pszDocString);
        taskFree(info.pszHelpFile);
        // Taken after every check that can skip a page, so the index in pages_ equals the tab
        // index. With three CLSIDs of which the second fails, the third gets index 1 in both.
        const int index = static_cast<int>(pages_.size());
        auto* site = new Site(this, index);
        page->SetPageSite(site);
        page->SetObjects(static_cast<ULONG>(raw.size()), raw.data());
        auto* tab = new QWidget;
        // activate reads this minimum size back as the page's rectangle.
        tab->setMinimumSize(info.size.cx, info.size.cy);
        largest = largest.expandedTo(QSize(info.size.cx, info.size.cy));
        tabs_->addTab(tab, title);
        pages_.push_back({page, Ref<IPropertyPageSite>::adopt(site), tab, false});
    }

    auto* buttons = new QDialogButtonBox(this);
    ok_ = buttons->addButton(QDialogButtonBox::Ok);
    cancel_ = buttons->addButton(QDialogButtonBox::Cancel);
    apply_ = buttons->addButton(QDialogButtonBox::Apply);
    ok_->setText(tr("OK"));
    cancel_->setText(tr("Cancel"));
    apply_->setText(tr("&Apply"));
    apply_->setEnabled(false);
    connect(ok_, &QPushButton::clicked, this, [this] {
        if (applyPages()) accept();
    });
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    connect(apply_, &QPushButton::clicked, this, [this] { applyPages(); });
    // Connected after the tabs are added, so the change signal of the first addTab is not seen
    // here; the constructor activates page 0 itself once apply_ exists.
    connect(tabs_, &QTabWidget::currentChanged, this, [this](int i) { activate(i); });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs_);
    layout->addWidget(buttons);
    if (!pages_.empty()) activate(0);
}

PropertyFrame::~PropertyFrame() {
    for (Page& p : pages_) {
        // Detach comes first, so a status change raised during the calls below cannot reach a
        // frame being destroyed. The tab widgets still exist here, because QWidget deletes its
        // children after this body.
        static_cast<Site*>(p.site.get())->detach();
        if (p.active) p.page->Deactivate();
        p.page->SetPageSite(nullptr);
        p.page->SetObjects(0, nullptr);
    }
}

// The index can be -1, which QTabWidget reports when no tab is current. If Activate fails, active
// stays false and the next switch to the tab tries again.
void PropertyFrame::activate(int index) {
    if (index < 0 || index >= pageCount()) return;
    Page& p = pages_[static_cast<std::size_t>(index)];
    if (p.active) return;
    const RECT rect{0, 0, p.tab->minimumWidth(), p.tab->minimumHeight()};
    if (succeeded(p.page->Activate(p.tab, &rect, 1))) {
        p.active = true;
        p.page->Show(SW_SHOW);
    }
    updateApply();
}

// Stops at the first failure, and pages applied before it stay applied. If pages 0, 1 and 2 are
// active and 1 fails, 0 has been applied and 2 is not tried.
bool PropertyFrame::applyPages() {
    for (int i = 0; i < pageCount(); ++i) {
        Page& p = pages_[static_cast<std::size_t>(i)];
        if (!p.active) continue;
        if (failed(p.page->Apply())) {
            tabs_->setCurrentIndex(i);
            updateApply();
            return false;
        }
    }
    updateApply();
    return true;
}

void PropertyFrame::statusChanged(int, DWORD) { updateApply(); }

// Compares with S_OK rather than testing for success, because a clean page answers S_FALSE, which
// is a success code too.
void PropertyFrame::updateApply() {
    bool dirty = false;
    for (const Page& p : pages_)
        if (p.active && p.page->IsPageDirty() == S_OK) dirty = true;
    apply_->setEnabled(dirty);
}

HRESULT showPropertyFrame(QWidget* parent, const QString& caption, IUnknown* object, GetClassObject getClassObject) {
    if (!object || !getClassObject) return E_POINTER;
    // The cast also rejects a plain QCoreApplication, which cannot show widgets.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return E_FAIL;
    Ref<ISpecifyPropertyPages> specify;
    object->QueryInterface(IID_ISpecifyPropertyPages, specify.putVoid());
    if (!specify) return E_NOINTERFACE;
    CAUUID ids{};
    if (HRESULT h = specify->GetPages(&ids); failed(h)) return h;
    // The ids are copied before the array that GetPages allocated is freed.
    std::vector<CLSID> pages(ids.pElems, ids.pElems + ids.cElems);
    taskFree(ids.pElems);
    PropertyFrame frame(parent, caption, {object}, pages, getClassObject);
    frame.exec();
    return S_OK;
}

}  // namespace vexil::str::ui
