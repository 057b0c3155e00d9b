// Every text of the launcher bar that the operator sees, in one table.
#pragma once

#include <string_view>

namespace vexil::dunmorabar::texts {

// The program's command line.
inline constexpr std::string_view kUsage =
    "usage: dunmorabar [Qt options]\n"
    "       dunmorabar --help | --version\n"
    "The suite's launcher bar. Settings: $XDG_CONFIG_HOME/VexilNET2.0.ini (~/.config).\n"
    "\n"
    "  --help     this text\n"
    "  --version  the program's name and version\n";
/// The first words of --version, before the version number.
inline constexpr std::string_view kVersionName = "dunmorabar (VexilNET launcher bar)";
inline constexpr std::string_view kUnknownArgument = "dunmorabar: unknown argument '";
inline constexpr std::string_view kUnknownOption = "dunmorabar: unknown option '";

inline constexpr std::string_view kTrayTip = "VexilNET Bar";
inline constexpr std::string_view kWindowTitle = "VexilNET Bar";

inline constexpr std::string_view kMenuAlwaysOnTop = "&Always on Top";
inline constexpr std::string_view kMenuChangeSkin = "&Change Skin...";
inline constexpr std::string_view kMenuExit = "&Exit";
inline constexpr std::string_view kMenuTitle = "File";

inline constexpr std::string_view kTipEditor = "Editor";
inline constexpr std::string_view kTipSiteManager = "Site Manager";
inline constexpr std::string_view kTipCommManager = "Communications Manager";
inline constexpr std::string_view kTipPaintShopPro = "Paint Shop Pro";
inline constexpr std::string_view kTipAnimation = "Paint Shop Pro Animation";

inline constexpr std::string_view kAskEditor =
    "Can not find the Editor application, would you like to find it yourself?";
inline constexpr std::string_view kAskSiteManager =
    "Can not find the Site Manager application, would you like to find it yourself?";
inline constexpr std::string_view kAskCommManager =
    "Can not find the Com Manager application, would you like to find it yourself?";
inline constexpr std::string_view kAskPaintShopPro =
    "Can not find the Paint Shop Pro application, would you like to find it yourself?";
inline constexpr std::string_view kAskAnimation =
    "Can not find the Paint Shop Pro Animation application, would you like to find it yourself?";

/// File-open dialogs: Qt filter lists, ";;" between filters. Program files
/// here have no ending, so "All Files" is every name; "Executable Files"
/// lists the folders and the files that may be run.
inline constexpr std::string_view kProgramFilterAll = "All Files (*)";
inline constexpr std::string_view kProgramFilterExecutable = "Executable Files (*)";
inline constexpr std::string_view kSkinFilterAll = "All Files (*)";
inline constexpr std::string_view kSkinFilterBmp = "BMP Files (*.bmp *.BMP)";
inline constexpr std::string_view kChooseProgramTitle = "Open";
inline constexpr std::string_view kChooseSkinTitle = "Change Skin";

inline constexpr std::string_view kSkinErrorTitle = "VexilNET Bar";
/// Followed by the skin's path and the reason.
inline constexpr std::string_view kSkinUnreadable = "The skin cannot be read, and the bar keeps its current look:";

/// Standard error, once at start on a desktop without a notification area.
inline constexpr std::string_view kNoTray =
    "dunmorabar: this desktop has no notification area (no system tray is running), so the bar shows no tray "
    "icon; use the bar's own menu (right button on the bar) instead";

}  // namespace vexil::dunmorabar::texts
