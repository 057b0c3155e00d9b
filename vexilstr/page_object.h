// The property pages as objects of the object layer: IPropertyPage over the
// pages' logic (vexilstr/pages/), with the dialog's window made by a
// PageViewFactory at Activate.
#pragma once

#include <memory>

#include "platform/com/ole.h"
#include "vexilstr/pages/page_logic.h"

namespace vexil::str {

/// Makes the windows of the pages' dialogs.
class PageViewFactory {
public:
    /// A window for `logic`'s dialog, a child of `parent` (what the frame
    /// gives Activate) at `rect`; null when no window can be made.
    virtual std::unique_ptr<pages::PageView> create(pages::PageLogic& logic, com::HWND parent,
                                                    const com::RECT& rect) = 0;
    /// The base units of the dialogs' font, for the pages' sizes.
    virtual pages::BaseUnits baseUnits() const = 0;

protected:
    ~PageViewFactory() = default;
};

/// Is `clsid` one of the three page classes?
bool isPageClass(const com::CLSID& clsid);

/// A new page of class `clsid` (a page class), asked for `iid`; the page
/// counts in the module's lock count while it lives. `views` must outlive it.
com::HRESULT createPage(const com::CLSID& clsid, PageViewFactory& views, const com::IID& iid, void** out);

}  // namespace vexil::str
