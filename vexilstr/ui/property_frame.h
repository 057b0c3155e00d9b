// The property frame: the pages that a control names through
// ISpecifyPropertyPages, one tab each, with OK, Cancel and Apply. Any host
// with a QApplication can open it for any object of the object layer.
//
// The frame makes each page through `getClassObject` (the DllGetClassObject
// of the library that holds the pages), gives it a site and the objects,
// activates it when its tab is first shown, and applies every active page
// on OK and Apply. OK closes the frame only when every page applied; a
// failing page is brought to the front. Apply is enabled while a page is dirty.
#pragma once

#include <vector>

#include <QDialog>

#include "platform/com/ole.h"

class QPushButton;
class QTabWidget;

namespace vexil::str::ui {

using GetClassObject = com::HRESULT (*)(const com::CLSID&, const com::IID&, void**);

class PropertyFrame final : public QDialog {
    Q_OBJECT
public:
    /// The frame for `objects` with the pages `pages`; `caption` names the
    /// objects ("<caption> Properties" is the title). Pages that cannot be
    /// made are left out; pageCount tells how many stand.
    PropertyFrame(QWidget* parent, const QString& caption, std::vector<com::IUnknown*> objects,
                  std::vector<com::CLSID> pages, GetClassObject getClassObject);
    ~PropertyFrame() override;

    int pageCount() const { return static_cast<int>(pages_.size()); }
    com::IPropertyPage* page(int index) const { return pages_[static_cast<std::size_t>(index)].page.get(); }
    QTabWidget* tabs() const { return tabs_; }
    QPushButton* okButton() const { return ok_; }
    QPushButton* cancelButton() const { return cancel_; }
    QPushButton* applyButton() const { return apply_; }

    /// Applies every active page; true when each returned success.
    bool applyPages();
    /// Called by a page's site.
    void statusChanged(int index, com::DWORD flags);

private:
    struct Page;
    void activate(int index);
    void updateApply();

    struct Page {
        com::Ref<com::IPropertyPage> page;
        com::Ref<com::IPropertyPageSite> site;
        QWidget* tab = nullptr;
        bool active = false;
    };
    std::vector<Page> pages_;
    std::vector<com::Ref<com::IUnknown>> objects_;
    QTabWidget* tabs_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QPushButton* apply_ = nullptr;
};

/// Opens the frame for `object` modally with the pages it names; S_OK when
/// the frame was shown (whatever the user chose), E_NOINTERFACE when the
/// object names no pages, E_FAIL without a QApplication.
com::HRESULT showPropertyFrame(QWidget* parent, const QString& caption, com::IUnknown* object,
                               GetClassObject getClassObject);

}  // namespace vexil::str::ui
