/*
 * Passes the shared sending steps on to the job's SignLink once it is known to exist. Without a
 * link a text send fails, but the preamble and the wait count as done.
 */
#include "txhub/engine/site_link.h"

#include "txhub/jobs/send_job.h"

namespace vexil::txhub {

bool SiteLink::isWireless() const { return job && job->wireless != 0; }

bool SiteLink::isModem() const { return job && job->modem != 0; }

const LinkTraits& SiteLink::traits() const {
    // Static, because the returned reference must outlive the call.
    static constexpr LinkTraits kNone{};
    return link ? link->traits() : kNone;
}

bool sendLinkText(SiteLink& link, std::string_view text) { return link.link && link.link->sendText(text); }

bool sendPreamble(SiteLink& link) { return !link.link || link.link->sendPreamble(); }

bool waitTransmitEmpty(SiteLink& link) { return !link.link || link.link->drain(); }

// With neither a pause nor a loop set it returns true at once, without waiting.
bool pauseLink(SiteLink& link, TickMs ms) {
    if (link.pause) return link.pause(ms);
    if (link.loop) return link.loop->delay(ms);
    return true;
}

}  // namespace vexil::txhub
