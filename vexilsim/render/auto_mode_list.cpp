#include "vexilsim/render/auto_mode_list.h"

#include <initializer_list>

#include "vexilsim/model/capabilities.h"

namespace vexil::sim {

namespace {

// Each group needs the mode-mask bit of its modes (all modes of a group
// share one bit).
const std::initializer_list<std::initializer_list<int>> kGroups = {
    {23}, {10, 11},         {19}, {20},     {9, 8, 4, 5}, {24}, {14, 15, 14, 15}, {22}, {19},
    {25}, {13, 12, 13, 12}, {21}, {17, 17}, {22},         {25}, {10, 11},         {18}, {20, 20},
};

}  // namespace

AutoModeList::AutoModeList(std::uint32_t modeMask) {
    for (const auto& group : kGroups) {
        if ((modeMask & modeBitFor(*group.begin())) == 0) continue;
        modes_.insert(modes_.end(), group.begin(), group.end());
    }
}

int AutoModeList::next() {
    if (modes_.empty()) return static_cast<int>(ModeNumber::Hold);
    if (position_ >= modes_.size()) position_ = 0;
    return modes_[position_++];
}

}  // namespace vexil::sim
