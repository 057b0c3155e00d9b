/*
 * Reads bursts from the master side whenever the loop reports it readable, records them, and
 * passes them to onBytes, whose overrides answer through sendLater. Delayed answers wait on timers
 * of the same loop, and detach() cancels these together with the watch. The modem also gathers
 * bytes into command lines and switches between command and data mode. PeerThread runs the same
 * path on a thread of its own, which is why the recorded bytes and commands are kept under a lock.
 */
#include "line_peer.h"

#include <chrono>

#include <poll.h>
#include <unistd.h>

namespace serial_test {

void LinePeer::attach(vexil::EventLoop& loop) {
    detach();
    loop_ = &loop;
    watch_ = loop.watchFd(pty_.master(), POLLIN, [this](short) { onReadable(); });
}

void LinePeer::detach() {
    // Makes a second call harmless: the destructor detaches again after a PeerThread has already
    // done so.
    if (!loop_) return;
    loop_->unwatchFd(watch_);
    for (auto id : timers_) loop_->stopTimer(id);
    timers_.clear();
    loop_ = nullptr;
}

std::string LinePeer::heard() const {
    std::lock_guard lock(mutex_);
    return heard_;
}

void LinePeer::onReadable() {
    char buf[4096];
    const ssize_t n = ::read(pty_.master(), buf, sizeof buf);
    if (n <= 0) return;
    const std::string_view bytes(buf, static_cast<std::size_t>(n));
    {
        std::lock_guard lock(mutex_);
        heard_.append(bytes);
    }
    // Called with the lock released, because FakeModem takes the same non-recursive mutex further
    // down and would deadlock.
    onBytes(bytes);
}

void LinePeer::sendLater(std::string bytes, vexil::TickMs delayMs) {
    if (delayMs == 0 || !loop_) {
        pty_.send(bytes);
        return;
    }
    // A one-shot timer: it stops itself when it fires.
    auto id = std::make_shared<vexil::EventLoop::Id>(0);
    *id = loop_->startTimer(delayMs, [this, id, bytes = std::move(bytes)] {
        loop_->stopTimer(*id);
        std::erase(timers_, *id);
        pty_.send(bytes);
    });
    timers_.push_back(*id);
}

void PtyPeer::setAnswer(std::string answer, char trigger) {
    answer_ = std::move(answer);
    trigger_ = trigger;
}

void PtyPeer::onBytes(std::string_view bytes) {
    switch (mode_) {
    case Mode::Echo: sendLater(std::string(bytes), delayMs_); break;
    case Mode::Silent: break;
    case Mode::Answer:
        for (char c : bytes)
            if (c == trigger_) sendLater(answer_, delayMs_);
        break;
    }
}

std::vector<std::string> FakeModem::commands() const {
    std::lock_guard lock(mutex_);
    return commands_;
}

void FakeModem::onBytes(std::string_view bytes) {
    for (char c : bytes) {
        if (online_) {
            // Data to the far end; "+++" returns to command mode.
            escape_ = (c == '+') ? escape_ + c : std::string();
            // The plus signs must come in a row but may be spread over bursts: "++x" clears the
            // count.
            if (escape_ == "+++") {
                escape_.clear();
                online_ = false;
                if (!silent_) sendLater("\r\nOK\r\n", replyMs_);
            }
            continue;
        }
        if (silent_) {
            if (c == '\r') {
                std::lock_guard lock(mutex_);
                commands_.push_back(line_);
                line_.clear();
            } else {
                line_ += c;
            }
            continue;
        }
        // Echoed before the line is acted on, so ATE0 is itself still echoed, its CR included.
        if (echo_) sendLater(std::string(1, c), echoMs_);
        if (c == '\r') {
            command(line_);
            line_.clear();
        } else if (c != '\n') {
            line_ += c;
        }
    }
}

void FakeModem::command(const std::string& text) {
    {
        std::lock_guard lock(mutex_);
        commands_.push_back(text);
    }
    // A bare CR is recorded as an empty command but gets no reply.
    if (text.empty()) return;
    if (text == "ATE0" || text == "ATE1") echo_ = text == "ATE1";
    if (text.starts_with("ATD")) {
        switch (dial_) {
        case DialResult::Connect:
            // Set before the delayed CONNECT goes out, so bytes read in between already count as
            // data.
            online_ = true;
            sendLater("\r\nCONNECT 9600\r\n", replyMs_);
            break;
        case DialResult::Busy: sendLater("\r\nBUSY\r\n", replyMs_); break;
        case DialResult::NoCarrier: sendLater("\r\nNO CARRIER\r\n", replyMs_); break;
        case DialResult::Nothing: break;
        }
        return;
    }
    sendLater(text.starts_with("AT") ? "\r\nOK\r\n" : "\r\nERROR\r\n", replyMs_);
}

PeerThread::PeerThread(LinePeer& peer) : peer_(peer) {
    std::atomic<bool> ready{false};
    thread_ = std::jthread([this, &ready] {
        vexil::PollLoop loop;
        peer_.attach(loop);
        loop_ = &loop;
        ready = true;
        ready.notify_all();
        loop.run();
        peer_.detach();
        loop_ = nullptr;
    });
    // Waits until the peer is attached and loop_ is set, so the destructor finds a loop to stop.
    ready.wait(false);
}

PeerThread::~PeerThread() {
    // Posted so that quit() runs on the loop's own thread.
    if (vexil::PollLoop* loop = loop_.load()) loop->post([loop] { loop->quit(); });
    thread_.join();
}

}  // namespace serial_test
