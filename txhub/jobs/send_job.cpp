#include "txhub/jobs/send_job.h"

#include <algorithm>
#include <climits>
#include <system_error>

#include "txhub/jobs/job_folder.h"
#include "txhub/jobs/link_kind.h"

namespace vexil::txhub {

namespace fs = std::filesystem;

namespace {

long measure(const fs::path& file) {
    std::error_code ec;
    if (fs::symlink_status(file, ec).type() != fs::file_type::regular) return 0;
    const auto size = fs::file_size(file, ec);
    if (ec) return 0;
    return size > static_cast<std::uintmax_t>(LONG_MAX) ? LONG_MAX : static_cast<long>(size);
}

std::string upToZero(const std::string& s) { return s.substr(0, s.find('\0')); }

}  // namespace

std::vector<std::string> jobFileNames(const fs::path& jobFolder) {
    // One listing of the folder, in byte order, serves each pattern.
    const std::vector<std::string> files = listFiles(jobFolder, "*");
    std::vector<std::string> names;
    for (const char* fixed : {"config.tbl", "run.seq"}) {
        const auto found =
            std::find_if(files.begin(), files.end(), [fixed](const auto& name) { return matchesPattern(fixed, name); });
        if (found != files.end()) names.push_back(*found);
    }
    for (const std::string& name : files)
        if (matchesPattern("*.ez*", name)) names.push_back(name);
    return names;
}

std::vector<std::unique_ptr<SendJob>> buildSendJobs(const Submission& submission, int jobNumber,
                                                    const SiteSettings& site, const fs::path& jobFolder) {
    SendJob base;
    base.jobNumber = jobNumber;
    base.siteName = submission.siteName;
    base.profileName = submission.profile;
    base.address = submission.address;
    base.modemInitString = site.modemInitString;
    if (site.wireless) {
        base.pagerHeader = replaceCapCode(site.pagerHeader, submission.address);
        base.pagerTrailer = replaceCapCode(site.pagerTrailer, submission.address);
        setPagerBytes(base);
    }
    base.carrierPhoneNumber = site.carrierPhoneNumber;
    base.dialPrefix = site.dialPrefix;
    base.portCode = site.portCode;
    base.baudRate = site.baudRate;
    base.dataBits = site.dataBits;
    base.parity = site.parity;
    base.modem = site.modem;
    base.wireless = site.wireless;
    base.tcpip = site.tcpip;
    base.errorCheck = atoiField(submission.errorCheck);
    base.packetSize = site.packetSize;
    base.packetDelay = site.packetDelay;
    base.ipPort = site.ipPort;
    base.ipAddress = linkKindOf(base) == LinkKind::Tcp ? submission.address : std::string("127.0.0.1");
    base.jobNumberText = std::to_string(jobNumber);
    base.startHour = submission.startHour;
    base.stopHour = submission.stopHour;
    base.signTypeCode = submission.signType;

    return recordsForJobFiles(base, jobFolder);
}

std::vector<std::unique_ptr<SendJob>> recordsForJobFiles(const SendJob& base, const fs::path& jobFolder) {
    std::vector<std::unique_ptr<SendJob>> records;
    for (const std::string& name : jobFileNames(jobFolder)) {
        auto job = std::make_unique<SendJob>(base);
        job->fileName = name;
        job->fileSize = measure(jobFolder / name);
        job->fileSizeText = std::to_string(job->fileSize);
        records.push_back(std::move(job));
    }
    return records;
}

void setPagerBytes(SendJob& record) {
    record.pagerHeaderBytes = upToZero(record.pagerHeader);
    record.pagerTrailerBytes = upToZero(record.pagerTrailer);
}

std::string jobListRow(int jobNumber, const Submission& submission) {
    return std::to_string(jobNumber) + '\t' + submission.siteName + '\t' + submission.address;
}

}  // namespace vexil::txhub
