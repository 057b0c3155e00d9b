// The open link of a job as the sign checks and the modem dialer see it:
// the job's SignLink with the record being sent, the loop, the observer and
// the run's pause, and the small sending steps that they share.
//
// Ownership: the run's link session (link_session.h) fills a SiteLink and
// keeps what it points at (the link, the job record, the loop and the
// observer) alive for as long as the run hands it to the functions of
// sign_check.h and modem_dial.h. Those functions never open, close or free
// anything of the link; they only send and read on it. A SiteLink is a plain
// aggregate.
//
// The pager (wireless) flag rides on any kind of link and changes how
// packets are framed, not where they go.
#pragma once

#include <functional>
#include <string_view>

#include "platform/event_loop.h"
#include "txhub/engine/sign_link.h"

namespace vexil::txhub {

struct SendJob;

/// What the engine tells the world while a job is sent. The run's report
/// (run_report.h) implements it: status texts go to the active-job panel
/// (control 1008) and, in the mode without a window, to standard output; log
/// lines go to today's transmission log (TxLog::append with the run's "Log
/// Enabled").
class LinkObserver {
public:
    virtual ~LinkObserver() = default;
    /// A new status text (the string resources 3000-3006, formatted).
    virtual void status(std::string_view text) = 0;
    /// A text for today's log, exact bytes (it carries its own CR LF).
    virtual void logLine(std::string_view text) = 0;
};

struct SiteLink {
    SignLink* link = nullptr;      ///< the job's open link; null when there is none
    const SendJob* job = nullptr;  ///< the record being sent (file name, size text, the site's settings)
    EventLoop* loop = nullptr;     ///< the loop every wait runs on
    LinkObserver* observer = nullptr;

    /// The run's pause of `ms` (the loop runs meanwhile). False when the loop
    /// is quitting. When empty, the pause is loop->delay(ms).
    std::function<bool(TickMs ms)> pause;

    bool isWireless() const;
    bool isModem() const;
    /// The link's traits; those of no link when there is none.
    const LinkTraits& traits() const;
};

/// Sends `text` (up to its first NUL) on the link and lets it leave
/// (SignLink::sendText). False when the send failed or there is no link.
bool sendLinkText(SiteLink& link, std::string_view text);

/// The 20-byte preamble of zero bytes, on links whose traits want one.
bool sendPreamble(SiteLink& link);

/// Lets the loop run until what was sent has left the link. False when the
/// wait gave up (the loop is quitting, or the device went away).
bool waitTransmitEmpty(SiteLink& link);

/// The run's pause through link.pause (or the loop's delay). False when the
/// loop is quitting.
bool pauseLink(SiteLink& link, TickMs ms);

}  // namespace vexil::txhub
