// The job-view window's model: what it shows of one queued job, taken from
// the job's records in the queue (the first record for the site's settings).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "txhub/jobs/send_job.h"

namespace vexil::txhub {

struct JobViewFields {
    std::string title;  ///< "Job # " + job number
    std::string siteName, phoneNumber, comPort, baudRate, dataBits;
    std::string parity;             ///< "Even", "None", or "" for another letter
    std::string ipAddress, ipPort;  ///< "N/A" unless a TCP/IP site
    std::string willSendAt;         ///< "Will Send At: 2 PM", or "" when the hours are equal
    struct File {
        std::string name;
        long size = 0;
    };
    std::vector<File> files;
    long long totalBytes = 0;
    std::string estimate;  ///< "H:MM:SS", or a text saying why there is none
};

/// Seconds to send `bytes` at `baud` (10 bits a byte): + 2 on other sites,
/// + (bytes / packetSize + 1) * packetDelay + 3 on wireless ones, integer
/// division throughout. nullopt when the baud rate, or a wireless site's
/// packet size, is not positive (there is no estimate then).
std::optional<long long> estimatedSeconds(long long bytes, long baud, bool wireless, int packetSize, int packetDelay);

/// "H:MM:SS".
std::string clockText(long long seconds);

/// An hour as a clock reads it: 0 "12 AM", 1-11 "n AM", 12 "12 PM", 13-23
/// "n-12 PM" (24, midnight at the end of a day, reads "12 AM"). The hour is
/// a decimal text as the submission gave it.
std::string hourText(std::string_view hour);

/// The fields for the records of one job (in queue order; empty: nothing).
JobViewFields jobViewFields(const std::vector<const SendJob*>& records);

}  // namespace vexil::txhub
