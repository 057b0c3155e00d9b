// The tester itself: Start and Stop, the pass scheduler with its 5-second
// pass timer, the serial and TCP passes, and the connection watch. It knows
// nothing of windows: what the operator set comes from a TesterHost, which
// also shows the caption, the status line and the messages.
//
// The status line tells of the passes: "Sending" while one goes out, then
// "Complete". An error that stops the tester replaces that line with what
// stopped it ("Broadcast # 3 Stopped: " and the message's text), so neither
// a "Sending" that will not end nor an older "Complete" stays under the
// message; a line still empty (no pass began) stays empty.
//
// Passes never overlap. The pass timer only marks a pass as due; a pass that
// comes due while one is running starts when that one has finished (at most
// one waits). Every pass runs from the event loop as a posted call, and its
// waits run the loop, so Stop, the timers and the window are served in the
// middle of a pass.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "linkprobe/core/pass_number.h"
#include "linkprobe/core/probe_connection.h"
#include "linkprobe/core/serial_pass.h"
#include "platform/event_loop.h"

namespace vexil::probe {

enum class Mode { Serial, Tcp };

/// The controls as the operator left them, read at the start of every pass.
struct Setup {
    Mode mode = Mode::Serial;
    std::vector<int> ports{0};  ///< checked serial ports, as port indexes in order (0 = COM1)
    std::string settingsText = "9600,N,8,1";
    std::string host;      ///< "IP Address:"
    std::string portText;  ///< "Port:", decimal
    bool broadcast = false;
};

struct Message {
    enum class Icon { Information, Error };
    std::string title;
    std::string text;
    Icon icon = Icon::Information;
};

/// A pass that went out in full.
struct PassReport {
    Mode mode = Mode::Serial;
    std::string number;  ///< the digits it carried
    std::size_t bytes = 0;
    TickMs elapsedMs = 0;
};

/// "Broadcast # 7 Complete (14790 bytes in 0.31 s)".
std::string completeText(const PassReport& report);

class TesterHost {
public:
    virtual ~TesterHost() = default;
    virtual Setup setup() = 0;
    /// The button's caption: "Start" or "Stop".
    virtual void setCaption(std::string_view caption) = 0;
    virtual void setStatus(std::string_view status) = 0;
    /// Must not wait for the operator: the tester goes on at once.
    virtual void showMessage(const Message& message) = 0;
    /// After the status line shows a complete pass.
    virtual void passSent(const PassReport&) {}
};

class Tester {
public:
    static constexpr TickMs kPassIntervalMs = 5000;
    static constexpr TickMs kConnectWatchMs = 5000;
    /// A TCP pass hands its messages to the link in sends of up to about
    /// this size (a whole pass is less): the socket takes them at once.
    static constexpr std::size_t kTcpBatchBytes = 64 * 1024;

    /// `loop` and `host` must outlive the tester.
    Tester(EventLoop& loop, TesterHost& host);
    ~Tester();
    Tester(const Tester&) = delete;
    Tester& operator=(const Tester&) = delete;

    /// The button: Start while stopped, Stop while running.
    void startOrStop();
    /// The caption becomes "Stop" and a pass is due at once.
    void start();
    /// Stops the pass timer, clears running, the caption becomes "Start";
    /// closes the TCP connection and the serial port (a running pass closes
    /// its port as soon as it sees the stop, before its next write).
    void stop();
    /// Closing the window: as Stop, and every link is closed.
    void close();

    bool running() const { return running_; }
    bool passActive() const { return passActive_; }
    const PassNumber& passNumber() const { return passNumber_; }
    void setPassNumber(PassNumber n) { passNumber_ = n; }
    bool serialPortOpen() const { return serial_.portOpen(); }
    ProbeConnection::State tcpState() { return tcp_.state(); }
    bool passTimerEnabled() const { return passTimer_ != 0; }

private:
    void passDue();
    void runPass();
    void serialPass(const Setup& setup, const std::function<bool()>& stopRequested);
    void tcpPass(const Setup& setup, const std::function<bool()>& stopRequested);
    bool connect(const Setup& setup, const std::function<bool()>& stopRequested);
    void connectionWatch();
    void passSent(Mode mode, std::size_t bytes, TickMs started);
    void enablePassTimer();
    void stopPassTimer();
    /// Running cleared, the pass timer stopped, the caption "Start".
    void halt();
    void setStatus(std::string status);
    /// Shows the message of an error that stopped the tester, after the
    /// status line has been told (see above).
    void stoppedBy(const Message& message);

    EventLoop& loop_;
    TesterHost& host_;
    SerialPass serial_;
    ProbeConnection tcp_;
    PassNumber passNumber_;
    bool running_ = false;
    bool passActive_ = false;
    bool passPosted_ = false;
    bool passWaiting_ = false;  ///< a pass came due while one was running
    bool connectFailed_ = false;
    std::uint64_t session_ = 0;  ///< counts Starts, so a pass sees a Stop and Start in its waits
    EventLoop::Id passTimer_ = 0;
    EventLoop::Id watchTimer_ = 0;
    TickMs watchDue_ = 0;
    std::string status_;  ///< what the status line shows
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace vexil::probe
