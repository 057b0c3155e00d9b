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

/// Caption of the removal question.
inline constexpr const char* kRemoveJobsCaption = "Remove Jobs";
/// Caption of the error box.
inline constexpr const char* kErrorCaption = "VexilNET Communications Manager Error";
/// The log writer's message when today's file cannot be opened or created.
inline constexpr const char* kLogOpenFailed = "Could Not Open/Create TEMPLOG.TXT";

/// Resubmit of a job whose folder is gone.
inline constexpr const char* kResubmitFolderGone =
    "The resubmit information for this job\nhas been deleted.\n\nPlease re-transmit from the Site Manager";
/// After the --help text, before the address of the help's first page.
inline constexpr const char* kHelpPagesAt = "The help pages: ";
/// About box.
inline constexpr const char* kAboutCaption = "About VexilNET Communications Manager";
inline constexpr const char* kAboutProduct = "VexilNET Communications Manager Version 2.0";
inline constexpr const char* kAboutNotice = "Copyright \u00a9 Brenlow Devices, Inc. All rights reserved.";

}  // namespace vexil::txhub
