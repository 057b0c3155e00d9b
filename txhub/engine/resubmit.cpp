#include "txhub/engine/resubmit.h"

#include "platform/folders.h"
#include "platform/process.h"
#include "platform/profile.h"
#include "txhub/app/send_job.h"
#include "txhub/engine/txlog.h"

#include <string>
#include <utility>
#include <vector>

namespace vexil::txhub {

namespace {

std::string number(long value) { return std::to_string(value); }

// The job's section, in the order of resubmit::kJobKeys.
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
    ProfileFile file(resubmitFile);
    const std::string jobText = std::to_string(job.jobNumber);

    // The index: the job's own key when it has one, else the first free key.
    for (int n = 1;; ++n) {
        const std::string key = resubmit::kIndexKeyPrefix + std::to_string(n);
        const std::string value = file.getString(resubmit::kIndexSection, key, "", kResubmitIndexBuffer);
        if (value == jobText) break;
        if (value.empty()) {
            if (!file.writeString(resubmit::kIndexSection, key, jobText)) return false;
            break;
        }
    }

    // A section written afresh keeps the key order even when an older record
    // of the job had other keys or another order.
    if (!file.deleteSection(jobText)) return false;
    for (const auto& [key, value] : sectionOf(job, stamp))
        if (!file.writeString(jobText, key, value)) return false;
    return true;
}

bool startErrorBox() {
    const auto program = folders::findProgram(kErrorBoxProgram);
    if (!program) return false;
    return startDetached(*program, {});
}

FailureRecorder::FailureRecorder(std::filesystem::path home, Starter starter)
    : home_(std::move(home)), starter_(std::move(starter)) {}

bool FailureRecorder::record(const SendJob& job, std::time_t stamp) {
    if (starter_) starter_();
    else startErrorBox();
    return writeResubmitRecord(file(), job, stamp);
}

}  // namespace vexil::txhub
