// The notice of errorbox, the small program that the Communications Manager
// starts (never waiting for it) each time it records a job that could not be
// sent: its operator texts, one string table, the form of the desktop
// notification that carries them, its command line, and the hand-over of a
// later start's job to the window already shown.
//
// The Communications Manager names the job ("--job 22 --site 'Main St'");
// a start without arguments (an older caller) still shows the notice, only
// without a job line.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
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
/// The caption of the window's list of the jobs it reports.
inline constexpr std::string_view kJobsCaption = "Jobs that could not be sent:";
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
    "Usage: errorbox [--job NUMBER [--site NAME]]\n"
    "       errorbox --help | --version\n"
    "Tells the operator that a job could not be sent and that the Error Log (Alt+E) of the\n"
    "Communications Manager resubmits it: a desktop notification, or a small window where no\n"
    "notification service runs. One window at a time: a later start adds its job to the\n"
    "window already shown and raises it.\n"
    "  --job NUMBER  the job that failed (digits)\n"
    "  --site NAME   the site it was sent to\n";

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

/// The message port of the window shown: a later start hands its job to it.
inline constexpr std::string_view kWindowClass = "VexilErrorBox";
/// The copy-data code of a handed-over job; the window answers 1 once it
/// lists the job.
inline constexpr std::uint64_t kHandOverCode = 1;
/// How long a later start waits for the window's answer, in ms.
inline constexpr int kHandOverReplyMs = 10'000;
/// The largest hand-over the window takes (a job number and a site name).
inline constexpr std::uint32_t kMaxHandOver = 1024;

/// A failed job as the Communications Manager names it.
struct FailedJob {
    std::string number;  ///< digits
    std::string site;    ///< may be empty

    bool operator==(const FailedJob&) const = default;
};

/// What errorbox does with its command line.
enum class Start {
    Show,     ///< no arguments, or a job: show the notice
    Usage,    ///< --help: print the usage
    Version,  ///< --version: print the name and version
    Wrong,    ///< anything else: the usage on standard error, exit status 2
};

struct Request {
    Start start = Start::Show;
    std::optional<FailedJob> job;  ///< Show with --job
};
/// Reads the command line: --help or --version alone, or an optional
/// "--job NUMBER" with an optional "--site NAME" (each at most once; --site
/// only with --job).
Request requestOf(int argc, const char* const* argv);

/// The job's line in the window and in the notification: "Job #22 to Main St",
/// or "Job #22" without a site.
std::string jobLine(const FailedJob& job);

/// The notification's body: the job's line (when there is a job) above kBody.
std::string notificationBody(const std::optional<FailedJob>& job);

/// The copy-data block of a hand-over: the number, a TAB, the site; empty
/// without a job.
std::string handOverData(const std::optional<FailedJob>& job);
/// The job of a hand-over block; nullopt for an empty block or one whose
/// number is not digits.
std::optional<FailedJob> jobOfHandOver(std::string_view data);

}  // namespace vexil::errorbox
