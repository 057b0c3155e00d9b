#include "txhub/engine/resubmit.h"

#include <cctype>
#include <cstdlib>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/folders.h"
#include "platform/process.h"
#include "platform/profile.h"
#include "txhub/engine/txlog.h"
#include "txhub/jobs/send_job.h"

namespace vexil::txhub {

namespace {

std::string number(long value) { return std::to_string(value); }

// Index keys match as profile names do, without regard to letter case.
std::string lowerCase(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The job's section, its keys in the order resubmit_names.h lists them.
std::vector<std::pair<const char*, std::string>> sectionOf(const SendJob& job, std::time_t stamp) {
    namespace r = resubmit;
    std::string when = TxLog::ctimeText(stamp);
    while (!when.empty() && (when.back() == '\n' || when.back() == '\r')) when.pop_back();
    return {
        {r::kSiteName, job.siteName},
        {r::kDriverName, job.profileName},
        {r::kPhoneNumber, job.address},
        {r::kPort, number(job.portCode)},
        {r::kBaudRate, number(job.baudRate)},
        {r::kDataBits, number(job.dataBits)},
        {r::kParity, number(static_cast<unsigned char>(job.parity))},
        {r::kNetwork, number(job.modem)},
        {r::kWireless, number(job.wireless)},
        {r::kPacketSize, number(job.packetSize)},
        {r::kPacketDelay, number(job.packetDelay)},
        {r::kErrorCheck, number(job.errorCheck)},
        {r::kStartTime, job.startHour},
        {r::kStopTime, job.stopHour},
        {r::kModemInit, job.modemInitString},
        {r::kPagerHeader, job.pagerHeader},
        {r::kPagerTrailer, job.pagerTrailer},
        {r::kCarrierPhoneNumber, job.carrierPhoneNumber},
        {r::kDialPrefix, job.dialPrefix},
        {r::kTcpip, number(job.tcpip)},
        {r::kIpPort, number(job.ipPort)},
        {r::kIpAddress, job.ipAddress},
        {r::kTimeStamp, when},
    };
}

}  // namespace

bool writeResubmitRecord(const std::filesystem::path& resubmitFile, const SendJob& job, std::time_t stamp) {
    const std::string jobText = std::to_string(job.jobNumber);
    // One read and one replace of the file, under its write lock: the
    // record's cost does not grow with the records before it, and a second
    // writer of the file loses nothing.
    return ProfileFile(resubmitFile).update([&](ProfileEdit& file) {
        // The index: the job's own key when it has one, else the first free key.
        std::string freeKey;
        bool listed = false;
        std::unordered_map<std::string, std::string> index;
        for (auto& [name, value] : file.entries(resubmit::kIndexSection))
            index.emplace(lowerCase(name), value.substr(0, kResubmitIndexBuffer - 1));
        for (int n = 1;; ++n) {
            const std::string key = resubmit::kIndexKeyPrefix + std::to_string(n);
            const auto found = index.find(lowerCase(key));
            const std::string value = found == index.end() ? std::string() : found->second;
            if (value == jobText) {
                listed = true;
                break;
            }
            if (value.empty()) {
                freeKey = key;
                break;
            }
        }
        // A section written afresh keeps the key order even when an older
        // record of the job had other keys or another order. The section
        // comes before the index key that points at it.
        std::vector<std::pair<std::string, std::string>> section;
        for (auto& [key, value] : sectionOf(job, stamp)) section.emplace_back(key, std::move(value));
        if (!file.replaceSection(jobText, section)) return false;
        return listed || file.writeString(resubmit::kIndexSection, freeKey, jobText);
    });
}

std::vector<std::string> errorBoxArguments(const SendJob& job) {
    // A number errorbox would not take (it takes digits) is left out: the
    // notice comes without it rather than not at all.
    std::vector<std::string> args;
    if (job.jobNumber < 0) return args;
    args = {"--job", std::to_string(job.jobNumber)};
    if (!job.siteName.empty()) args.insert(args.end(), {"--site", job.siteName});
    return args;
}

bool startErrorBox(const SendJob& job) {
    // $TXHUB_ERRORBOX names the program to start in its place (a site's own
    // notifier, or a test's), with the same arguments; set and empty,
    // nothing is started.
    const std::vector<std::string> args = errorBoxArguments(job);
    if (const char* chosen = std::getenv("TXHUB_ERRORBOX")) {
        if (*chosen == '\0') return true;
        return startDetached(chosen, args);
    }
    const auto program = folders::findProgram(kErrorBoxProgram);
    if (!program) return false;
    return startDetached(*program, args);
}

FailureRecorder::FailureRecorder(std::filesystem::path home, Starter starter)
    : home_(std::move(home)), starter_(std::move(starter)) {}

bool FailureRecorder::record(const SendJob& job, std::time_t stamp) {
    if (starter_) starter_();
    else startErrorBox(job);
    return writeResubmitRecord(file(), job, stamp);
}

}  // namespace vexil::txhub
