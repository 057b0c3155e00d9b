// Test peers on the master side of a pseudo-terminal: the far end of the
// serial line.
//
// A peer is driven by an event loop: attach() watches the master side on a
// loop and the peer answers from that loop's callbacks. Attached to the
// test's own VirtualLoop, a peer runs inside the library's waits and its
// delays are virtual time, so a slow answer takes no real time and lands at
// an exact virtual tick. Run by a PeerThread, the same peer lives on a
// thread of its own with a PollLoop in real time, as a separate device would.
//
//   PtyPeer    echoes, stays silent, or answers a request after a delay
//   FakeModem  a Hayes modem: command echo, "OK", and a dial result of
//              "CONNECT 9600", "BUSY", "NO CARRIER" or nothing; or silent
#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/event_loop.h"
#include "platform/poll_loop.h"
#include "tests/support/pty_pair.h"

namespace serial_test {

/// The line: a real pseudo-terminal pair; its send() waits while the line is
/// full and throws once it is gone (SendPolicy::Strict).
using vexil::test_support::PtyPair;

class LinePeer {
public:
    explicit LinePeer(const PtyPair& pty) : pty_(pty) {}
    virtual ~LinePeer() { detach(); }
    LinePeer(const LinePeer&) = delete;
    LinePeer& operator=(const LinePeer&) = delete;

    /// Starts watching the line on `loop` (from the loop's thread).
    void attach(vexil::EventLoop& loop);
    /// Stops watching and drops replies not yet sent (from the loop's thread).
    void detach();

    /// Every byte the peer has read from the line so far.
    std::string heard() const;

protected:
    /// Called on the loop's thread with each burst read from the line.
    virtual void onBytes(std::string_view bytes) = 0;
    /// Sends `bytes` after `delayMs` of the loop's time (at once for 0).
    void sendLater(std::string bytes, vexil::TickMs delayMs);
    mutable std::mutex mutex_;

private:
    void onReadable();

    const PtyPair& pty_;
    vexil::EventLoop* loop_ = nullptr;
    vexil::EventLoop::Id watch_ = 0;
    std::vector<vexil::EventLoop::Id> timers_;
    std::string heard_;
};

class PtyPeer final : public LinePeer {
public:
    enum class Mode {
        Echo,    ///< sends back every byte it reads
        Silent,  ///< reads and answers nothing
        Answer,  ///< sends `answer` each time it reads the trigger byte
    };

    PtyPeer(const PtyPair& pty, Mode mode) : LinePeer(pty), mode_(mode) {}
    /// What Answer mode sends, and the byte that asks for it.
    void setAnswer(std::string answer, char trigger);
    /// Delay before each echo or answer, in the loop's ms.
    void setDelay(vexil::TickMs ms) { delayMs_ = ms; }

private:
    void onBytes(std::string_view bytes) override;

    Mode mode_;
    std::string answer_;
    char trigger_ = '\r';
    vexil::TickMs delayMs_ = 0;
};

class FakeModem final : public LinePeer {
public:
    enum class DialResult { Connect, Busy, NoCarrier, Nothing };

    explicit FakeModem(const PtyPair& pty) : LinePeer(pty) {}
    /// A silent modem reads everything and sends nothing, not even the echo.
    void setSilent(bool silent) { silent_ = silent; }
    void setDialResult(DialResult r) { dial_ = r; }
    /// Delay of the command echo and of each reply, in the loop's ms.
    void setDelays(vexil::TickMs echoMs, vexil::TickMs replyMs) {
        echoMs_ = echoMs;
        replyMs_ = replyMs;
    }
    /// The commands received (without CR), in order.
    std::vector<std::string> commands() const;
    /// True between "CONNECT" and the "+++" escape.
    bool online() const { return online_; }

private:
    void onBytes(std::string_view bytes) override;
    void command(const std::string& text);

    bool silent_ = false;
    DialResult dial_ = DialResult::Connect;
    vexil::TickMs echoMs_ = 0;
    vexil::TickMs replyMs_ = 0;
    bool echo_ = true;
    std::atomic<bool> online_{false};
    std::string line_;
    std::string escape_;
    std::vector<std::string> commands_;
};

/// Runs a peer on a thread of its own, on a PollLoop in real time, from
/// construction to destruction.
class PeerThread {
public:
    explicit PeerThread(LinePeer& peer);
    ~PeerThread();
    PeerThread(const PeerThread&) = delete;
    PeerThread& operator=(const PeerThread&) = delete;

private:
    LinePeer& peer_;
    std::atomic<vexil::PollLoop*> loop_{nullptr};
    std::jthread thread_;
};

}  // namespace serial_test
