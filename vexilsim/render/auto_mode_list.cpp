/*
 * Filters a fixed sequence of mode groups by the display's mode mask once, in the constructor, and
 * then hands the remaining modes out in a circle.
 */
#include "vexilsim/render/auto_mode_list.h"

#include <initializer_list>

#include "vexilsim/model/capabilities.h"

namespace vexil::sim {

namespace {

// Each group needs the mode-mask bit of its modes (all modes of a group
// share one bit).
using enum ModeNumber;
const std::initializer_list<std::initializer_list<ModeNumber>> kGroups = {
    {Spray},
    {WipeUp, WipeDown},
    {Snow},
    {Interlock},
    {RollOut, RollIn, RollUp, RollDown},
    {Starburst},
    {WipeIn, WipeOut, WipeIn, WipeOut},
    {Slide},
    {Snow},
    {ColourCycle},
    {WipeRight, WipeLeft, WipeRight, WipeLeft},
    {Switch},
    {Twinkle, Twinkle},
    {Slide},
    {ColourCycle},
    {WipeUp, WipeDown},
    {Sparkle},
    {Interlock, Interlock},
};

}  // namespace

AutoModeList::AutoModeList(std::uint32_t modeMask) {
    for (const auto& group : kGroups) {
        // The first mode speaks for its whole group, so modes with different mask bits must not
        // share one.
        if ((modeMask & modeBitFor(number(*group.begin()))) == 0) continue;
        for (const ModeNumber mode : group) modes_.push_back(number(mode));
    }
}

int AutoModeList::next() {
    if (modes_.empty()) return number(ModeNumber::Hold);
    // The wrap waits for the next call: with all 31 modes kept, position_ is 31 after the last
    // one, and the following call starts again at 0.
    if (position_ >= modes_.size()) position_ = 0;
    return modes_[position_++];
}

}  // namespace vexil::sim
