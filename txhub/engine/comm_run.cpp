// The run's cycles: picking, conversion, the panel, the file's open, dial,
// send, check and delete, and the progress tick.
#include "txhub/engine/comm_run.h"

#include <system_error>
#include <utility>

#include "txhub/engine/file_convert.h"
#include "txhub/engine/run_progress.h"
#include "txhub/jobs/active_job_panel.h"
#include "txhub/jobs/commands.h"
#include "txhub/jobs/job_file.h"
#include "txhub/jobs/job_folder.h"
#include "txhub/jobs/operator_prompt.h"
#include "txhub/jobs/resources.h"
#include "txhub/jobs/send_job.h"

namespace vexil::txhub {

namespace fs = std::filesystem;

CommRun::CommRun(JobQueue& queue, OperatorSurface& surface, RunClock& clock, CommRunSettings settings)
    : queue_(queue),
      surface_(surface),
      clock_(clock),
      loop_(clock.loop()),
      report_(queue, surface, clock, settings.wholeLogBlocks),
      session_(queue, surface, clock, report_, std::move(settings.printer)),
      sender_(session_, check_, queue, clock, report_),
      end_(session_, sender_, report_, queue, surface, clock, std::move(settings.errorBox)) {
    clock_.setProgressTick([this] { onProgressTick(); });
}

CommRun::CommRun(RunHost& host, CommRunSettings settings) : CommRun(host, host, host, std::move(settings)) {}

CommRun::~CommRun() {
    session_.close();
    clock_.setProgressTick({});
}

void CommRun::sendJobs() {
    running_ = true;
    report_.beginRun();
    while (!sender_.stopping()) {
        SendJob* record = queue_.nextDueRecord();
        if (!record) break;
        const bool begun = queue_.jobBegun(record->jobNumber);
        // A record is taken once: a file that sends no bytes (an empty file,
        // one that cannot be opened) is not picked again and again.
        record->taken = true;
        cycle(*record, begun);
        // The idle step of the cycle.
        clock_.stopProgressTicker();
        surface_.goIdle();
        sender_.release();
        if (loop_.quitting()) break;
    }
    // A quitting loop can leave the run between two files of a job.
    session_.close();
    session_.setJob(nullptr);
    report_.flushBlock();
    running_ = false;
    if (left_) loop_.post(std::exchange(left_, {}));
}

void CommRun::stopAfterBlock(std::function<void()> left) {
    sender_.stopAfterBlock();
    left_ = std::move(left);
    if (!running_ && left_) loop_.post(std::exchange(left_, {}));
    // A wait of the run looks at the stop when the loop wakes.
    loop_.wake();
}

void CommRun::cycle(SendJob& record, bool begun) {
    const int job = record.jobNumber;
    const fs::path folder = jobFolderPath(queue_.home(), job);
    session_.leaveOtherJob(job);
    report_.jobStart(record);
    // A job whose folder went before any of its files was tried has nothing
    // left to send, nor to resubmit: it goes without a failure record. Once
    // the job has begun, a missing file is a file that did not go.
    if (!begun && !isRealFolder(folder)) {
        surface_.prompt().showError(formatResource(kJobFolderGone, record.jobNumberText, folder.string()));
        end_.drop(record, folder);
        return;
    }
    // The configuration, rewritten for the time of sending.
    convertJobFiles(folder, record.fileName, loop_.clock().localTime(), hourOffsetOf(record.signTypeCode),
                    surface_.prompt());
    showFileOnPanel(record);

    // The link, when none is open.
    if (!session_.connected() && !session_.connect(record)) {
        if (sender_.stopping()) end_.leave(record);
        else end_.drop(record, folder);
        return;
    }
    // The log's columns, once a run.
    if (session_.connected()) report_.columnsOnce();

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
        surface_.panel().setText(kCtlFileSize, record.fileSizeText);
    }
    end_.captureHeader(file.stream(), job);
    if (!sender_.stopping()) session_.dialOncePerJob(record);
    if (!session_.dialFailed() && !sender_.stopping()) {
        if (!session_.connected()) return;
        sendAndCheck(record, file, path);
    }

    // The connection stays for the job's next file; else the job ends. A
    // file that could not connect ends only itself: the next tries again,
    // and each file of the job that did not go has its line in the log.
    const SendJob* next = queue_.recordAfter(record);
    const bool keep = next && next->jobNumber == job && !queue_.terminateRequested() && !session_.dialFailed() &&
                      (!session_.failed() || session_.failureEndsFileOnly()) && !loop_.quitting();
    if (sender_.stopping()) {
        end_.leave(record);
        return;
    }
    if (!keep) {
        end_.end(record, folder);
        return;
    }
    if (session_.failed()) session_.nextFileAfterFailure();
}

void CommRun::showFileOnPanel(SendJob& record) {
    queue_.setErrorCheck(record.errorCheck != 0);
    if (!session_.connected() || !session_.link().traits().elapsedSpansJob) elapsedSeconds_ = 0;
    ActiveJobPanel& panel = surface_.panel();
    panel.setText(kCtlJobNumber, record.jobNumberText);
    panel.setText(kCtlFileName, record.fileName);
    panel.setText(kCtlFileSize, record.fileSizeText);
    panel.setText(kCtlBytesSent, "0");
    panel.setText(kCtlElapsedTime, elapsedText(elapsedSeconds_));
    panel.setText(kCtlPercent, "0%");
    sender_.prepare();
    session_.setJob(&record);
}

void CommRun::fileCannotBeOpened(const SendJob& record, const fs::path& folder, const fs::path& path) {
    surface_.prompt().showError(formatResource(resourceString(kStrUnableToOpenFile), path.string()));
    session_.releaseLine();
    end_.fileMissing();
    if (!moreOfJobAfter(record)) {
        end_.drop(record, folder);
    } else {
        report_.jobEnd();
    }
}

void CommRun::sendAndCheck(SendJob& record, JobFile& file, const fs::path& path) {
    sender_.send(file, record.bytesSent);
    // The check, and the file goes when it went through.
    file.close();
    // A stopping program keeps the file as it is: the job is sent again.
    if (sender_.stopping()) return;
    if (!session_.failed() && record.modem != 0 && session_.link().carrierLost(kCarrierListenMs))
        session_.fail(std::string(kCarrierLostText));
    ActiveJobPanel& panel = surface_.panel();
    if (!queue_.terminateRequested() && !session_.failed()) {
        panel.setText(kCtlBytesSent, record.fileSizeText);
        panel.setText(kCtlPercent, "100%");
    }
    if (session_.failed()) {
        report_.logLine(record.fileName + "\t" + record.fileSizeText + "\t" + session_.failureText() + "\r\n");
        if (!queue_.terminateRequested()) surface_.fileFailed(record, session_.failureText());
        return;
    }
    const CheckOutcome outcome = check_.checkErrors(session_.site(), record, queue_.errorCheck());
    if (outcome.error && !queue_.terminateRequested()) surface_.fileFailed(record, outcome.text);
    if (!outcome.error && !queue_.terminateRequested()) {
        // Only the file that went out goes: one renamed over it during the
        // send stays, and keeps the job for resubmission.
        if (!file.isStillAt(path)) {
            report_.logLine(record.fileName + " " + std::string(kFileReplacedText) + "\r\n");
            return;
        }
        std::error_code ec;
        if (!fs::remove(path, ec) && fs::exists(path, ec))
            surface_.prompt().showError(std::string(kCannotDeleteText) + path.string());
    }
}

bool CommRun::moreOfJobAfter(const SendJob& record) const {
    for (const SendJob* r = queue_.recordAfter(record); r; r = queue_.recordAfter(*r))
        if (r->jobNumber == record.jobNumber) return true;
    return false;
}

void CommRun::onProgressTick() {
    const SendJob* current = queue_.currentRecord();
    if (!current) return;
    long queued = 0;
    if (sender_.sending() && session_.connected()) queued = session_.link().queuedOutput();
    const long shown = bytesShown(current->bytesSent, queued);
    ActiveJobPanel& panel = surface_.panel();
    panel.setText(kCtlBytesSent, std::to_string(shown));
    panel.setText(kCtlPercent, percentText(shown, current->fileSize));
    panel.setText(kCtlElapsedTime, elapsedText(++elapsedSeconds_));
}

}  // namespace vexil::txhub
