/*
 * Stores the user's selections and edits in the dialog's state and passes changes of the dirty
 * flag to the listener.
 */
#include "vexilstr/pages/page_logic.h"

#include "platform/com/ole.h"

namespace vexil::str::pages {

void PageLogic::setDirty(bool dirty) {
    if (dirty_ == dirty) return;
    // Stored before the listener runs, so a listener that asks dirty() gets the new value.
    dirty_ = dirty;
    if (status_) status_(dirty ? com::PROPPAGESTATUS_DIRTY | com::PROPPAGESTATUS_VALIDATE : 0u);
}

void PageLogic::clicked(int) {}

void PageLogic::selectionChanged(int id, int index) { dialog_.item(id).selected = index; }

void PageLogic::textChanged(int id, std::string text) { dialog_.item(id).text = std::move(text); }

}  // namespace vexil::str::pages
