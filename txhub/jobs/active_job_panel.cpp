/*
 * Keeps one text per control id in an array indexed by the id's distance from 1002, and calls the
 * listener only when a text really changes.
 */
#include "txhub/jobs/active_job_panel.h"

namespace vexil::txhub {

void ActiveJobPanel::setText(int controlId, std::string_view text) {
    if (controlId < kFirstControl || controlId > kLastControl) return;
    std::string& slot = texts_[static_cast<std::size_t>(controlId - kFirstControl)];
    if (slot == text) return;
    slot.assign(text);
    if (listener_) listener_(controlId, slot);
}

const std::string& ActiveJobPanel::text(int controlId) const {
    static const std::string kNone;
    if (controlId < kFirstControl || controlId > kLastControl) return kNone;
    return texts_[static_cast<std::size_t>(controlId - kFirstControl)];
}

void ActiveJobPanel::clearJob() {
    // Stops before 1008, the status; fields that are already empty cause no call of the listener.
    for (int id = kFirstControl; id < kLastControl; ++id) setText(id, "");
}

}  // namespace vexil::txhub
