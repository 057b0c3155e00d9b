// What the three property pages have in common, without the object layer's
// page protocol and without a window: the dialog's state, the dirty flag
// that the page site hears of, and the user's actions.
//
// The page object (vexilstr/page_object.cpp) makes the logic's dialog at
// Activate (initDialog), forwards Apply, and tells its site what
// statusChanged reports; a window layer draws the dialog (PageView) and
// calls clicked, selectionChanged and textChanged for the user's actions.
#pragma once

#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "platform/com/unknown.h"
#include "vexilstr/pages/dialog.h"

namespace vexil::str::pages {

/// The window of a page's dialog.
class PageView {
public:
    virtual ~PageView() = default;
    /// The dialog's state changed: show it (texts, lists, checks, visibility).
    virtual void refresh() = 0;
    /// A message box owned by the page, with a warning icon; returns when closed.
    virtual void warn(std::string_view text, std::string_view caption) = 0;
    virtual void setVisible(bool visible) = 0;
    /// Position and size in the parent's pixels.
    virtual void setGeometry(PixelRect rect) = 0;
};

/// String-table ids of a page's title, help file and doc string.
struct PageStrings {
    int title, helpFile, doc;
};

class PageLogic {
public:
    PageLogic(const DialogTemplate& dialog, PageStrings strings) : dialog_(dialog), strings_(strings) {}
    virtual ~PageLogic() = default;
    PageLogic(const PageLogic&) = delete;
    PageLogic& operator=(const PageLogic&) = delete;

    const PageStrings& strings() const { return strings_; }
    DialogState& dialog() { return dialog_; }
    const DialogState& dialog() const { return dialog_; }

    /// The window that shows the dialog, or null; it must outlive its use here.
    void setView(PageView* view) { view_ = view; }
    PageView* view() const { return view_; }

    /// Called with the PROPPAGESTATUS flags for the page site.
    void setStatusListener(std::function<void(std::uint32_t)> f) { status_ = std::move(f); }

    bool dirty() const { return dirty_; }
    /// A new value tells the site: dirty and validate when it becomes true,
    /// no flags when it becomes false; the same value again tells nothing.
    void setDirty(bool dirty);

    /// The dialog has just been made: fill it from the frame's objects.
    virtual void initDialog(std::span<com::IUnknown* const> objects) = 0;
    /// Writes the dialog to the objects; S_OK or a failure.
    virtual com::HRESULT apply(std::span<com::IUnknown* const> objects) = 0;

    // The user's actions, reported by the window.
    virtual void clicked(int id);
    virtual void selectionChanged(int id, int index);
    virtual void textChanged(int id, std::string text);

protected:
    /// Shows the dialog's state again, when there is a window.
    void refresh() {
        if (view_) view_->refresh();
    }
    void warn(std::string_view text, std::string_view caption) {
        if (view_) view_->warn(text, caption);
    }

private:
    DialogState dialog_;
    PageStrings strings_;
    PageView* view_ = nullptr;
    std::function<void(std::uint32_t)> status_;
    bool dirty_ = false;
};

/// The three pages' logic.
std::unique_ptr<PageLogic> makeCommunicationPage();
std::unique_ptr<PageLogic> makeStringUpdatePage();
std::unique_ptr<PageLogic> makeAboutPage();

}  // namespace vexil::str::pages
