// The transmission run as the program holds it (application object, queue,
// view, CommRun) on a VirtualLoop, with real peers on pseudo-terminals and
// loopback sockets attached to the same loop: the peers answer inside the
// run's waits and every time-out and pause passes in virtual time. A short
// real grace lets bytes cross a pty or a socket before virtual time jumps.
#pragma once

#include <cstdlib>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <poll.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/profile.h"
#include "platform/virtual_loop.h"
#include "tests/peers/sign_peers.h"
#include "tests/txhub/txhub_fixtures.h"
#include "txhub/app/job_list.h"
#include "txhub/app/txhub_app.h"
#include "txhub/app/txhub_doc.h"
#include "txhub/app/txhub_view.h"
#include "txhub/engine/comm_run.h"
#include "txhub/jobs/commands.h"

namespace vexil::txhub::run_test {

/// What the operator sees; the busy-port question is answered by `onBusy`
/// (Abort when unset).
class OperatorRecord final : public OperatorPrompt {
public:
    std::vector<std::string> errors;
    std::vector<std::string> messages;
    std::vector<std::string> busyQuestions;
    std::function<BusyAnswer()> onBusy;

    void showError(std::string_view text) override { errors.emplace_back(text); }
    void showMessage(std::string_view text, MessageIcon) override { messages.emplace_back(text); }
    void askYesNo(std::string_view, std::string_view, std::function<void(bool)> answer) override { answer(true); }
    BusyAnswer askAbortRetryIgnore(std::string_view text) override {
        busyQuestions.emplace_back(text);
        return onBusy ? onBusy() : BusyAnswer::Abort;
    }
};

/// The far end of a line that only records: each burst with the loop's tick.
class LineRecorder {
public:
    struct Burst {
        TickMs tick;
        std::string bytes;
    };
    explicit LineRecorder(test_peers::Pty& pty) : pty_(pty) {}
    ~LineRecorder() { detach(); }
    void attach(EventLoop& loop) {
        loop_ = &loop;
        watch_ = loop.watchFd(pty_.master(), POLLIN, [this](short) { onReadable(); });
    }
    void detach() {
        if (loop_ && watch_) loop_->unwatchFd(watch_);
        watch_ = 0;
    }
    /// Runs after each burst with the bytes so far.
    std::function<void(const std::string& all)> onBytes;
    std::string all() const {
        std::string out;
        for (const Burst& b : bursts) out += b.bytes;
        return out;
    }
    /// The tick at which byte `offset` of all() arrived.
    TickMs tickOf(std::size_t offset) const {
        for (const Burst& b : bursts) {
            if (offset < b.bytes.size()) return b.tick;
            offset -= b.bytes.size();
        }
        return 0;
    }
    std::vector<Burst> bursts;

private:
    void onReadable() {
        char buffer[4096];
        const ssize_t n = ::read(pty_.master(), buffer, sizeof buffer);
        if (n <= 0) {
            detach();  // the line hung up
            return;
        }
        bursts.push_back({loop_->clock().ticks(), std::string(buffer, static_cast<std::size_t>(n))});
        if (onBytes) onBytes(all());
    }
    test_peers::Pty& pty_;
    EventLoop* loop_ = nullptr;
    EventLoop::Id watch_ = 0;
};

/// Local time is UTC here, so that hours and time codes are fixed.
inline std::time_t utc(int year, int month, int day, int hour, int minute) {
    return test_support::utcTime(year, month, day, hour, minute);
}

inline std::string ctrl(char c) { return std::string(1, c); }
/// A raw text-file packet for sign type Z address `address` with `text`.
inline std::string textPacket(const std::string& address, const std::string& text) {
    return "\x01Z" + address +
           "\x02"
           "AA" +
           text + "\x04";
}

class RunFixture : public ::testing::Test {
protected:
    static constexpr int kGraceMs = 20;

    RunFixture() : clock_(utc(2005, 12, 31, 14, 37)), loop_(clock_, kGraceMs) {
        ::setenv("TZ", "UTC", 1);
        ::tzset();
        app_ = std::make_unique<CTxhubApp>(loop_, home_.path(), settingsFile(), prompt_, frame_);
        CommRunSettings settings;
        settings.printer.netuseFile = config_ / "netuse.ini";
        settings.errorBox = [this] { ++errorBoxes_; };
        run_ = std::make_unique<CommRun>(app_->view(), std::move(settings));
        app_->setTransmissionRun(run_.get());
        app_->view().panel().setListener([this](int id, const std::string& text) {
            if (id == kCtlStatus) statuses_.push_back(text);
            if (id == kCtlStatus && onStatus_) onStatus_(text);
        });
    }
    ~RunFixture() override {
        run_.reset();
        app_.reset();
    }

    std::filesystem::path settingsFile() const { return config_ / "txhub.ini"; }
    std::filesystem::path folder(int job) const { return home_ / std::to_string(job); }
    void writeJobFile(int job, const std::string& name, const std::string& bytes) {
        test::writeFile(folder(job) / name, bytes);
    }
    void site(const std::string& text) { test::writeFile(home_ / "locbook.ini", text); }

    /// Queues a submission and lets the loop run the transmission it starts.
    void submit(const std::string& submission) {
        app_->queueSubmission(submission);
        loop_.dispatchPending();
    }
    /// Lets the peers read what is still crossing the lines.
    void settle() {
        for (int i = 0; i < 5; ++i) loop_.waitFor(50);
    }
    std::string log() const { return test::readFile(home_ / "123105.log"); }
    std::string resubmit() const { return test::readFile(home_ / "resubmit.ini"); }
    bool contains(const std::vector<std::string>& texts, const std::string& text) const {
        for (const auto& t : texts)
            if (t == text) return true;
        return false;
    }

    VirtualClock clock_;
    VirtualLoop loop_;
    test::TempDir home_;
    test::TempDir config_;
    test_peers::PortMap ports_;
    OperatorRecord prompt_;
    test::FakeFrame frame_;
    std::unique_ptr<CTxhubApp> app_;
    std::unique_ptr<CommRun> run_;
    int errorBoxes_ = 0;
    std::vector<std::string> statuses_;
    /// Called with each status text the panel shows, while the run goes on.
    std::function<void(const std::string&)> onStatus_;
};

}  // namespace vexil::txhub::run_test
