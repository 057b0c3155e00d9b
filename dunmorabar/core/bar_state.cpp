/*
 * Moves the bar's remembered state between a ProfileFile and a BarState, with load and save using
 * the same section and key names so that each finds what the other handles.
 */
#include "dunmorabar/core/bar_state.h"

#include "dunmorabar/core/bar_keys.h"
#include "platform/number_text.h"

namespace vexil::dunmorabar {

namespace {

/// The leading decimal number of a stored value (optional sign), or nullopt
/// when there is none or it does not fit.
std::optional<long> storedNumber(const std::string& text) {
    // Text after the digits is tolerated: "+1200 twips" gives 1200, while "left" gives nullopt.
    return parseInteger<long>(text, {.leadingBlanks = true, .plusSign = true, .trailingText = true});
}

}  // namespace

BarState BarState::load(const ProfileFile& settings) {
    BarState state;
    state.storedLeft = storedNumber(settings.getString(kSectionFormPosition, kKeyFormLeft));
    state.storedTop = storedNumber(settings.getString(kSectionFormPosition, kKeyFormTop));
    state.installPath = settings.getString(kSectionPaths, kKeyInstallPath);
    state.paintPath = settings.getString(kSectionPaths, kKeyPaintShopProPath);
    state.skinPath = settings.getString(kSectionPaths, kKeySkinPath);
    return state;
}

bool BarState::save(ProfileFile& settings, StoredPosition at) const {
    // Each `ok &=` evaluates its right side even when ok is already false, so one failed write
    // does not stop the later ones.
    bool ok = true;
    if (pathsChanged) {
        ok &= settings.writeString(kSectionPaths, kKeyInstallPath, installPath);
        ok &= settings.writeString(kSectionPaths, kKeyPaintShopProPath, paintPath);
    }
    if (skinChanged && !skinPath.empty()) ok &= settings.writeString(kSectionPaths, kKeySkinPath, skinPath);
    // The position comes from the argument; storedLeft and storedTop keep what load read.
    ok &= settings.writeString(kSectionFormPosition, kKeyFormLeft, std::to_string(at.leftTwips));
    ok &= settings.writeString(kSectionFormPosition, kKeyFormTop, std::to_string(at.topTwips));
    return ok;
}

}  // namespace vexil::dunmorabar
