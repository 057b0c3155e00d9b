/*
 * Builds the texts that describe one queued job. The site's settings come from the first record,
 * while every record adds to the file list and the byte total. That total and the first record's
 * line settings give the time estimate, or a text naming the setting that prevents one.
 */
#include "txhub/app/job_view.h"

#include <cstdio>

#include "txhub/jobs/link_kind.h"
#include "txhub/jobs/resources.h"
#include "txhub/jobs/submission.h"

namespace vexil::txhub {

std::optional<long long> estimatedSeconds(long long bytes, long baud, bool wireless, int packetSize, int packetDelay) {
    if (baud <= 0 || bytes < 0) return std::nullopt;
    // Multiplying before dividing keeps the loss below one second.
    const long long line = bytes * 10 / baud;
    if (!wireless) return line + 2;
    if (packetSize <= 0) return std::nullopt;
    // The + 1 covers a partly filled last packet and is added to exact multiples too: 1000 bytes
    // at 9600 baud in packets of 250 with delay 2 give 1 + 5 * 2 + 3 = 14.
    return line + (bytes / packetSize + 1) * packetDelay + 3;
}

std::string clockText(long long seconds) {
    char text[48];
    // Hours are not wrapped at a day: 90061 seconds read "25:01:01".
    std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", seconds / 3600, seconds / 60 % 60, seconds % 60);
    return text;
}

std::string hourText(std::string_view hour) {
    // The remainder keeps its sign, so "-1" stays negative and is returned as it was given, while
    // "26" wraps to "2 AM".
    const int h = atoiField(hour) % 24;
    if (h < 0) return std::string(hour);
    if (h == 0) return "12 AM";
    if (h < 12) return std::to_string(h) + " AM";
    if (h == 12) return "12 PM";
    return std::to_string(h - 12) + " PM";
}

JobViewFields jobViewFields(const std::vector<const SendJob*>& records) {
    JobViewFields f;
    // The first record is read below, so an empty list has to leave here with blank fields.
    if (records.empty()) return f;
    const SendJob& first = *records.front();
    f.title = "Job # " + first.jobNumberText;
    f.siteName = first.siteName;
    f.phoneNumber = first.address;
    f.comPort = portCodeName(first.portCode);
    f.baudRate = std::to_string(first.baudRate);
    f.dataBits = std::to_string(first.dataBits);
    if (first.parity == 'E' || first.parity == 'e') f.parity = kParityEven;
    else if (first.parity == 'N' || first.parity == 'n') f.parity = kParityNone;
    if (linkKindOf(first) == LinkKind::Tcp) {
        f.ipAddress = first.ipAddress;
        f.ipPort = std::to_string(first.ipPort);
    } else {
        f.ipAddress = f.ipPort = "N/A";
    }
    if (first.startHour != first.stopHour) f.willSendAt = "Will Send At: " + hourText(first.startHour);
    for (const SendJob* r : records) {
        f.files.push_back({r->fileName, r->fileSize});
        f.totalBytes += r->fileSize;
    }
    const auto seconds =
        estimatedSeconds(f.totalBytes, first.baudRate, first.wireless != 0, first.packetSize, first.packetDelay);
    // Baud rate is tested first, as in estimatedSeconds, so it is the one named when both settings
    // are unusable.
    f.estimate = seconds               ? clockText(*seconds)
                 : first.baudRate <= 0 ? "unknown (baud rate " + std::to_string(first.baudRate) + ")"
                                       : "unknown (packet size " + std::to_string(first.packetSize) + ")";
    return f;
}

}  // namespace vexil::txhub
