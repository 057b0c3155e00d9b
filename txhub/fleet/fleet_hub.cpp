/*
 * Turns job messages from the broker into jobs of the local queue and reports what becomes of
 * them. takeJob() stages the files, records the id, moves the folder into place and queues the
 * job; recover() settles at start what a stop in between left half done. A timer then runs
 * watchJobs(), which compares the recorded ids with the job list, the job folders and the error
 * log to find jobs that have ended. ids_ is the lasting record; listed_, delivered_, failures_ and
 * endedBeforeStart_ hold what this run has seen and decide between "sent" and "failed".
 */
#include "txhub/fleet/fleet_hub.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>

#include <fcntl.h>
#include <unistd.h>

#include "platform/regular_file.h"
#include "txhub/app/error_log.h"
#include "txhub/app/headless_frame.h"
#include "txhub/app/job_list.h"
#include "txhub/app/txhub_app.h"
#include "txhub/app/txhub_view.h"
#include "txhub/fleet/job_watch.h"
#include "txhub/jobs/job_folder.h"
#include "txhub/jobs/journal_lines.h"
#include "txhub/jobs/submission.h"

namespace vexil::txhub::fleet {

namespace fs = std::filesystem;

namespace {

constexpr int kMaxJobNumber = 999999;

void note(LinePriority priority, const std::string& text) { stderrLine(priority, "txhub: fleet: " + text); }

// Syncing a file does not cover its entry in the folder, so the folder is synced too; otherwise a
// new name could be lost in a power cut.
bool syncFolder(const fs::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

// The files of a job written into `folder` (made now) and synced; false on
// the first that fails.
bool writeJobFiles(const fs::path& folder, const std::vector<JobFile>& files) {
    std::error_code ec;
    // create_directories also returns false when the folder exists already, so only an error code
    // counts as failure.
    if (!fs::create_directories(folder, ec) && ec) return false;
    for (const JobFile& f : files) {
        const fs::path path = folder / f.name;
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0) return false;
        bool ok = writeAll(fd, f.bytes) && ::fsync(fd) == 0;
        // close() stands first so that it runs even after a failed write, and its own error counts
        // as well.
        ok = ::close(fd) == 0 && ok;
        if (!ok) return false;
    }
    return syncFolder(folder);
}

void removeFolder(const fs::path& folder) {
    std::error_code ec;
    fs::remove_all(folder, ec);
}

// Job folder `folder` of a job that was not queued after all: its files go
// (it was made for the job alone), and the folder.
void removeJobFolder(const fs::path& folder) {
    if (!isRealFolder(folder)) return;
    deleteFiles(folder, "*");
    removeEmptyFolder(folder);
}

bool failedJob(CTxhubApp& app, int job, std::string* line) {
    ErrorLog log(app);
    log.reload();
    for (const std::string& l : log.lines())
        if (jobNumberOfErrorLine(l) == job) {
            *line = l;
            return true;
        }
    return false;
}

}  // namespace

std::unique_ptr<FleetHub> FleetHub::start(CTxhubApp& app, JobWatch& watch, BrokerSetup setup, const std::string& name,
                                          HubWiring wiring, std::string* error) {
    if (const auto problem = hubNameProblem(name)) {
        if (error) *error = *problem;
        return nullptr;
    }
    // The id must stay the same from run to run: with cleanSession false the broker keeps the
    // subscription and the waiting jobs under it while the hub is away. The will has to be in the
    // setup before create(), which hands it to the library.
    setup.clientId = "txhub-hub-" + name;
    setup.cleanSession = false;
    setup.will = BrokerMessage{stateTopic(name), stateText(false, {}), true};
    std::unique_ptr<FleetHub> hub(new FleetHub(app, watch, name, std::move(wiring)));
    hub->client_ = BrokerClient::create(app.loop(), std::move(setup), error);
    if (!hub->client_) return nullptr;
    FleetHub* self = hub.get();
    BrokerClient& client = *hub->client_;
    client.onMessage([self](const std::string& topic, const std::string& payload, bool) {
        if (topic == jobsTopic(self->name_)) self->takeJob(payload);
    });
    client.onConnected([self] {
        note(LinePriority::Notice,
             "connected to the broker " + self->client_->status().broker + " as hub " + self->name_);
        self->publishState(true);
    });
    client.onDisconnected([self](const std::string& why) {
        note(LinePriority::Warning,
             "the broker " + self->client_->status().broker + " is away (" + why + "); the local queue goes on");
    });
    client.subscribe(jobsTopic(name));
    // Runs before client.start(), so no new job can arrive while the staging folder is being
    // cleared. The events it publishes wait in the client's outbox until the link is up.
    hub->recover();
    watch.delivered = [self] {
        // The job that went through has lost its folder and still has its row.
        const JobList& list = self->app_.view().jobList();
        for (const JobIds::Entry& e : self->ids_.entries())
            if (e.state == JobIds::State::Queued && list.findJob(e.job) &&
                !isRealFolder(jobFolderPath(self->app_.home(), e.job)))
                self->delivered_.insert(e.job);
    };
    // Only jobs the hub has recorded as queued are followed; the texts are kept until watchJobs()
    // reports the end of the job.
    watch.failedFile = [self](std::string_view job, std::string_view fileName, std::string_view status) {
        if (const auto number = parseJobNumber(job); number && self->ids_.queuedJob(*number))
            self->failures_[*number].push_back(std::string(fileName) + ": " + logTextOnOneLine(status));
    };
    hub->timer_ = app.loop().startTimer(kHubWatchMs, [self] {
        self->watchJobs();
        self->publishState(false);
    });
    client.start();
    return hub;
}

FleetHub::FleetHub(CTxhubApp& app, JobWatch& watch, std::string name, HubWiring wiring)
    : app_(app), watch_(watch), name_(std::move(name)), wiring_(std::move(wiring)), ids_(app.home()) {}

// The timer and the two hooks point at this object, so they go first. A proper goodbye keeps the
// broker from sending the will, so the offline state is published here, with up to 2 s to get
// through. client_ is null when start() failed to create it.
FleetHub::~FleetHub() {
    if (timer_) app_.loop().stopTimer(timer_);
    watch_.delivered = nullptr;
    watch_.failedFile = nullptr;
    if (client_) client_->finish(BrokerMessage{stateTopic(name_), stateText(false, {}), true}, 2000);
}

std::time_t FleetHub::now() const { return app_.loop().clock().now(); }

fs::path FleetHub::incomingFolder(int job) const { return app_.home() / "fleet" / "incoming" / std::to_string(job); }

// A number is taken if its folder, its row in the list or an unfinished id exists. symlink_status
// does not follow links, so a dangling link in the folder's place counts too. Ids that are sent or
// failed give their number free again.
bool FleetHub::jobInUse(int job) const {
    std::error_code ec;
    const fs::path folder = jobFolderPath(app_.home(), job);
    if (fs::exists(fs::symlink_status(folder, ec)) || app_.view().jobList().findJob(job)) return true;
    return std::any_of(ids_.entries().begin(), ids_.entries().end(), [job](const JobIds::Entry& e) {
        return e.job == job && (e.state == JobIds::State::Taking || e.state == JobIds::State::Queued);
    });
}

// Picks the lowest free number: with 1 and 2 in use it gives 3. 0 means that none is left.
int FleetHub::freeJobNumber() const {
    for (int job = 1; job <= kMaxJobNumber; ++job)
        if (!jobInUse(job)) return job;
    return 0;
}

void FleetHub::publishEvent(const std::string& id, int job, JobEvent event, const std::string& text) {
    note(event == JobEvent::Refused || event == JobEvent::Failed ? LinePriority::Warning : LinePriority::Info,
         "job " + std::to_string(job) + " (id " + id + ") " + std::string(eventName(event)) +
             (text.empty() ? "" : ": " + text));
    client_->publish(eventsTopic(name_), eventText({id, job, event, text}), false);
}

void FleetHub::refuse(const std::string& id, int job, const std::string& why) {
    publishEvent(id, job, JobEvent::Refused, why);
}

void FleetHub::takeJob(const std::string& payload) {
    std::string problem, id;
    auto message = readJobMessage(payload, &problem, &id);
    if (!message) {
        if (validJobId(id)) refuse(id, 0, problem);
        else note(LinePriority::Warning, "a message without a usable id was dropped: " + problem);
        return;
    }
    // A known id is answered "queued" whatever has become of the job since, because that is what
    // the sender waits for. A refused job is not kept in ids_, so its id can be tried again.
    if (const JobIds::Entry* known = ids_.find(message->id)) {
        // A copy of a job taken before: the sender has not seen its "queued".
        publishEvent(known->id, known->job, JobEvent::Queued,
                     "Job " + std::to_string(known->job) + " was queued before; this copy is dropped");
        return;
    }
    std::string text = message->submission;
    const Submission s = parseSubmission(text);
    std::optional<int> job;
    if (s.jobNumber == "0") {
        job = freeJobNumber();
        if (*job == 0) return refuse(message->id, 0, "this hub has no free job number");
        text = std::to_string(*job) + text.substr(s.jobNumber.size());
    } else {
        job = parseJobNumber(s.jobNumber);
    }
    std::string why;
    if (!job) {
        // The submission's own checks refuse it, with their words.
        if (wiring_.queue(text, &why)) why = "it was taken without files";
        return refuse(message->id, 0, why);
    }
    if (s.jobNumber != "0" && jobInUse(*job))
        return refuse(message->id, *job,
                      "job " + std::to_string(*job) +
                          " is on this hub already; send the job with number 0 to let the hub pick one");

    const fs::path incoming = incomingFolder(*job);
    const fs::path folder = jobFolderPath(app_.home(), *job);
    // Leftovers of an earlier attempt have to go, since writeJobFiles() creates its files with
    // O_EXCL and fails on a name already there.
    removeFolder(incoming);
    if (!writeJobFiles(incoming, message->files)) {
        removeFolder(incoming);
        return refuse(message->id, *job, "its files could not be written in " + incoming.string());
    }
    // Recorded before the rename: if the program stops after it, recover() finds the id and can
    // tell whose folder this is. The other way round, the job folder would be left with nothing to
    // claim it.
    if (!ids_.taking(message->id, *job, text, now())) {
        removeFolder(incoming);
        return refuse(message->id, *job, "its id could not be kept in " + ids_.file().string());
    }
    // The rename shows the job folder with its files complete or not at all, and RENAME_NOREPLACE
    // makes it fail if something took the name since the check above. The error text is taken
    // before the clean-up can change errno.
    if (::renameat2(AT_FDCWD, incoming.c_str(), AT_FDCWD, folder.c_str(), RENAME_NOREPLACE) != 0) {
        const std::string error = std::strerror(errno);
        ids_.drop(message->id);
        removeFolder(incoming);
        return refuse(message->id, *job, "its job folder " + folder.string() + " could not be made: " + error);
    }
    syncFolder(app_.home());
    if (!wiring_.queue(text, &why)) {
        removeJobFolder(folder);
        ids_.drop(message->id);
        return refuse(message->id, *job, why);
    }
    // A job seen in the list and later gone may have been removed by hand; one that never was in
    // it went straight to the simulator. watchJobs() needs to know which.
    if (app_.view().jobList().findJob(*job)) listed_.insert(*job);
    if (!ids_.setState(message->id, JobIds::State::Queued, now()))
        note(LinePriority::Error, "job " + std::to_string(*job) + " is queued, but its id could not be kept in " +
                                      ids_.file().string() + ": a copy sent again would be queued again");
    publishEvent(message->id, *job, JobEvent::Queued, "Job " + std::to_string(*job) + " queued");
    publishState(true);
}

void FleetHub::recover() {
    const JobList& list = app_.view().jobList();
    // A copy, because the loop changes and drops entries of ids_.
    const std::vector<JobIds::Entry> entries = ids_.entries();
    for (const JobIds::Entry& e : entries) {
        if (e.state != JobIds::State::Taking) continue;
        const fs::path folder = jobFolderPath(app_.home(), e.job);
        std::error_code ec;
        // While its own folder is there its files never reached the job
        // folder: a job of that number is another's.
        const bool staged = fs::exists(fs::symlink_status(incomingFolder(e.job), ec));
        const bool renamed = !staged && isRealFolder(folder);
        std::string why;
        // The order matters: a job already in the list is not queued a second time, and
        // wiring_.queue() is called only when the files had reached the job folder. With the
        // staging folder still there, neither test is made.
        if (!staged && (list.findJob(e.job) || (renamed && wiring_.queue(e.submission, &why)))) {
            // The journal queued it again, or its files were in place: it is taken.
            ids_.setState(e.id, JobIds::State::Queued, now());
            publishEvent(e.id, e.job, JobEvent::Queued, "Job " + std::to_string(e.job) + " queued");
            continue;
        }
        if (renamed) removeJobFolder(folder);
        // Without the id the sender's next copy is taken as a new job. An answer goes out only if
        // the queue refused the files; when they never got into place, the sender simply has no
        // reply yet.
        ids_.drop(e.id);
        if (renamed) refuse(e.id, e.job, why);
    }
    // What the taking of a job left behind that no id names any more.
    removeFolder(app_.home() / "fleet" / "incoming");
    // The queued jobs the journal queued again are watched from now on; a
    // queued job gone from the list ended before this start.
    for (const JobIds::Entry& e : ids_.entries()) {
        if (e.state != JobIds::State::Queued) continue;
        if (list.findJob(e.job)) listed_.insert(e.job);
        else endedBeforeStart_.insert(e.id);
    }
}

void FleetHub::watchJobs() {
    const JobList& list = app_.view().jobList();
    // Collected first and handled after the loop, since setState() changes the entries being
    // walked.
    std::vector<JobIds::Entry> ended;
    for (const JobIds::Entry& e : ids_.entries()) {
        if (e.state != JobIds::State::Queued) continue;
        if (list.findJob(e.job)) listed_.insert(e.job);
        else ended.push_back(e);
    }
    for (const JobIds::Entry& e : ended) {
        std::string line;
        // Missing from the list is not enough to call a job ended. It needs a line in the error
        // log or a job folder that is gone; with neither, it is looked at again at the next tick.
        // An error line outweighs delivered_, so such a job is reported as failed.
        const bool failed = failedJob(app_, e.job, &line);
        const bool folderGone = !isRealFolder(jobFolderPath(app_.home(), e.job));
        // A job handed to the simulator, or on its way out: not ended yet.
        if (!failed && !folderGone) continue;
        const auto texts = failures_.find(e.job);
        std::string text;
        JobEvent event = JobEvent::Sent;
        if (failed) {
            event = JobEvent::Failed;
            if (texts != failures_.end())
                for (const std::string& t : texts->second) text += (text.empty() ? "" : "; ") + t;
            if (text.empty()) text = logTextOnOneLine(line);
        } else if (delivered_.count(e.job) || endedBeforeStart_.count(e.id) || !listed_.count(e.job)) {
            // Through whole (in this run or before this start), or handed to
            // the simulator (never in the list).
            text = "Job " + std::to_string(e.job) + " sent";
        } else {
            event = JobEvent::Failed;
            text = "Job " + std::to_string(e.job) + " was removed from the queue before it was sent";
        }
        ids_.setState(e.id, event == JobEvent::Sent ? JobIds::State::Sent : JobIds::State::Failed, now());
        publishEvent(e.id, e.job, event, text);
        // The number can go to another job from now on, so no mark of this one may stay behind and
        // colour that job's result.
        delivered_.erase(e.job);
        listed_.erase(e.job);
        endedBeforeStart_.erase(e.id);
        if (texts != failures_.end()) failures_.erase(texts);
    }
}

void FleetHub::publishState(bool force) {
    // Nothing is lost by leaving here: the connected handler forces a fresh state, while
    // publishing now would fill the outbox with old ones.
    if (!client_->connected()) return;
    const TickMs ticks = app_.loop().clock().ticks();
    // Without force, a state goes out at most once in kHubStateMs and only if its text has
    // changed. An unchanged text leaves lastStateAt_ alone, so the next change can go at the
    // following tick. It is published retained, so a later subscriber gets it at once.
    if (!force && ticks - lastStateAt_ < kHubStateMs) return;
    std::string state = stateText(true, wiring_.consoleState());
    if (!force && state == lastState_) return;
    lastState_ = std::move(state);
    lastStateAt_ = ticks;
    client_->publish(stateTopic(name_), lastState_, true);
}

}  // namespace vexil::txhub::fleet
