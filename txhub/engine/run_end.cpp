// The end of a job: the sign's clock, "receipt.bp", the job folder (removed,
// or the job recorded for resubmission), hang-up, closing and the log.
#include "txhub/engine/comm_run.h"

#include "txhub/app/job_file.h"
#include "txhub/app/job_folder.h"
#include "txhub/app/resources.h"
#include "txhub/app/send_job.h"
#include "txhub/engine/file_convert.h"
#include "txhub/engine/modem_dial.h"

#include <fstream>
#include <system_error>

namespace vexil::txhub {

namespace fs = std::filesystem;

void CommRun::endJob(SendJob& record, const fs::path& folder) {
    // The records go at the end: keep what the rest needs.
    const SendJob job = record;
    const bool terminated = host_.terminateRequested();
    const bool linkUsable = connected() && !dialFailed_ && !linkFailed_;

    // The sign's clock.
    if (!terminated && linkUsable && host_.pause(kClockPauseMs))
        setClock(link_, packetHeader_, hourOffsetOf(job.signTypeCode), twentyFourHourClock());

    // The receipt goes last, over a link that still works.
    if (!terminated && linkUsable && !loop_.quitting()) sendReceipt(folder);

    // An emptied folder means the job went through.
    if (isRealFolder(folder) && !removeEmptyFolder(folder)) {
        if (terminated) log(kJobTerminatedText);
        else recordFailure(job);
    } else if (fileMissing_ && !terminated) {
        recordFailure(job);
    }

    // The modem hangs up (not after a failed dial, nor on a device that
    // went away).
    if (job.modem != 0) {
        status(resourceString(kStrDisconnecting));
        if (!dialFailed_ && !deviceGone_ && connected()) signLink_->hangUp();
        dialed_ = false;
        dialFailed_ = false;
    }

    // The link closes (a printer port gets its earlier redirection back).
    closeLink();

    // The job's row and records, and its end in the log.
    link_.job = nullptr;
    host_.endOfJob(job.jobNumber, terminated);
    logJobEnd();

    linkFailed_ = false;
    deviceGone_ = false;
    failureText_.clear();
    fileMissing_ = false;
    headerJob_ = -1;
    packetHeader_.clear();
}

void CommRun::sendReceipt(const fs::path& folder) {
    const auto found = listFiles(folder, kReceiptFileName);
    if (found.empty()) return;
    const fs::path receipt = folder / found.front();
    if (!host_.pause(kReceiptPauseMs)) return;
    JobFile file;
    if (!file.open(folder, found.front())) return;
    // Its bytes are not the current file's: they are counted apart.
    long sent = 0;
    sendFile(file.stream(), sent);
    sendingFile_ = false;
    // A receipt that did not go out stays, and keeps the job for resubmission;
    // so does one renamed over it meanwhile.
    std::error_code ec;
    if (!linkFailed_ && file.isStillAt(receipt)) fs::remove(receipt, ec);
}

void CommRun::recordFailure(const SendJob& job) {
    if (failures_.record(job, loop_.clock().now())) {
        host_.showFailure(formatResource(kJobFailedText, job.jobNumberText, job.siteName));
        return;
    }
    host_.prompt().showError(formatResource(kJobNotRecordedText, job.jobNumberText, failures_.file().string()));
}

}  // namespace vexil::txhub
