// The sign simulator's string table: every text that the operator sees
// (menu items, dialog captions and labels, message boxes, the program's
// messages on standard error), the only place they are spelt. They are
// plain ASCII and are used as they stand; in a menu item a '&' marks the
// access key and a tab comes before the accelerator's name.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vexil::sim {

// --- the program -------------------------------------------------------------

/// The application's name (the Qt application name).
inline constexpr std::string_view kApplicationName = "VexilSim";
/// The first words of --version, before the version number.
inline constexpr std::string_view kSimulatorVersionName = "vexilsim (VexilSim sign simulator)";
inline constexpr std::string_view kRenderVersionName = "vexilsim-render (VexilSim preview without a window)";

/// On standard error when `className` is no name a window class can have.
std::string classNameRefusedText(std::string_view className);
/// On standard error when the window class cannot be registered: `why` is
/// the message port's reason.
std::string classNotRegisteredText(std::string_view className, std::string_view why);

// --- the context menu (156) ---------------------------------------------------

inline constexpr std::string_view kMenuChangeDisplay = "Change &Display...\tCtrl+D";
inline constexpr std::string_view kMenuMakeLarger = "Make &Larger\tCtrl+PgUp";
inline constexpr std::string_view kMenuMakeSmaller = "Make &Smaller\tCtrl+PgDn";
inline constexpr std::string_view kMenuTwentyFourHour = "24-Hour &Clock";
inline constexpr std::string_view kMenuStayOnTop = "Stay on &Top";
inline constexpr std::string_view kMenuAbout = "&About VexilSim...";

// --- the Change Display dialog (157) -------------------------------------------

inline constexpr std::string_view kChangeDisplayCaption = "Change Display";
inline constexpr std::string_view kLabelDisplayList = "Display:";
/// The first size field's label: strings 102 (columns) and 103 (chars).
inline constexpr std::string_view kLabelColumns = "Columns:";
inline constexpr std::string_view kLabelChars = "Chars:";
inline constexpr std::string_view kLabelRows = "Rows:";
inline constexpr std::string_view kLabelColours = "Colours";
inline constexpr std::string_view kLabelSingle = "Single";
inline constexpr std::string_view kLabelThree = "Three";
inline constexpr std::string_view kLabelEight = "Eight";

/// Messages of a refused custom size (shown with a warning icon; focus then
/// goes to the first size field and the dialog stays open).
inline constexpr std::string_view kFullMatrixSizeMessage = "Columns must be between 32 and 640 in increments of 32.\r\n"
                                                           "Rows must be between 16 and 480 in increments of 16.";
inline constexpr std::string_view kCharMatrixSizeMessage = "Chars must be between 8 and 104 in increments of 8.\r\n"
                                                           "Rows must be between 2 and 60 in increments of 2.";
/// A catalogue entry with a size that is neither a model nor a template.
std::string unusableEntryMessage(std::string_view displayName);

/// Why a display name cannot be saved: empty, longer than `maxLength`
/// characters, or holding a comma.
inline constexpr std::string_view kNameMissingMessage = "A display needs a name.";
std::string nameTooLongMessage(std::size_t maxLength);
inline constexpr std::string_view kNameWithCommaMessage = "Display names may not contain commas.";

// --- the About dialog (100) ------------------------------------------------------

inline constexpr std::string_view kAboutCaption = "About VexilSim";
/// The word before the file version, on its line.
inline constexpr std::string_view kAboutVersionLabel = "Version";
/// The accessible name of the program's icon in the dialog.
inline constexpr std::string_view kAboutIconName = "VexilSim icon";
/// The hidden credits line.
inline constexpr std::string_view kCreditsLine =
    "VexilSim: every dot hand-placed by the Vexil sign suite team. Thank you for holding on!";

}  // namespace vexil::sim
