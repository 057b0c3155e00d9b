// Command, control and class identifiers of the Communications Manager. They
// are the program's resource numbers and keep their values.
#pragma once

namespace vexil::txhub {

// Commands sent (or posted) to the main window.
inline constexpr int kCmdSendCommJob = 2000;       ///< start a transmission run (view)
inline constexpr int kCmdConfirmRemove = 32771;    ///< menu "&Remove": ask before removing (document)
inline constexpr int kCmdViewJob = 32772;          ///< menu "&View": details of one selected job
inline constexpr int kCmdViewLog = 32773;          ///< menu "View &Log": the Transmission Log dialog
inline constexpr int kCmdErrorLog = 32774;         ///< menu "&Error Log": the Error Log dialog
inline constexpr int kCmdSetOptions = 32775;       ///< menu "&Set Options": the Options dialog
inline constexpr int kCmdHelpContents = 32776;     ///< menu "&Contents": the help in the browser
inline constexpr int kCmdAbout = 57664;            ///< menu "&About Communications Manager"
inline constexpr int kCmdQueueSubmission = 32900;  ///< parse the stored submission and queue it (document)
inline constexpr int kCmdRemoveSelected = 32901;   ///< remove the selected jobs (document)
inline constexpr int kCmdAppExit = 57665;          ///< the application's exit: a close request

// Controls of the form (dialog 130).
inline constexpr int kCtlJobList = 1000;
inline constexpr int kCtlJobNumber = 1002;
inline constexpr int kCtlFileName = 1003;
inline constexpr int kCtlBytesSent = 1004;
inline constexpr int kCtlElapsedTime = 1005;
inline constexpr int kCtlPercent = 1006;
inline constexpr int kCtlFileSize = 1007;
inline constexpr int kCtlStatus = 1008;

/// The message port (window class) by which other programs find a running copy.
inline constexpr const char* kMainClassName = "BDXCommMgr";
/// The simulator's message port, and the copy-data code that replaces what it shows.
inline constexpr const char* kSimulatorClassName = "NFWVexilSimWnd";
inline constexpr unsigned kCopyDataReplace = 586;

/// wParam of a hand-over from a second start.
inline constexpr unsigned kHandOverWParam = 1;
/// wParam of a second start's question whether the running copy keeps its
/// jobs in the home folder the message names: the reply is kSameHome or
/// kOtherHome (a receiver that does not know the question answers 0).
inline constexpr unsigned kHomeCheckWParam = 2;
inline constexpr long kSameHome = 1;
inline constexpr long kOtherHome = 2;

/// Longest submission text: the receiver keeps it in a zeroed 1024-byte buffer.
inline constexpr unsigned kMaxSubmission = 1023;
/// The largest request the program's message port takes: a submission with
/// its zero byte, or a home folder path in a second start's question.
inline constexpr unsigned kMaxPortRequest = 4096;

/// The window's title, the application name alone.
inline constexpr const char* kAppTitle = "VexilNET Communications Manager";

/// Job folder files, settings file and the profile name of simulator jobs.
inline constexpr const char* kSiteSettingsFile = "locbook.ini";
inline constexpr const char* kSimulatorProfile = "VexilSimulator";

}  // namespace vexil::txhub
