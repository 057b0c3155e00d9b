// The section and key names of the simulator's settings file
// (vexil::folders::vexilsimSettingsFile(), or $VEXILSIM_INI), the only place
// they are spelt, with the defaults of their values. The file is shared by
// the window, the Change Display dialog and the display catalogue, and
// other programs and the operator's editor read it, so the names keep
// their letter case as they stand.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace vexil::sim {

// --- section "Settings": the window's state ---------------------------------

inline constexpr std::string_view kSettingsSection = "Settings";
/// "1" when the time insertions are in 24-hour form, "0" (or missing) not.
inline constexpr std::string_view kKeyTwentyFourHour = "24Hour";
/// The zoom: dot pitch minus one (0 .. 255), kDefaultZoom when missing.
inline constexpr std::string_view kKeyZoom = "Zoom";
/// The window's normal position on close, in screen pixels.
inline constexpr std::string_view kKeyLeft = "left";
inline constexpr std::string_view kKeyTop = "top";
/// "1" when the window stays on top.
inline constexpr std::string_view kKeyTopmost = "Topmost";
/// The display on close, in its text form (formatDisplayConfig).
inline constexpr std::string_view kKeyCmdInfo = "cmdInfo";
/// "1" when the display last applied in the Change Display dialog has named
/// pictures (feature 0x0002), else "0".
inline constexpr std::string_view kExtendedMemKey = "ExtendedMem";

inline constexpr int kDefaultZoom = 5;

// --- section "Displays": the display catalogue --------------------------------

inline constexpr std::string_view kDisplaysSection = "Displays";

/// Key n (1, 2, ...) of the catalogue: "D001", "D002", ... ("D%03d").
inline std::string catalogueKey(int n) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "D%03d", n);
    return buf;
}

}  // namespace vexil::sim
