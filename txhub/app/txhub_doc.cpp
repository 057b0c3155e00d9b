#include "txhub/app/txhub_doc.h"

#include <algorithm>
#include <string>

#include "platform/profile.h"
#include "txhub/app/txhub_app.h"
#include "txhub/app/txhub_view.h"
#include "txhub/jobs/commands.h"
#include "txhub/jobs/job_folder.h"
#include "txhub/jobs/resources.h"
#include "txhub/jobs/send_window.h"
#include "txhub/jobs/simulator_handover.h"

namespace vexil::txhub {

namespace {

// Quotes a submission for a message, with control characters shown as blanks.
std::string inQuotes(std::string_view text) {
    std::string out = "\"";
    for (char c : text) out.push_back(static_cast<unsigned char>(c) < 0x20 ? ' ' : c);
    return out + "\"";
}

}  // namespace

CTxhubDoc::CTxhubDoc(CTxhubApp& app) : app_(app), journal_(app.home()) {}

bool CTxhubDoc::onQueueSubmission(const std::string& text) {
    const Submission s = parseSubmission(text);
    OperatorPrompt& prompt = app_.prompt();
    if (!s.quotedFieldsClosed) {
        prompt.showError(formatResource(kSubmissionNotUnderstood, inQuotes(text)));
        return refused();
    }
    const std::optional<int> job = parseJobNumber(s.jobNumber);
    if (!job) {
        prompt.showError(formatResource(kJobNumberNotANumber, inQuotes(s.jobNumber)));
        return refused();
    }
    // A job is in the queue once: a job already queued, or being sent, is
    // taken as it is. Its folder may be on its way out already.
    if (holdsJob(*job)) return true;
    const std::filesystem::path folder = jobFolderPath(app_.home(), *job);
    if (!isRealFolder(folder)) {
        prompt.showError(formatResource(kJobHasNoFolder, std::to_string(*job), folder.string()));
        return refused();
    }

    if (s.profile == kSimulatorProfile) {
        SimulatorHandOver* sim = app_.simulatorHandOver();
        if (!sim) {
            prompt.showError(formatResource(kSimulatorUnavailable, std::to_string(*job)));
            return refused();
        }
        // The hand-over reads and sends the whole job: it runs after the
        // reply to the submission, never inside it.
        app_.loop().post([sim, folder] { sim->sendToSimulator(folder); });
        if (!app_.flags().sending()) app_.postCommand(kCmdSendCommJob);
        return true;
    }

    const ProfileFile locbook(app_.home() / kSiteSettingsFile);
    const SiteSettings site = readSiteSettings(locbook, s.profile);
    auto records = buildSendJobs(s, *job, site, folder);
    if (records.empty()) {
        prompt.showError(formatResource(kJobHasNoFiles, std::to_string(*job), folder.string()));
        return refused();
    }
    append(std::move(records));
    app_.view().jobList().addRow(jobListRow(*job, s));
    if (!journal_.add(*job, text))
        prompt.showError(formatResource(kJournalNotWritten, journal_.file().string(), std::to_string(*job)));
    if (!app_.flags().sending()) app_.postCommand(kCmdSendCommJob);
    else if (TransmissionRun* run = app_.transmissionRun()) run->recordsQueued();
    return true;
}

bool CTxhubDoc::refused() {
    app_.nothingQueued();
    return false;
}

bool CTxhubDoc::holdsJob(int jobNumber) const {
    return std::any_of(queue_.begin(), queue_.end(), [jobNumber](const auto& r) { return r->jobNumber == jobNumber; });
}

void CTxhubDoc::append(std::vector<std::unique_ptr<SendJob>> records) {
    for (auto& r : records) queue_.push_back(std::move(r));
}

void CTxhubDoc::onConfirmRemove() {
    JobList& list = app_.view().jobList();
    const auto selected = list.selectedRows();
    if (selected.empty()) {
        app_.prompt().showError(resourceString(kStrNoJobToRemove));
        return;
    }
    const int textId = selected.front() == 0 ? kStrRemoveWithActive : kStrRemoveSelected;
    CTxhubApp& app = app_;
    app_.prompt().askYesNo(kRemoveJobsCaption, resourceString(textId), [&app](bool yes) {
        if (yes) app.sendCommand(kCmdRemoveSelected);
        else app.flags().exitCancelled();
    });
}

void CTxhubDoc::onRemoveSelected() {
    CTxhubView& view = app_.view();
    JobList& list = view.jobList();
    const auto selected = list.selectedRows();
    if (selected.empty()) {
        app_.prompt().showError(resourceString(kStrNoJobToRemove));
        return;
    }
    // An active job is the job of a current record (one a link sends); with
    // no current record no job is active (a job numbered 0 is not mistaken
    // for one).
    for (auto row = selected.rbegin(); row != selected.rend(); ++row) {
        const int job = JobList::jobNumberOf(list.row(*row));
        const bool active = view.isActiveJob(job);
        for (std::size_t i = queue_.size(); i-- > 0;) {
            if (queue_[i]->jobNumber != job) continue;
            if (active) {
                view.requestTerminate(job);
            } else {
                queue_.erase(queue_.begin() + static_cast<std::ptrdiff_t>(i));
            }
        }
        if (!active) {
            journal_.remove(job);
            removeJobFolder(job, false);
            list.deleteRow(*row);
        }
    }
    queue_.shrink_to_fit();
    AppFlags& flags = app_.flags();
    // Jobs still waiting for their send window keep their retry; only an
    // emptied queue has nothing left to retry.
    if (queue_.empty() && !flags.sending()) view.disarmRetry();
    flags.jobsRemovedByUser();
    // An exit waits for the end of a run; with none active, nothing else
    // would complete it, and the window would stay open after "Yes".
    if (flags.exitPending() && !flags.sending() && list.empty()) app_.postCommand(kCmdAppExit);
}

std::optional<int> CTxhubDoc::onViewJob() {
    JobList& list = app_.view().jobList();
    const auto selected = list.selectedRows();
    if (selected.empty()) {
        app_.prompt().showError(resourceString(kStrNoJobToView));
        return std::nullopt;
    }
    if (selected.size() > 1) {
        app_.prompt().showError(resourceString(kStrOneJobToView));
        return std::nullopt;
    }
    return JobList::jobNumberOf(list.row(selected.front()));
}

SendJob* CTxhubDoc::firstDueRecord(int hour, const std::function<bool(const SendJob&)>& accept) const {
    for (const auto& r : queue_) {
        if (r->bytesSent != 0 || r->taken) continue;  // its file is in progress, or was tried
        if (isDue(r->startHour, r->stopHour, hour) && (!accept || accept(*r))) return r.get();
    }
    return nullptr;
}

bool CTxhubDoc::jobBegun(int jobNumber) const {
    return std::any_of(queue_.begin(), queue_.end(),
                       [jobNumber](const auto& r) { return r->jobNumber == jobNumber && r->taken; });
}

SendJob* CTxhubDoc::recordAfter(const SendJob* record) const {
    for (std::size_t i = 0; i + 1 < queue_.size(); ++i)
        if (queue_[i].get() == record) return queue_[i + 1].get();
    return nullptr;
}

void CTxhubDoc::removeJobRecords(int jobNumber, bool terminated) {
    std::erase_if(queue_, [jobNumber](const auto& r) { return r->jobNumber == jobNumber; });
    journal_.remove(jobNumber);
    if (terminated) removeJobFolder(jobNumber, true);
    queue_.shrink_to_fit();
}

void CTxhubDoc::removeJobFolder(int jobNumber, bool everything) {
    const std::filesystem::path folder = jobFolderPath(app_.home(), jobNumber);
    if (!isRealFolder(folder)) return;
    if (everything) {
        deleteFiles(folder, "*");
    } else {
        // The job's own files; "run.seq" too, which would otherwise keep the
        // folder alive and go out again with a later job of the same number.
        deleteFiles(folder, "*.tbl");
        deleteFiles(folder, "run.seq");
        deleteFiles(folder, "*.ez*");
        deleteFiles(folder, "*.bp");
    }
    removeEmptyFolder(folder);
}

}  // namespace vexil::txhub
