// The run's cycles: picking, the job's log lines, conversion, the panel, the
// file's open, dial, send, check and delete, and the progress tick.
#include "txhub/engine/comm_run.h"

#include "platform/profile.h"
#include "txhub/app/active_job_panel.h"
#include "txhub/app/commands.h"
#include "txhub/app/job_file.h"
#include "txhub/app/job_folder.h"
#include "txhub/app/operator_prompt.h"
#include "txhub/app/resources.h"
#include "txhub/app/send_job.h"
#include "txhub/app/settings_keys.h"
#include "txhub/engine/file_convert.h"
#include "txhub/engine/modem_dial.h"
#include "txhub/engine/run_progress.h"

#include <fstream>
#include <system_error>

namespace vexil::txhub {

namespace fs = std::filesystem;

CommRun::CommRun(RunHost& host, CommRunSettings settings)
    : host_(host),
      loop_(host.loop()),
      log_(host.home(), host.loop().clock(), host.settingsFile(), host.prompt(),
           [&host](bool writing) { host.setWritingLog(writing); }),
      printer_(std::move(settings.printer)),
      failures_(host.home(), std::move(settings.errorBox)) {
    link_.loop = &loop_;
    link_.observer = this;
    link_.pause = [this](TickMs ms) { return host_.pause(ms); };
    host_.setProgressTick([this] { onProgressTick(); });
}

CommRun::~CommRun() {
    closeLink();
    host_.setProgressTick({});
}

void CommRun::sendJobs(RunHost&) {
    // The host is the one this run was made with.
    columnsWritten_ = false;
    while (SendJob* record = host_.nextDueRecord()) {
        // A record is taken once: a file that sends no bytes (an empty file,
        // one that cannot be opened) is not picked again and again.
        record->taken = true;
        cycle(*record);
        // The idle step of the cycle.
        host_.stopProgressTicker();
        host_.goIdle();
        buffer_.clear();
        buffer_.shrink_to_fit();
        if (loop_.quitting()) break;
    }
    // A quitting loop can leave the run between two files of a job.
    closeLink();
    link_.job = nullptr;
}

void CommRun::cycle(SendJob& record) {
    const int job = record.jobNumber;
    const fs::path folder = jobFolderPath(host_.home(), job);
    leaveOtherJobsLink(job);
    logJobStart(record);
    // The configuration, rewritten for the time of sending.
    convertJobFiles(folder, record.fileName, loop_.clock().localTime(), hourOffsetOf(record.signTypeCode),
                    host_.prompt());
    showFileOnPanel(record);

    // The link, when none is open.
    if (!connected() && !connect(record)) {
        dropJob(record, folder);
        return;
    }
    // The log's columns, once a run.
    if (connected() && !columnsWritten_) {
        log(std::string(resourceString(kStrLogColumns)) + std::string(resourceString(kStrLogUnderline)));
        columnsWritten_ = true;
    }

    // The file as it is now: what was checked when it was queued may have
    // been replaced since.
    const fs::path path = folder / record.fileName;
    JobFile file;
    if (!file.open(folder, record.fileName)) {
        fileCannotBeOpened(record, folder, path);
        return;
    }
    if (file.size() != record.fileSize) {
        // The log and the panel give the size of what goes out.
        record.fileSize = file.size();
        record.fileSizeText = std::to_string(record.fileSize);
        host_.panel().setText(kCtlFileSize, record.fileSizeText);
    }
    captureHeader(file.stream(), job);
    dialOncePerJob(record);
    if (!dialFailed_) {
        if (!connected()) return;
        sendAndCheck(record, file, path);
    }

    // The connection stays for the job's next file; else the job ends.
    const SendJob* next = host_.recordAfter(record);
    const bool keep = next && next->jobNumber == job && !host_.terminateRequested() && !dialFailed_ && !linkFailed_ &&
                      !loop_.quitting();
    if (!keep) endJob(record, folder);
}

void CommRun::leaveOtherJobsLink(int job) {
    // A link stays open between the files of one job only. When the record
    // due now is another job's (the open job's send window closed between
    // its files), that link is not this job's site. Checked before anything
    // here can let the loop run, while the open job's record is still there.
    if (connected() && link_.job && link_.job->jobNumber != job) {
        if (dialed_) signLink_->hangUp();
        closeLink();
    }
}

void CommRun::logJobStart(const SendJob& record) {
    const int job = record.jobNumber;
    if (startedJob_ != job) {
        startedJob_ = job;
        jobStart_ = loop_.clock().now();
    }
    if (job != lastJobSent_)
        log("Site:\t" + TxLog::shownInLog(record.siteName) + "\r\nPhone:\t" + TxLog::shownInLog(record.address) +
            "\r\n");
    lastJobSent_ = job;
}

void CommRun::showFileOnPanel(SendJob& record) {
    host_.setErrorCheck(record.errorCheck != 0);
    if (!connected() || !signLink_->traits().elapsedSpansJob) elapsedSeconds_ = 0;
    ActiveJobPanel& panel = host_.panel();
    panel.setText(kCtlJobNumber, record.jobNumberText);
    panel.setText(kCtlFileName, record.fileName);
    panel.setText(kCtlFileSize, record.fileSizeText);
    panel.setText(kCtlBytesSent, "0");
    panel.setText(kCtlElapsedTime, elapsedText(elapsedSeconds_));
    panel.setText(kCtlPercent, "0%");
    buffer_.assign(kTransferBufferSize, '\0');
    link_.job = &record;
}

void CommRun::fileCannotBeOpened(const SendJob& record, const fs::path& folder, const fs::path& path) {
    host_.prompt().showError(formatResource(resourceString(kStrUnableToOpenFile), path.string()));
    releaseLine();
    // The job did not go through whole, even when its folder empties.
    fileMissing_ = true;
    if (!moreOfJobAfter(record)) {
        dropJob(record, folder);
    } else {
        logJobEnd();
    }
}

void CommRun::dialOncePerJob(const SendJob& record) {
    if (record.modem == 0 || !connected() || dialed_) return;
    // The elapsed time runs while the modem dials.
    host_.startProgressTicker();
    status(formatResource(resourceString(kStrDialing), record.address));
    if (dialModem(link_).connected) {
        dialed_ = true;
    } else {
        releaseLine();
        dialFailed_ = true;
    }
}

void CommRun::sendAndCheck(SendJob& record, JobFile& file, const fs::path& path) {
    sendFile(file.stream(), record.bytesSent);
    // The check, and the file goes when it went through.
    file.close();
    sendingFile_ = false;
    if (!linkFailed_ && record.modem != 0 && signLink_->carrierLost(kCarrierListenMs))
        linkFailed(std::string(kCarrierLostText));
    ActiveJobPanel& panel = host_.panel();
    if (!host_.terminateRequested() && !linkFailed_) {
        panel.setText(kCtlBytesSent, record.fileSizeText);
        panel.setText(kCtlPercent, "100%");
    }
    if (linkFailed_) {
        log(record.fileName + "\t" + record.fileSizeText + "\t" + failureText_ + "\r\n");
        return;
    }
    const CheckOutcome outcome = check_.checkErrors(link_, record, host_.errorCheck());
    if (!outcome.error && !host_.terminateRequested()) {
        // Only the file that went out goes: one renamed over it during the
        // send stays, and keeps the job for resubmission.
        if (!file.isStillAt(path)) {
            log(record.fileName + " " + std::string(kFileReplacedText) + "\r\n");
            return;
        }
        std::error_code ec;
        if (!fs::remove(path, ec) && fs::exists(path, ec))
            host_.prompt().showError(std::string(kCannotDeleteText) + path.string());
    }
}

void CommRun::captureHeader(std::istream& file, int jobNumber) {
    if (headerJob_ == jobNumber) return;
    std::string head(kHeaderReadLimit, '\0');
    file.read(head.data(), static_cast<std::streamsize>(head.size()));
    head.resize(static_cast<std::size_t>(std::max<std::streamsize>(file.gcount(), 0)));
    file.clear();
    file.seekg(0);
    packetHeader_ = capturePacketHeader(head);
    headerJob_ = jobNumber;
}

bool CommRun::moreOfJobAfter(const SendJob& record) const {
    for (const SendJob* r = host_.recordAfter(record); r; r = host_.recordAfter(*r))
        if (r->jobNumber == record.jobNumber) return true;
    return false;
}

void CommRun::onProgressTick() {
    const SendJob* current = host_.currentRecord();
    if (!current) return;
    long queued = 0;
    if (sendingFile_ && connected()) queued = signLink_->queuedOutput();
    const long shown = bytesShown(current->bytesSent, queued);
    ActiveJobPanel& panel = host_.panel();
    panel.setText(kCtlBytesSent, std::to_string(shown));
    panel.setText(kCtlPercent, percentText(shown, current->fileSize));
    panel.setText(kCtlElapsedTime, elapsedText(++elapsedSeconds_));
}

void CommRun::status(std::string_view text) { host_.panel().setText(kCtlStatus, text); }

void CommRun::logLine(std::string_view text) { log(text); }

void CommRun::log(std::string_view text) { log_.append(text, host_.logEnabled()); }

void CommRun::logJobEnd() {
    log_.logJobEnd(jobStart_, loop_.clock().now(), host_.logEnabled());
    startedJob_ = -1;
}

bool CommRun::twentyFourHourClock() const {
    return ProfileFile(host_.settingsFile())
               .getInt(settings::kSettings, settings::kTwentyFourHourClock, settings::kTwentyFourHourClockDefault) != 0;
}

}  // namespace vexil::txhub
