/*
 * Repeats test passes between start and stop. passDue() posts a pass to the loop, runPass() sends
 * it over the serial ports or the TCP connection, and a sent pass starts the timer that asks for
 * the next one. A pass runs the loop while it waits, so Stop, a new Start and timer ticks can
 * arrive in the middle of it; running_, session_, passActive_ and passWaiting_ keep these apart.
 * An end through an error calls halt() before its message is shown.
 */
#include "linkprobe/core/tester.h"

#include <array>
#include <cstdio>
#include <optional>

#include <poll.h>

#include "linkprobe/core/test_message.h"
#include "linkprobe/core/texts.h"
#include "platform/number_text.h"

namespace vexil::probe {

namespace {

// The bounds refuse port 0 as well as numbers that do not fit a port.
std::optional<std::uint16_t> portNumber(std::string_view text) { return parseInteger<std::uint16_t>(text, 1, 65535); }

std::string trimmed(std::string_view s) {
    const auto first = s.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    const auto last = s.find_last_not_of(" \t");
    return std::string(s.substr(first, last - first + 1));
}

}  // namespace

std::string completeText(const PassReport& report) {
    char seconds[32];
    // Milliseconds become seconds with two decimals: 1500 gives "1.50".
    std::snprintf(seconds, sizeof seconds, "%.2f", static_cast<double>(report.elapsedMs) / 1000.0);
    return std::string(text::kPassDone) + report.number + text::kComplete + " (" + std::to_string(report.bytes) +
           " bytes in " + seconds + " s)";
}

Tester::Tester(EventLoop& loop, TesterHost& host) : loop_(loop), host_(host), serial_(loop), tcp_(loop) {}

// A posted pass may still be in the loop's queue. Its closure holds a copy of alive_, sees false
// and returns before it touches the tester.
Tester::~Tester() {
    *alive_ = false;
    stopPassTimer();
    if (watchTimer_) loop_.stopTimer(watchTimer_);
}

void Tester::startOrStop() {
    if (running_) stop();
    else start();
}

void Tester::start() {
    if (running_) return;
    running_ = true;
    // Each start gets its own number, by which a pass from before a quick Stop and Start knows
    // that it is out of date.
    ++session_;
    host_.setCaption(text::kStop);
    passDue();
}

void Tester::halt() {
    stopPassTimer();
    running_ = false;
    host_.setCaption(text::kStart);
}

void Tester::setStatus(std::string status) {
    status_ = std::move(status);
    host_.setStatus(status_);
}

void Tester::stoppedBy(const Message& message) {
    // The status is rewritten only if one has been shown, so a start that fails before its first
    // pass leaves it empty.
    if (!status_.empty()) setStatus(text::kPassDone + passNumber_.text() + text::kStopped + message.text);
    host_.showMessage(message);
}

void Tester::stop() {
    // running_ has to be false before the connection closes, so that a pass which wakes up takes
    // the closed link for a stop and not for a failure.
    halt();
    // A connection that is only being made or is up is closed; a send under
    // way ends first (the link closes when it returns).
    tcp_.close();
    // The running pass owns its open port and closes it when it sees the stop.
    if (!passActive_) serial_.closePort();
    // Ends the sleep of a connect() that is waiting, which otherwise would notice the stop only at
    // its next event or deadline.
    loop_.wake();
}

void Tester::close() {
    stop();
    passWaiting_ = false;
    tcp_.close();
}

void Tester::passDue() {
    if (passActive_) {
        // Several ticks during a long pass leave one waiting pass, not a queue of them.
        passWaiting_ = true;
        return;
    }
    if (passPosted_) return;
    passPosted_ = true;
    // The pass runs from the loop, not inside the button or timer handler that asked for it.
    loop_.post([this, alive = alive_] {
        if (!*alive) return;
        passPosted_ = false;
        runPass();
    });
}

void Tester::runPass() {
    // A stop between the post and this call drops the pass.
    if (!running_ || passActive_) return;
    passActive_ = true;
    const std::uint64_t session = session_;
    // Stop and Start during a pass leave running_ true again, but session_ has gone from, say, 1
    // to 2, so the old pass still ends.
    const auto stopRequested = [this, session] { return !running_ || session_ != session; };
    const Setup setup = host_.setup();
    if (setup.mode == Mode::Serial) serialPass(setup, stopRequested);
    else tcpPass(setup, stopRequested);
    // Cleared before passDue() below, which would otherwise only mark the pass as waiting again.
    passActive_ = false;
    if (!running_) serial_.closePort();
    if (passWaiting_) {
        passWaiting_ = false;
        if (running_) passDue();
    }
}

void Tester::passSent(Mode mode, std::size_t bytes, TickMs started) {
    PassReport report;
    report.mode = mode;
    report.number = passNumber_.text();
    report.bytes = bytes;
    report.elapsedMs = loop_.clock().ticks() - started;
    setStatus(completeText(report));
    // The report and the status take the number first, so the first pass shows no digits and the
    // next shows 1. A stopped or failed pass does not get here and its number is used again.
    passNumber_.advance();
    host_.passSent(report);
}

void Tester::serialPass(const Setup& setup, const std::function<bool()>& stopRequested) {
    if (setup.ports.empty()) {
        halt();
        stoppedBy({text::kWindowTitle, text::kNoComPort, Message::Icon::Information});
        return;
    }
    setStatus(text::kSending + passNumber_.text());
    const TickMs started = loop_.clock().ticks();
    const PassOutcome outcome =
        serial_.run(setup.ports, setup.settingsText, setup.broadcast, passNumber_.text(), stopRequested);
    switch (outcome.result) {
    case PassOutcome::Result::Sent:
        passSent(Mode::Serial, outcome.bytes, started);
        // host_.passSent() has run in between and may have stopped the tester, so running_ is
        // asked again.
        if (running_) enablePassTimer();
        break;
    case PassOutcome::Result::Failed: {
        stopPassTimer();
        // If a newer session has begun, the failure belongs to the old one: it shows no message
        // and does not halt the new session.
        const bool wasRunning = running_ && !stopRequested();
        if (wasRunning) halt();
        if (wasRunning) stoppedBy({text::kWindowTitle, outcome.error, Message::Icon::Information});
        break;
    }
    case PassOutcome::Result::Stopped: break;
    }
}

bool Tester::connect(const Setup& setup, const std::function<bool()>& stopRequested) {
    const std::string host = trimmed(setup.host);
    const auto port = portNumber(trimmed(setup.portText));
    if (host.empty() || !port) {
        halt();
        stoppedBy({text::kWindowTitle, host.empty() ? text::kNoIpAddress : text::kBadPort, Message::Icon::Information});
        return false;
    }
    connectFailed_ = false;
    tcp_.connect(host, *port);
    // The watch of an earlier connect may still be pending, as a successful connect does not
    // cancel it; it must not judge this connection.
    if (watchTimer_) loop_.stopTimer(watchTimer_);
    watchDue_ = loop_.clock().ticks() + kConnectWatchMs;
    watchTimer_ = loop_.startTimer(kConnectWatchMs, [this] { connectionWatch(); });
    // The watch decides about a connection that is refused or does not come;
    // the wait also ends on Stop. The deadline only bounds each sleep.
    while (!connectFailed_ && !stopRequested() && !loop_.quitting()) {
        const ProbeConnection::State st = tcp_.state();
        if (st == ProbeConnection::State::Connected || st == ProbeConnection::State::Closed) break;
        // Counted from the later of the watch's due time and now, so the deadline lies ahead even
        // when the watch is overdue and the loop does not spin.
        const TickMs deadline = std::max(watchDue_, loop_.clock().ticks()) + kConnectWatchMs;
        if (st == ProbeConnection::State::Connecting) {
            // A socket becomes writable when its handshake ends, well or badly, so this wakes the
            // wait for another look at state().
            std::array<WaitFd, 1> fd{WaitFd{tcp_.descriptor(), POLLOUT, 0}};
            loop_.waitUntil(deadline, fd);
        } else {
            // In the Error state there is no socket event to wait for; the wait lasts until
            // connectionWatch() reports the error or Stop wakes it.
            loop_.waitUntil(deadline);
        }
    }
    // The loop above also ends on Stop, on a failed watch and on quitting, so the result is
    // checked afresh.
    return tcp_.state() == ProbeConnection::State::Connected && !stopRequested();
}

void Tester::tcpPass(const Setup& setup, const std::function<bool()>& stopRequested) {
    // One look at the connection (a connect ends with its own): a peer that
    // closed since the last pass is seen here and connected anew.
    if (const ProbeConnection::State st = tcp_.state(); st == ProbeConnection::State::Closed) {
        if (!connect(setup, stopRequested)) return;
    } else if (st != ProbeConnection::State::Connected) {
        return;
    }

    setStatus(text::kSending + passNumber_.text());
    const TickMs started = loop_.clock().ticks();
    std::size_t bytes = 0;
    const int first = setup.broadcast ? 0 : kFirstAddress;
    const int last = setup.broadcast ? 0 : kLastAddress;
    // The messages go out in batches of some kilobytes: one send and one
    // look at the loop's events for each, rather than for each address. The
    // stream carries the same bytes.
    std::string batch;
    batch.reserve(kTcpBatchBytes + 256);
    for (int address = first; address <= last; ++address) {
        batch += testMessageBytes(setup.broadcast ? std::nullopt : std::optional<int>(address), passNumber_.text());
        // The last address sends whatever has gathered, however little. For broadcast first and
        // last are both 0, so the single message goes at once.
        if (batch.size() < kTcpBatchBytes && address < last) continue;
        if (!tcp_.send(batch)) {
            // Stop closes the link under the send, which then fails; that is no error to show.
            if (stopRequested() || loop_.quitting()) return;
            tcp_.close();
            halt();
            // The text can be asked for after close(), which keeps the peer's name and the last
            // failure.
            stoppedBy({text::kWindowTitle, text::kSendFailed + tcp_.failureText(), Message::Icon::Information});
            return;
        }
        bytes += batch.size();
        batch.clear();
        loop_.dispatchPending();
        if (stopRequested() || loop_.quitting()) return;
    }
    passSent(Mode::Tcp, bytes, started);
    if (running_) enablePassTimer();
}

void Tester::connectionWatch() {
    loop_.stopTimer(std::exchange(watchTimer_, 0));
    // Read before close() below, which resets the state, because the choice of message depends on
    // it.
    const ProbeConnection::State st = tcp_.state();
    // The timer also fires after a connect that succeeded or was stopped; then there is nothing to
    // report.
    if (st != ProbeConnection::State::Error && st != ProbeConnection::State::Connecting) return;
    // The tester stops before the message shows, so no pass starts under it.
    connectFailed_ = true;
    halt();
    tcp_.close();
    loop_.wake();
    if (st == ProbeConnection::State::Error)
        stoppedBy({text::kSocketErrorTitle, text::kSocketError, Message::Icon::Error});
    else stoppedBy({text::kTimeoutTitle, text::kTimeout, Message::Icon::Error});
}

void Tester::enablePassTimer() {
    // The timer keeps its id until stopPassTimer(), so later passes leave the running timer and
    // its rhythm alone.
    if (!passTimer_)
        passTimer_ = loop_.startTimer(kPassIntervalMs, [this] {
            if (running_) passDue();
        });
}

void Tester::stopPassTimer() {
    // The id goes back to 0, meaning no timer, so a repeated stop does nothing and the next sent
    // pass can start a new one.
    if (passTimer_) loop_.stopTimer(std::exchange(passTimer_, 0));
}

}  // namespace vexil::probe
