// Resource numbers, settings keys and fixed texts of the sign simulator's
// window. The numbers are the program's resource identifiers and keep their
// values; the texts are shown as they stand.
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

inline constexpr std::string_view kTextChangeDisplay = "Change &Display...\tCtrl+D";
inline constexpr std::string_view kTextMakeLarger = "Make &Larger\tCtrl+PgUp";
inline constexpr std::string_view kTextMakeSmaller = "Make &Smaller\tCtrl+PgDn";
inline constexpr std::string_view kTextTwentyFourHour = "24-Hour &Clock";
inline constexpr std::string_view kTextStayOnTop = "Stay on &Top";
inline constexpr std::string_view kTextAbout = "&About VexilSim...";

/// Strings of the Change Display dialog: the label of its first size field.
inline constexpr int kStringColumns = 102;
inline constexpr int kStringChars = 103;
inline constexpr std::string_view kTextColumns = "Columns:";
inline constexpr std::string_view kTextChars = "Chars:";
inline constexpr std::string_view kTextDisplayList = "Display:";
inline constexpr std::string_view kTextRows = "Rows:";
inline constexpr std::string_view kTextSingle = "Single";
inline constexpr std::string_view kTextThree = "Three";
inline constexpr std::string_view kTextEight = "Eight";

/// Controls of the About dialog: file description, legal notice, file
/// version, special build.
inline constexpr int kAboutDescription = 1000;
inline constexpr int kAboutLegalNotice = 1001;
inline constexpr int kAboutFileVersion = 1002;
inline constexpr int kAboutSpecialBuild = 1003;

// --- settings (section "Settings" of the settings file) -----------------------

inline constexpr std::string_view kKeyTwentyFourHour = "24Hour";
inline constexpr std::string_view kKeyZoom = "Zoom";
inline constexpr std::string_view kKeyLeft = "left";
inline constexpr std::string_view kKeyTop = "top";
inline constexpr std::string_view kKeyTopmost = "Topmost";
inline constexpr std::string_view kKeyCmdInfo = "cmdInfo";

inline constexpr int kDefaultZoom = 5;

}  // namespace vexil::sim
