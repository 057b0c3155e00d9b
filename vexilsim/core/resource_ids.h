// Resource numbers of the sign simulator's window, its window class and the
// copy-data codes it answers. The numbers are the program's resource
// identifiers and keep their values. The settings keys are in
// vexilsim/model/settings_keys.h, the texts in vexilsim/model/operator_texts.h.
#pragma once

#include <cstdint>
#include <string_view>

namespace vexil::sim {

// --- window class and copy-data codes ---------------------------------------

/// The window class of a start without "-class". Senders look for the class
/// they start the simulator with ("NFWVexilSimWnd"), so a simulator started
/// by hand without "-class" takes no jobs or strings, and stands beside the
/// one that the Communications Manager starts. Start it by hand with
/// "-class NFWVexilSimWnd" to have it take them.
inline constexpr std::string_view kDefaultClassName = "VexilSimWnd";

/// dwData of a copy-data message to the simulator.
enum class CopyDataCode : std::uint64_t {
    Replace = 586,        ///< packets: clear the stores (renderer paused), parse
    Add = 842,            ///< packets: parse into the stores
    SwitchDisplay = 330,  ///< a DisplayConfig in text form, zero-terminated
};

// --- resources --------------------------------------------------------------

inline constexpr int kIconMain = 128;
/// Icon 128 as the build draws it: packaging/icons/vexilsim.svg, by the name
/// that platform/qt/window_icon.h looks it up with. The window and its
/// dialogs carry it.
inline constexpr std::string_view kIconMainName = "vexilsim";
inline constexpr int kAcceleratorTable = 155;
inline constexpr int kContextMenu = 156;
inline constexpr int kChangeDisplayDialog = 157;
inline constexpr int kAboutDialog = 100;

/// Commands of menu 156 and accelerators 155.
enum class Command : int {
    About = 32768,
    MakeLarger = 32769,
    MakeSmaller = 32770,
    TwentyFourHourClock = 32771,
    ChangeDisplay = 32772,
    StayOnTop = 32773,
};

/// Strings of the Change Display dialog: the label of its first size field.
inline constexpr int kStringColumns = 102;
inline constexpr int kStringChars = 103;

/// Controls of the About dialog: file description, legal notice, file
/// version, special build.
inline constexpr int kAboutDescription = 1000;
inline constexpr int kAboutLegalNotice = 1001;
inline constexpr int kAboutFileVersion = 1002;
inline constexpr int kAboutSpecialBuild = 1003;

}  // namespace vexil::sim
