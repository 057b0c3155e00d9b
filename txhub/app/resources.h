// The operator's texts of the Communications Manager: the numbered string
// resources (ids 2000-4014, status texts 3000-3006) that this program uses,
// and the literal messages of the job intake.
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

/// The text of a string resource; "" for a number this table does not hold.
std::string_view resourceString(int id);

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
/// About box.
inline constexpr const char* kAboutCaption = "About VexilNET Communications Manager";
inline constexpr const char* kAboutProduct = "VexilNET Communications Manager Version 2.0";
inline constexpr const char* kAboutNotice = "Copyright \u00a9 Brenlow Devices, Inc. All rights reserved.";

}  // namespace vexil::txhub
