/*
 * Sends jobs over several links at once on one thread. Each link in use gets a Lane, which hosts
 * its own CommRun on a fiber and takes records from the shared queue; linkFree keeps two lanes off
 * one link key. sendSideBySide starts lanes, waits on the program's loop for what the parked ones
 * wait for, resumes those that are due and removes the finished, until none is left. With one
 * link, or without the event descriptor, a plain CommRun does the work instead.
 */
#include "txhub/engine/parallel_run.h"

#include <algorithm>
#include <utility>

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include "platform/profile.h"
#include "txhub/engine/fiber.h"
#include "txhub/engine/lane_loop.h"
#include "txhub/jobs/active_job_panel.h"
#include "txhub/jobs/commands.h"
#include "txhub/jobs/link_kind.h"
#include "txhub/jobs/resources.h"
#include "txhub/jobs/send_job.h"
#include "txhub/jobs/settings_keys.h"

namespace vexil::txhub {

namespace {

/// The longest the run waits without looking at the queue: a record whose
/// send window opened meanwhile starts on a free link within it.
constexpr TickMs kLookAgainMs = 60'000;

}  // namespace

/// One link of the run: the host of its CommRun, on a fiber of its own.
class ParallelRun::Lane final : public RunHost {
public:
    // The fiber's body uses run_, which is made last, so the fiber must not be resumed before the
    // constructor is done; start() does it. The error check begins as the host's and is the lane's
    // own from then on.
    Lane(ParallelRun& owner, std::string key)
        : owner_(owner),
          host_(owner.host_),
          key_(std::move(key)),
          fiber_([this] { run_->sendJobs(); }),
          loop_(host_.loop(), fiber_),
          errorCheck_(host_.errorCheck()) {
        panel_.setText(kCtlStatus, resourceString(kStrIdle));
        panel_.setListener([this](int, const std::string&) { owner_.shared_.activeRunsChanged(); });
        CommRunSettings settings = owner.settings_;
        settings.wholeLogBlocks = true;
        run_ = std::make_unique<CommRun>(*this, *this, *this, std::move(settings));
    }
    // The timer's callback holds this lane, so it is stopped first. run_ goes while the panel and
    // the other members declared after it still exist, because closing its link can call back into
    // takeBackLink.
    ~Lane() override {
        stopProgressTicker();
        run_.reset();
    }

    const std::string& key() const { return key_; }
    LaneLoop& laneLoop() { return loop_; }
    bool finished() const { return fiber_.finished(); }
    void start() { fiber_.resume(); }
    CommRun& run() { return *run_; }
    const ActiveJobPanel& shownPanel() const { return panel_; }
    // Only sets the flag that the run asks for through terminateRequested. The wake makes the main
    // wait return Woken, which waitForLanes passes on to parked lanes, so a long wait does not
    // delay the stop.
    void requestTerminate() {
        terminate_ = true;
        panel_.setText(kCtlStatus, resourceString(kStrTerminating));
        loop_.wake();
    }

    // JobQueue.
    const std::filesystem::path& home() const override { return host_.home(); }
    SendJob* nextDueRecord() override {
        terminate_ = false;
        // The first record any link may take now: this link goes on with it
        // when it is its own, and else makes room for the link it needs.
        SendJob* first =
            owner_.shared_.firstDueRecordWhere([this](const SendJob& r) { return owner_.linkFree(r, this); });
        // With lanes on links A and B and a limit of two, a first free record for C gives lane A
        // null here; once A has finished, startLanes can open a lane for C. Stopping gives null as
        // well.
        current_ = first && linkKey(*first) == key_ && !owner_.stopping_ ? first : nullptr;
        owner_.shared_.activeRunsChanged();
        return current_;
    }
    const SendJob* recordAfter(const SendJob& record) const override { return host_.recordAfter(record); }
    bool jobBegun(int jobNumber) const override { return host_.jobBegun(jobNumber); }
    void endOfJob(int jobNumber, bool terminated) override {
        // The record belongs to the queue, which drops it at the end of the job, so the pointer to
        // it is cleared first.
        if (current_ && current_->jobNumber == jobNumber) current_ = nullptr;
        host_.endOfJob(jobNumber, terminated);
        owner_.shared_.activeRunsChanged();
    }
    const SendJob* currentRecord() const override { return current_; }
    bool terminateRequested() const override { return terminate_; }
    bool errorCheck() const override { return errorCheck_; }
    void setErrorCheck(bool on) override { errorCheck_ = on; }

    // OperatorSurface.
    OperatorPrompt& prompt() override { return host_.prompt(); }
    const std::filesystem::path& settingsFile() const override { return host_.settingsFile(); }
    ActiveJobPanel& panel() override { return panel_; }
    void goIdle() override {
        panel_.setText(kCtlStatus, resourceString(kStrIdle));
        panel_.clearJob();
        current_ = nullptr;
        owner_.shared_.activeRunsChanged();
    }
    void lendLink(std::string_view name, std::function<void()> release) override {
        owner_.lend(*this, std::string(name), std::move(release));
    }
    void takeBackLink() override { owner_.takeBack(*this); }
    void showFailure(std::string_view text) override { host_.showFailure(text); }
    void jobDelivered() override { host_.jobDelivered(); }
    void fileFailed(const SendJob& record, std::string_view status) override { host_.fileFailed(record, status); }
    bool logEnabled() const override { return host_.logEnabled(); }
    void setWritingLog(bool on) override { host_.setWritingLog(on); }

    // RunClock.
    EventLoop& loop() override { return loop_; }
    bool pause(TickMs ms) override {
        // The progress ticker rests while the link pauses, and starts afresh after.
        stopProgressTicker();
        // The deadline is fixed once, so an early wake does not lengthen the pause: 500 ms begun
        // at tick 1000 and woken at 1200 waits again until 1500. A quit ends it early and returns
        // false.
        const TickMs deadline = loop_.clock().ticks() + ms;
        while (loop_.clock().ticks() < deadline && !loop_.quitting()) loop_.waitUntil(deadline);
        startProgressTicker();
        return !loop_.quitting();
    }
    void startProgressTicker() override {
        stopProgressTicker();
        ticker_ = host_.loop().startTimer(kProgressTickMs, [this] {
            if (current_ && tick_) tick_();
        });
    }
    void stopProgressTicker() override {
        if (ticker_ == 0) return;
        host_.loop().stopTimer(ticker_);
        ticker_ = 0;
    }
    void setProgressTick(std::function<void()> tick) override { tick_ = std::move(tick); }
    // LinkSession::connect hands this to the link it makes: blocking there would hold up the other
    // lanes too.
    bool sharesThread() const override { return true; }

private:
    ParallelRun& owner_;
    RunHost& host_;
    std::string key_;
    Fiber fiber_;
    LaneLoop loop_;
    std::unique_ptr<CommRun> run_;
    ActiveJobPanel panel_;
    SendJob* current_ = nullptr;
    bool terminate_ = false;
    bool errorCheck_ = false;
    EventLoop::Id ticker_ = 0;
    std::function<void()> tick_;
};

// settings_ takes a copy and single_ the moved original, so settings_ has to be declared ahead of
// single_ in the class.
ParallelRun::ParallelRun(RunHost& host, SharedQueue& shared, CommRunSettings settings, std::optional<int> links)
    : host_(host), shared_(shared), settings_(settings), links_(links), single_(host, std::move(settings)) {
    queuedFd_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
}

ParallelRun::~ParallelRun() {
    // Lanes go while the other members are alive, since a closing lane may still reach lent_ and
    // host_ through takeBack.
    lanes_.clear();
    if (queuedFd_ >= 0) ::close(queuedFd_);
}

int parallelLinksSetting(const std::filesystem::path& settingsFile) {
    const long n = ProfileFile(settingsFile)
                       .getInt(settings::kSettings, settings::kParallelLinks, settings::kParallelLinksDefault);
    return static_cast<int>(std::clamp<long>(n, 1, settings::kParallelLinksMax));
}

bool writeParallelLinksSetting(const std::filesystem::path& settingsFile, int links) {
    return ProfileFile(settingsFile).writeString(settings::kSettings, settings::kParallelLinks, std::to_string(links));
}

// A count given at construction wins over the file. Otherwise the file is read at each sendJobs,
// so a changed setting counts from the next run.
int ParallelRun::links() const {
    if (links_) return std::clamp(*links_, 1, settings::kParallelLinksMax);
    return parallelLinksSetting(host_.settingsFile());
}

void ParallelRun::sendJobs() {
    const int n = links();
    // One link is the run as it always was.
    if (n <= 1 || queuedFd_ < 0) {
        single_.sendJobs();
        return;
    }
    sendSideBySide(n);
}

void ParallelRun::sendSideBySide(int links) {
    sideBySide_ = true;
    shared_.setActiveRuns(this);
    EventLoop& loop = host_.loop();
    while (true) {
        // When stopping or quitting, no lane is added, but the loop goes on until the running ones
        // have finished.
        if (!stopping_ && !loop.quitting()) startLanes(links);
        endFinishedLanes();
        if (lanes_.empty()) break;
        waitForLanes();
        endFinishedLanes();
    }
    // No link is left: the panel goes idle and the marks go.
    shared_.activeRunsChanged();
    shared_.setActiveRuns(nullptr);
    sideBySide_ = false;
    // Posted only after the marks are cleared, and moved out of left_ so that it runs once.
    if (left_) loop.post(std::exchange(left_, {}));
}

// A lane that ran through at its start still counts towards the limit and holds its key until
// endFinishedLanes removes it.
void ParallelRun::startLanes(int links) {
    while (static_cast<int>(lanes_.size()) < links) {
        SendJob* first = shared_.firstDueRecordWhere([this](const SendJob& r) { return linkFree(r, nullptr); });
        if (!first) return;
        lanes_.push_back(std::make_unique<Lane>(*this, linkKey(*first)));
        // The link runs up to its first wait (or through, when it has nothing to wait for).
        lanes_.back()->start();
    }
}

// Merges the parked waits into one. The nearest deadline wins: at tick 1000, lanes due at 1500 and
// 90000 give 1500, and the later one alone gives 61000, the look-again limit. Slot 0 is the
// queue's descriptor; a lane with two descriptors then takes slots 1 and 2, the next lane starts
// at 3.
void ParallelRun::waitForLanes() {
    EventLoop& loop = host_.loop();
    const TickMs now = loop.clock().ticks();
    TickMs deadline = now + kLookAgainMs;
    std::vector<WaitFd> fds{WaitFd{queuedFd_, POLLIN, 0}};
    for (const auto& lane : lanes_) {
        const LaneLoop& l = lane->laneLoop();
        if (!l.parked()) continue;
        deadline = std::min(deadline, l.deadline());
        for (const WaitFd& f : l.fds()) fds.push_back(WaitFd{f.fd, f.events, 0});
    }
    const WaitStatus status = loop.waitUntil(deadline, fds);
    if (fds[0].revents != 0) {
        // Reading resets the counter; left unread, it would end the next wait at once.
        std::uint64_t count = 0;
        (void)!::read(queuedFd_, &count, sizeof count);
    }
    // Each parked link whose wait is over goes on, in the order the links began.
    std::size_t at = 1;
    // Lanes are collected first and resumed afterwards, because a resumed lane may park again with
    // other descriptors, and the slots counted by `at` would no longer match.
    std::vector<std::pair<Lane*, WaitStatus>> due;
    const TickMs after = loop.clock().ticks();
    for (const auto& lane : lanes_) {
        LaneLoop& l = lane->laneLoop();
        // This must skip the same lanes, in the same order, as the loop that filled fds.
        if (!l.parked()) continue;
        bool ready = false;
        for (WaitFd& f : l.fds()) {
            f.revents = fds[at++].revents;
            ready = ready || f.revents != 0;
        }
        // A ready descriptor counts before a passed deadline, and that before a wake. A lane with
        // none of these stays parked, as when only the queue's descriptor fired.
        if (ready) due.emplace_back(lane.get(), WaitStatus::Ready);
        else if (after >= l.deadline()) due.emplace_back(lane.get(), WaitStatus::Timeout);
        else if (status == WaitStatus::Woken) due.emplace_back(lane.get(), WaitStatus::Woken);
    }
    for (auto& [lane, st] : due) lane->laneLoop().resumeWith(st);
}

void ParallelRun::endFinishedLanes() {
    std::erase_if(lanes_, [](const auto& lane) { return lane->finished(); });
}

// `self` is left out so that a lane may go on with its own link; null leaves out none. A modem
// record is also refused while another lane has a modem record in hand, even on a different key.
bool ParallelRun::linkFree(const SendJob& record, const Lane* self) const {
    const std::string key = linkKey(record);
    for (const auto& lane : lanes_) {
        if (lane.get() == self) continue;
        if (lane->key() == key) return false;
        // One modem call at a time.
        if (record.modem != 0 && lane->currentRecord() && lane->currentRecord()->modem != 0) return false;
    }
    return true;
}

void ParallelRun::recordsQueued() {
    if (!sideBySide_ || queuedFd_ < 0) return;
    // The counter adds up, so several writes before the next read cause a single wake.
    const std::uint64_t one = 1;
    (void)!::write(queuedFd_, &one, sizeof one);
}

// stopping_ stays set, so neither startLanes nor nextDueRecord gives out another record. Side by
// side, `left` waits until the last lane is gone; the lanes themselves get empty callbacks, so it
// is not called once per lane.
void ParallelRun::stopAfterBlock(std::function<void()> left) {
    stopping_ = true;
    if (!sideBySide_) {
        single_.stopAfterBlock(std::move(left));
        return;
    }
    left_ = std::move(left);
    // A later run of one link stops at once too.
    single_.stopAfterBlock({});
    for (const auto& lane : lanes_) lane->run().stopAfterBlock({});
    host_.loop().wake();
}

std::vector<const SendJob*> ParallelRun::activeRecords() const {
    std::vector<const SendJob*> out;
    for (const auto& lane : lanes_)
        if (const SendJob* r = lane->currentRecord()) out.push_back(r);
    return out;
}

// The panel belongs to its lane, so the pointer must not be kept past the lane's end.
const ActiveJobPanel* ParallelRun::panelOf(int jobNumber) const {
    for (const auto& lane : lanes_)
        if (const SendJob* r = lane->currentRecord(); r && r->jobNumber == jobNumber) return &lane->shownPanel();
    return nullptr;
}

bool ParallelRun::terminate(int jobNumber) {
    for (const auto& lane : lanes_) {
        if (const SendJob* r = lane->currentRecord(); r && r->jobNumber == jobNumber) {
            lane->requestTerminate();
            return true;
        }
    }
    return false;
}

void ParallelRun::lend(const Lane& lane, std::string name, std::function<void()> release) {
    // A lane has at most one entry, so a new loan replaces its old one.
    std::erase_if(lent_, [&lane](const Lent& l) { return l.lane == &lane; });
    lent_.push_back(Lent{&lane, std::move(name), std::move(release)});
    showLent();
}

void ParallelRun::takeBack(const Lane& lane) {
    std::erase_if(lent_, [&lane](const Lent& l) { return l.lane == &lane; });
    showLent();
}

// The host sees a single loan for all lanes, renewed with joined names such as "A, B" whenever the
// list changes, and taken back only when the last entry goes.
void ParallelRun::showLent() {
    if (lent_.empty()) {
        if (lentShown_) host_.takeBackLink();
        lentShown_ = false;
        return;
    }
    std::string names;
    for (const Lent& l : lent_) names += (names.empty() ? "" : ", ") + l.name;
    lentShown_ = true;
    // The window closing for good releases every port lent.
    host_.lendLink(names, [this] {
        lentShown_ = false;
        // The list is emptied before the releases run, so a call back into takeBack cannot change
        // the vector being walked.
        std::vector<Lent> all = std::exchange(lent_, {});
        for (Lent& l : all)
            if (l.release) l.release();
    });
}

}  // namespace vexil::txhub
