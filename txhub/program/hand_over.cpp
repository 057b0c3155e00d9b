#include "txhub/program/hand_over.h"

#include <iostream>
#include <string>

#include "platform/message_port.h"
#include "txhub/jobs/commands.h"
#include "txhub/jobs/job_folder.h"
#include "txhub/jobs/submission.h"

namespace vexil::txhub {

namespace {

// Why the running copy may have refused `submission`, as far as this start
// can see it in `home`; empty when it sees nothing wrong.
std::string refusalReason(std::string_view submission, const std::optional<std::filesystem::path>& home) {
    const Submission s = parseSubmission(submission);
    if (!s.quotedFieldsClosed) return "it is not understood (a job number and three quoted texts are expected)";
    const auto job = parseJobNumber(s.jobNumber);
    if (!job) return "job number \"" + s.jobNumber + "\" is not a plain decimal number";
    if (!home) return {};
    const std::filesystem::path folder = jobFolderPath(*home, *job);
    if (!isRealFolder(folder)) return "job " + std::to_string(*job) + " has no job folder " + folder.string();
    if (listFiles(folder, "*").empty()) return "job " + std::to_string(*job) + " has no files in " + folder.string();
    return {};
}

}  // namespace

int handOverToRunningCopy(std::string_view submission, const std::optional<std::filesystem::path>& home) {
    if (submission.empty()) return 0;
    if (submission.size() > kMaxSubmission) {
        std::cerr << "txhub: the submission is " << submission.size() << " bytes long; at most " << kMaxSubmission
                  << " are allowed. Nothing was sent.\n";
        return 1;
    }
    // The running copy looks for the job in its own home folder.
    if (home && sendCopyData(kMainClassName, kHomeCheckWParam, 0, home->string()) == kOtherHome) {
        std::cerr << "txhub: the running Communications Manager does not use the home folder " << home->string()
                  << "; the submission was not sent to it.\n";
        return 1;
    }
    if (sendCopyData(kMainClassName, kHandOverWParam, 0, submission) == 1) return 0;
    const std::string reason = refusalReason(submission, home);
    std::cerr << "txhub: the running Communications Manager did not take the submission"
              << (reason.empty() ? std::string(" (its own messages say why)") : ": " + reason) << ".\n";
    return 1;
}

}  // namespace vexil::txhub
