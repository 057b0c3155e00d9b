#include "txhub/engine/job_end.h"

#include <algorithm>
#include <system_error>

#include "platform/profile.h"
#include "txhub/engine/file_convert.h"
#include "txhub/engine/file_sender.h"
#include "txhub/engine/link_session.h"
#include "txhub/engine/run_report.h"
#include "txhub/engine/sign_check.h"
#include "txhub/jobs/job_file.h"
#include "txhub/jobs/job_folder.h"
#include "txhub/jobs/operator_prompt.h"
#include "txhub/jobs/resources.h"
#include "txhub/jobs/send_job.h"
#include "txhub/jobs/settings_keys.h"

namespace vexil::txhub {

namespace fs = std::filesystem;

namespace {

bool folderHoldsFiles(const fs::path& folder) {
    std::error_code ec;
    if (!isRealFolder(folder)) return false;
    return fs::directory_iterator(folder, ec) != fs::directory_iterator();
}

}  // namespace

JobEnd::JobEnd(LinkSession& session, FileSender& sender, RunReport& report, JobQueue& queue, OperatorSurface& surface,
               RunClock& clock, FailureRecorder::Starter errorBox)
    : session_(session),
      sender_(sender),
      report_(report),
      queue_(queue),
      surface_(surface),
      clock_(clock),
      loop_(clock.loop()),
      failures_(queue.home(), std::move(errorBox)) {}

void JobEnd::captureHeader(std::istream& file, int jobNumber) {
    if (headerJob_ == jobNumber) return;
    std::string head(kHeaderReadLimit, '\0');
    file.read(head.data(), static_cast<std::streamsize>(head.size()));
    head.resize(static_cast<std::size_t>(std::max<std::streamsize>(file.gcount(), 0)));
    file.clear();
    file.seekg(0);
    packetHeader_ = capturePacketHeader(head);
    headerJob_ = jobNumber;
}

void JobEnd::end(const SendJob& record, const fs::path& folder) {
    // The records go at the end: keep what the rest needs.
    const SendJob job = record;
    const bool terminated = queue_.terminateRequested();
    const bool linkUsable = session_.usable();

    // The sign's clock.
    if (!terminated && linkUsable && clock_.pause(kClockPauseMs))
        setClock(session_.site(), packetHeader_, hourOffsetOf(job.signTypeCode), twentyFourHourClock());

    // The receipt goes last, over a link that still works.
    if (!terminated && linkUsable && !loop_.quitting()) sendReceipt(folder);

    // An emptied folder means the job went through.
    if (isRealFolder(folder) && !removeEmptyFolder(folder)) {
        if (terminated) report_.logLine(kJobTerminatedText);
        else recordFailure(job);
    } else if (fileMissing_ && !terminated) {
        recordFailure(job);
    } else if (!terminated) {
        surface_.jobDelivered();
    }

    // The modem hangs up (not after a failed dial, nor on a device that
    // went away).
    session_.hangUpAtJobEnd(job);

    // The link closes (a printer port gets its earlier redirection back).
    session_.close();

    // The job's row and records, and its end in the log.
    session_.setJob(nullptr);
    queue_.endOfJob(job.jobNumber, terminated);
    report_.jobEnd();

    session_.forgetFailures();
    forgetJob();
}

void JobEnd::drop(const SendJob& record, const fs::path& folder) {
    // The records go, and with them `record`: keep what the rest needs.
    const SendJob job = record;
    const bool terminated = queue_.terminateRequested();
    session_.setJob(nullptr);
    // Nothing of the job's link may stay open for the next job: a printer
    // port still held would otherwise take the next job's files, whatever
    // its site.
    session_.close();
    queue_.endOfJob(job.jobNumber, terminated);
    // A job that never reached its sign is not lost: its files stay and it is
    // recorded like any other failed job.
    if (!terminated && (folderHoldsFiles(folder) || fileMissing_)) recordFailure(job);
    report_.jobEnd();
    forgetJob();
}

void JobEnd::leave(const SendJob& record) {
    const SendJob job = record;
    session_.hangUpAtJobEnd(job);
    session_.close();
    session_.setJob(nullptr);
    report_.logLine(kJobLeftQueuedText);
    report_.jobEnd();
    session_.forgetFailures();
    forgetJob();
}

void JobEnd::forgetJob() {
    fileMissing_ = false;
    headerJob_ = -1;
    packetHeader_.clear();
}

void JobEnd::sendReceipt(const fs::path& folder) {
    const auto found = listFiles(folder, kReceiptFileName);
    if (found.empty()) return;
    const fs::path receipt = folder / found.front();
    if (!clock_.pause(kReceiptPauseMs)) return;
    JobFile file;
    if (!file.open(folder, found.front())) return;
    // Its bytes are not the current file's: they are counted apart.
    long sent = 0;
    sender_.send(file, sent);
    // A receipt that did not go out stays, and keeps the job for resubmission;
    // so does one renamed over it meanwhile.
    std::error_code ec;
    if (!session_.failed() && file.isStillAt(receipt)) fs::remove(receipt, ec);
}

void JobEnd::recordFailure(const SendJob& job) {
    if (failures_.record(job, loop_.clock().now())) {
        surface_.showFailure(formatResource(kJobFailedText, job.jobNumberText, job.siteName));
        return;
    }
    surface_.prompt().showError(formatResource(kJobNotRecordedText, job.jobNumberText, failures_.file().string()));
}

bool JobEnd::twentyFourHourClock() const {
    return ProfileFile(surface_.settingsFile())
               .getInt(settings::kSettings, settings::kTwentyFourHourClock, settings::kTwentyFourHourClockDefault) != 0;
}

}  // namespace vexil::txhub
