// The operator's texts of the Communications Manager, its one string table:
// the numbered string resources (ids 2000-4014: status texts 3000-3006, the
// sign checks' and the modem dialer's texts 4000-4014) that this program
// uses, and its literal messages. Ids and texts keep their numbers; two
// blanks end each status condition so that several can follow one another
// on one log line.
#pragma once

#include <string>
#include <string_view>

namespace vexil::txhub {

// String resource numbers.
inline constexpr int kStrNoJobToView = 2002;
inline constexpr int kStrOneJobToView = 2003;
inline constexpr int kStrUnableToOpenPort = 2004;  ///< "%1" is the port name (2005-2008)
inline constexpr int kStrCom1 = 2005;
inline constexpr int kStrCom2 = 2006;
inline constexpr int kStrCom3 = 2007;
inline constexpr int kStrCom4 = 2008;
inline constexpr int kStrUnableToOpenFile = 2009;  ///< "%1" is the path
inline constexpr int kStrNoJobToRemove = 2011;
inline constexpr int kStrRemoveWithActive = 2012;
inline constexpr int kStrRemoveSelected = 2013;
inline constexpr int kStrLogColumns = 2017;
inline constexpr int kStrLogUnderline = 2018;
inline constexpr int kStrNoErrorToRemove = 2019;
inline constexpr int kStrRemoveErrors = 2020;
inline constexpr int kStrCredits = 2021;  ///< the hidden credits line of the two log dialogs
inline constexpr int kStrSending = 3000;
inline constexpr int kStrIdle = 3001;
inline constexpr int kStrTerminating = 3002;
inline constexpr int kStrDialing = 3003;  ///< "%1" is the number
inline constexpr int kStrDisconnecting = 3004;
inline constexpr int kStrClearingErrors = 3005;
inline constexpr int kStrCheckingErrors = 3006;

// Sign status conditions, in the order they are reported (highest bit first).
inline constexpr int kStrIllegalCommand = 4000;  ///< status bit 0x20
inline constexpr int kStrChecksumError = 4001;   ///< 0x10
inline constexpr int kStrBufferOverflow = 4002;  ///< 0x08
inline constexpr int kStrSerialTimeout = 4003;   ///< 0x04
inline constexpr int kStrFramingError = 4004;    ///< 0x02
inline constexpr int kStrParityError = 4005;     ///< 0x01
inline constexpr int kStrStatusOk = 4006;        ///< a file without errors
// Modem replies ("\r\n" included: they end the "Status:" log line).
inline constexpr int kStrNoAnswer = 4007;
inline constexpr int kStrBusy = 4008;
inline constexpr int kStrNoDialtone = 4009;
inline constexpr int kStrNoCarrier = 4010;
inline constexpr int kStrConnected = 4011;
inline constexpr int kStrUnknownError = 4012;
inline constexpr int kStrNoResponse = 4013;   ///< no answer, or a zero status byte
inline constexpr int kStrSocketError = 4014;  ///< "%d" is the socket error

// Log texts of a file whose link failed while it was sent (a TCP/IP link
// logs "Socket Error: %d" instead). The cause follows on a line of its own
// when the link's error record names one (sign_link.h, causeLine).
inline constexpr std::string_view kLinkLostText = "Connection lost.  ";
inline constexpr std::string_view kCarrierLostText = "Carrier lost.  ";
inline constexpr std::string_view kPrinterFailedText = "Printer output failed.  ";

/// The text of a string resource; "" for a number this table does not hold.
std::string_view resourceString(int id);

/// "Socket Error: %d" (4014) with `error`.
std::string socketErrorText(int error);

/// Replaces the first "%1" in `text` by `arg`.
std::string formatResource(std::string_view text, std::string_view arg);
/// Replaces the first "%1" by `first` and then the first "%2" by `second`.
std::string formatResource(std::string_view text, std::string_view first, std::string_view second);

/// Caption of the removal question.
inline constexpr const char* kRemoveJobsCaption = "Remove Jobs";
/// Caption of the error box.
inline constexpr const char* kErrorCaption = "VexilNET Communications Manager Error";
/// The log writer's message when today's file cannot be opened or created.
inline constexpr const char* kLogOpenFailed = "Could Not Open/Create TEMPLOG.TXT";

/// Resubmit of a job whose folder is gone.
inline constexpr const char* kResubmitFolderGone =
    "The resubmit information for this job\nhas been deleted.\n\nPlease re-transmit from the Site Manager";
/// The main window's status bar after a job failed ("%1" the job number,
/// "%2" the site name); the job is in the Error Log.
inline constexpr const char* kJobFailedText = "Job %1 to %2 could not be sent; see the Error Log (Alt+E).";
/// A failed job whose record could not be written ("%1" the job number, "%2"
/// the file).
inline constexpr const char* kJobNotRecordedText =
    "Job %1 did not go through and could not be recorded in %2; its files stay in its job folder.";

// Messages of the job intake.
/// "%1" the submission text in quotes.
inline constexpr const char* kSubmissionNotUnderstood =
    "Submission not understood (a job number and three quoted texts are expected): %1";
/// "%1" the job number text in quotes.
inline constexpr const char* kJobNumberNotANumber = "Job number %1 is not a number; the submission is not queued.";
/// "%1" the job number, "%2" its folder.
inline constexpr const char* kJobHasNoFolder = "Job %1 has no job folder (%2); it is not queued.";
inline constexpr const char* kJobHasNoFiles = "Job %1 has no files to send in its job folder (%2); it is not queued.";
/// "%1" the job number, "%2" its folder: a queued job whose folder went before it was sent.
inline constexpr const char* kJobFolderGone =
    "Job %1 has no job folder (%2) any more; it is dropped with nothing to send.";
/// "%1" the journal, "%2" why it gave nothing ("is not a regular file ...").
inline constexpr const char* kJournalUnreadable =
    "The queue journal %1 %2; no job of an earlier run is recovered from it, and a new journal takes its place.";
inline constexpr const char* kJournalNotWritten =
    "The queue journal %1 could not be written; job %2 is queued but a crash would lose track of it.";
/// "%1" the job number.
inline constexpr const char* kSimulatorUnavailable =
    "The simulator link is not available; simulator job %1 is not sent.";
/// "%1" the length, "%2" the limit, in bytes.
inline constexpr const char* kSubmissionTooLong =
    "A submission of %1 bytes is longer than the %2 bytes allowed; it is not queued.";

// Messages of the links.
inline constexpr const char* kSocketMemoryFailed = "Socket memory allocation failed.";
/// "%d" the client's error code.
inline constexpr const char* kSocketCreateFailed = "Failed to create socket. Error = %d";
/// File conversion: the configuration's backup cannot be written.
inline constexpr const char* kConfigWriteFailed = "Could Not Open CONFIG.OLD for Writing";

// The Error Log and the Details dialog.
inline constexpr const char* kParityEven = "Even";
inline constexpr const char* kParityNone = "None";
/// "%1" the job number, "%2" one of the setting names below.
inline constexpr const char* kResubmitUnusableRecord =
    "Job %1 cannot be resubmitted: its record in resubmit.ini has no usable %2.\nThe record stays in the Error "
    "Log; correct it, or re-transmit from the Site Manager.";
inline constexpr const char* kSettingPort = "port";
inline constexpr const char* kSettingIpAddress = "IP address";
inline constexpr const char* kSettingIpPort = "IP port";
inline constexpr const char* kSettingBaudRate = "baud rate";
inline constexpr const char* kSettingDataBits = "data bits";
inline constexpr const char* kSettingParity = "parity";
inline constexpr const char* kSettingPacing = "packet size or delay";
/// "%1" the job number.
inline constexpr const char* kResubmitNothingToSend = "Job %1 cannot be resubmitted: its folder holds no file to send.";
inline constexpr const char* kResubmitAlreadyQueued = "Job %1 is in the job list already; it is not resubmitted.";
inline constexpr const char* kResubmitIndexNotWritten =
    "resubmit.ini could not be written; its index may list job %1 still.";

// The main window and the dialogs.
/// The status bar's first text.
inline constexpr const char* kStatusReady = "Ready";
/// The status bar while the run holds a port: "%1" the port ("COM2", "LPT1").
inline constexpr const char* kPortInUse = "%1 in use";
inline constexpr const char* kHelpOpened = "Help opened in the browser";
/// "%1" the settings file.
inline constexpr const char* kOptionsNotSaved = "The options could not be saved in %1.";
/// The Transmission Log's only line when the chosen file cannot be read: "%1" its name.
inline constexpr const char* kLogUnreadable = "[%1 cannot be read.]";
/// The help pages: not installed, or no browser took them ("%1" why).
inline constexpr const char* kHelpNotInstalled =
    "The help pages are not installed (no share/doc/vexil/help beside the program).";
inline constexpr const char* kHelpNotOpened = "The help could not be opened in a browser: %1";

/// After the --help text, before the address of the help's first page.
inline constexpr const char* kHelpPagesAt = "The help pages: ";
/// About box.
inline constexpr const char* kAboutCaption = "About VexilNET Communications Manager";
inline constexpr const char* kAboutProduct = "VexilNET Communications Manager Version 2.0";
/// "%1" the build's version.
inline constexpr const char* kAboutBuild = "Build %1";
inline constexpr const char* kAboutNotice = "Copyright \u00a9 Brenlow Devices, Inc. All rights reserved.";

}  // namespace vexil::txhub
