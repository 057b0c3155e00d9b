// The notice of errorbox, the small program that the Communications Manager
// starts (with no arguments, never waiting for it) each time it records a
// job that could not be sent: its operator texts, one string table, and the
// form of the desktop notification that carries them.
#pragma once

#include <string_view>

namespace vexil::errorbox {

/// The application name and the caption of the fallback window.
inline constexpr std::string_view kAppName = "VexilNET Communications Manager";
/// The notification's summary line and the window's headline.
inline constexpr std::string_view kSummary = "A job could not be sent";
/// The body: where the job is and how to send it again.
inline constexpr std::string_view kBody =
    "The Communications Manager could not send a job to its sign. The job and its files are kept: open the "
    "Error Log (Alt+E) in the Communications Manager to resubmit it.";
/// The icon of the notification (a freedesktop icon name).
inline constexpr std::string_view kIconName = "dialog-error";
/// The icon of the fallback window: the Communications Manager's
/// (packaging/icons/txhub.svg, as platform/qt/window_icon.h names it).
inline constexpr std::string_view kWindowIconName = "txhub";
/// What errorbox prints when neither a notification service nor a display
/// can take the notice.
inline constexpr std::string_view kNowhereText =
    "errorbox: a job could not be sent; open the Error Log (Alt+E) in the Communications Manager to resubmit it. "
    "(No notification service and no display took this notice.)";
/// The first words of --version, before the version number.
inline constexpr std::string_view kVersionName = "errorbox (VexilNET Communications Manager)";
inline constexpr std::string_view kUsageText =
    "Usage: errorbox\n"
    "       errorbox --help | --version\n"
    "Tells the operator that a job could not be sent and that the Error Log (Alt+E) of the\n"
    "Communications Manager resubmits it: a desktop notification, or a small window where no\n"
    "notification service runs.\n";

/// The freedesktop notification service.
inline constexpr std::string_view kNotifyService = "org.freedesktop.Notifications";
inline constexpr std::string_view kNotifyPath = "/org/freedesktop/Notifications";
inline constexpr std::string_view kNotifyInterface = "org.freedesktop.Notifications";
inline constexpr std::string_view kNotifyMethod = "Notify";
/// How long errorbox waits for the service's answer, in ms.
inline constexpr int kNotifyReplyMs = 5000;
/// The notification's urgency hint: normal.
inline constexpr unsigned char kUrgencyNormal = 1;
/// Expiry: the service's own default.
inline constexpr int kExpireDefault = -1;

/// What errorbox does with its command line.
enum class Start {
    Show,     ///< no arguments: show the notice
    Usage,    ///< --help: print the usage
    Version,  ///< --version: print the name and version
    Wrong,    ///< anything else: the usage on standard error, exit status 2
};
Start startOf(int argc, const char* const* argv);

}  // namespace vexil::errorbox
