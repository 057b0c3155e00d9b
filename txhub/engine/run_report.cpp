#include "txhub/engine/run_report.h"

#include <string>
#include <utility>

#include "txhub/jobs/active_job_panel.h"
#include "txhub/jobs/commands.h"
#include "txhub/jobs/resources.h"
#include "txhub/jobs/send_job.h"

namespace vexil::txhub {

RunReport::RunReport(JobQueue& queue, OperatorSurface& surface, RunClock& clock, bool wholeBlocks)
    : surface_(surface),
      loop_(clock.loop()),
      log_(queue.home(), clock.loop().clock(), surface.settingsFile(), surface.prompt(),
           [&surface](bool writing) { surface.setWritingLog(writing); }),
      wholeBlocks_(wholeBlocks) {}

void RunReport::status(std::string_view text) { surface_.panel().setText(kCtlStatus, text); }

void RunReport::logLine(std::string_view text) {
    if (wholeBlocks_) {
        block_ += text;
        return;
    }
    log_.append(text, surface_.logEnabled());
}

void RunReport::columnsOnce() {
    if (columnsWritten_) return;
    logLine(std::string(resourceString(kStrLogColumns)) + std::string(resourceString(kStrLogUnderline)));
    columnsWritten_ = true;
}

void RunReport::jobStart(const SendJob& record) {
    const int job = record.jobNumber;
    if (startedJob_ != job) {
        startedJob_ = job;
        jobStart_ = loop_.clock().now();
    }
    if (job != lastJobSent_)
        logLine("Site:\t" + TxLog::shownInLog(record.siteName) + "\r\nPhone:\t" + TxLog::shownInLog(record.address) +
                "\r\n");
    lastJobSent_ = job;
}

void RunReport::jobEnd() {
    if (!wholeBlocks_) {
        log_.logJobEnd(jobStart_, loop_.clock().now(), surface_.logEnabled());
        startedJob_ = -1;
        return;
    }
    // The block as one text; the next job's block has its own heading.
    block_ += TxLog::jobEndBlock(jobStart_, loop_.clock().now());
    flushBlock();
    if (surface_.logEnabled()) log_.prune();
    startedJob_ = -1;
}

void RunReport::flushBlock() {
    if (!wholeBlocks_ || block_.empty()) return;
    log_.append(std::exchange(block_, {}), surface_.logEnabled());
    columnsWritten_ = false;
    lastJobSent_ = -1;
}

}  // namespace vexil::txhub
