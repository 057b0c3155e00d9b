// The link of a job: opening it, closing it, and the job that is given up
// because its link cannot be opened.
#include "txhub/engine/comm_run.h"

#include "txhub/app/job_folder.h"
#include "txhub/app/send_job.h"

namespace vexil::txhub {

namespace fs = std::filesystem;

namespace {

bool folderHoldsFiles(const fs::path& folder) {
    std::error_code ec;
    if (!isRealFolder(folder)) return false;
    return fs::directory_iterator(folder, ec) != fs::directory_iterator();
}

}  // namespace

bool CommRun::connected() const { return signLink_ && signLink_->isOpen(); }

bool CommRun::connect(const SendJob& record) {
    closeLink();
    signLink_ = makeSignLink(linkKindOf(record), LinkContext{loop_, host_.prompt(), printer_});
    signLink_->setStopCheck([this] { return host_.terminateRequested(); });
    link_.link = signLink_.get();
    if (!signLink_->open(record)) return false;
    dialed_ = false;
    deviceGone_ = false;
    // The main window borrows a port of this machine while it is open.
    if (const std::string name = signLink_->portName(record); !name.empty()) {
        lent_ = true;
        host_.lendLink(name, [this] { onLinkReleased(); });
    }
    return true;
}

void CommRun::releaseLine() {
    if (!signLink_) return;
    signLink_->releaseLine();
    dialed_ = false;
    takeBackIfClosed();
}

void CommRun::closeLink() {
    if (!signLink_) return;
    signLink_->close();
    dialed_ = false;
    takeBackIfClosed();
}

void CommRun::takeBackIfClosed() {
    if (!lent_ || connected()) return;
    lent_ = false;
    host_.takeBackLink();
}

void CommRun::onLinkReleased() {
    // The window has dropped its side already. The job in progress sees a
    // closed link at its next step, ends, and keeps its files for
    // resubmission.
    lent_ = false;
    if (signLink_) signLink_->close();
}

void CommRun::dropJob(const SendJob& record, const fs::path& folder) {
    // The records go, and with them `record`: keep what the rest needs.
    const SendJob job = record;
    const bool terminated = host_.terminateRequested();
    link_.job = nullptr;
    // Nothing of the job's link may stay open for the next job: a printer
    // port still held would otherwise take the next job's files, whatever
    // its site.
    closeLink();
    host_.endOfJob(job.jobNumber, terminated);
    // A job that never reached its sign is not lost: its files stay and it is
    // recorded like any other failed job.
    if (!terminated && (folderHoldsFiles(folder) || fileMissing_)) recordFailure(job);
    logJobEnd();
    fileMissing_ = false;
    // A later job with this number captures its own header.
    headerJob_ = -1;
    packetHeader_.clear();
}

}  // namespace vexil::txhub
