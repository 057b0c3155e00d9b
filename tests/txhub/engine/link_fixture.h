// A job's link as the transmission run holds it, on real peers: the serial
// port opened on a pseudo-terminal through a private device map, or a TCP
// client on a loopback sign, all waits on one VirtualLoop (with a short real
// grace for the peers' bytes to cross the pty or the socket).
#pragma once

#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/virtual_loop.h"
#include "tests/peers/sign_peers.h"
#include "tests/support/calendar.h"
#include "tests/txhub/txhub_fixtures.h"
#include "txhub/engine/serial_link.h"
#include "txhub/engine/site_link.h"
#include "txhub/jobs/send_job.h"

namespace vexil::txhub::engine_test {

/// Status texts and log lines as the run would show and log them.
class RecordingObserver final : public LinkObserver {
public:
    void status(std::string_view text) override { statuses.emplace_back(text); }
    void logLine(std::string_view text) override { log += text; }
    std::vector<std::string> statuses;
    std::string log;
};

/// Local time is UTC in these tests, so that dates and hours are fixed.
inline void useUtc() {
    ::setenv("TZ", "UTC", 1);
    ::tzset();
}

/// Seconds since the epoch of a UTC date and time.
using test_support::utcTime;

class LinkFixture : public ::testing::Test {
protected:
    static constexpr int kGraceMs = 50;

    LinkFixture() : loop_(clock_, kGraceMs) {
        useUtc();
        job_.fileName = "message.ezt";
        job_.fileSizeText = "321";
        link_.job = &job_;
        link_.loop = &loop_;
        link_.observer = &observer_;
    }

    ~LinkFixture() override {
        if (serial_) serial_->close();
    }

    /// Opens COM1 on `device` the way the run does (9600 baud, 8 data bits,
    /// no parity, 2 stop bits) and puts it into the link.
    void openSerial(const std::string& device) {
        ports_.map("COM1", device);
        job_.portCode = 1;
        job_.baudRate = 9600;
        job_.parity = 'N';
        job_.dataBits = 8;
        serial_ = std::make_unique<SerialLink>(loop_, prompt_);
        ASSERT_TRUE(serial_->open(job_)) << "cannot open the pty as COM1";
        link_.link = serial_.get();
    }

    VirtualClock clock_;
    VirtualLoop loop_;
    test_peers::PortMap ports_;
    SendJob job_;
    RecordingObserver observer_;
    test::RecordingPrompt prompt_;
    std::unique_ptr<SerialLink> serial_;
    SiteLink link_;
};

}  // namespace vexil::txhub::engine_test
