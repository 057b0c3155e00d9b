/*
 * Keeps the failed jobs twice: as tab-separated lines in memory, and in a profile file as a
 * numbered index section plus one section per job. Loading goes from the index to each job's
 * section and builds a line from it; later the job number is read back out of that line.
 * Resubmitting moves a job into the document's queue and the view's job list, while removing drops
 * it together with its folder. Both take row numbers of the current lines, and after each job they
 * rewrite the index from the lines that are left.
 */
#include "txhub/app/error_log.h"

#include <algorithm>
#include <climits>
#include <system_error>

#include "txhub/app/txhub_app.h"
#include "txhub/app/txhub_doc.h"
#include "txhub/app/txhub_view.h"
#include "txhub/jobs/commands.h"
#include "txhub/jobs/job_folder.h"
#include "txhub/jobs/link_kind.h"
#include "txhub/jobs/resources.h"
#include "txhub/jobs/submission.h"

namespace vexil::txhub {

namespace fs = std::filesystem;

namespace {

std::string indexKey(std::size_t n) { return resubmit::kIndexKeyPrefix + std::to_string(n); }

// The problem with a record's link settings, or "" when they can be used.
std::string unusableSetting(const SendJob& j, bool hasPort) {
    // The port comes first, and hasPort tells a missing key from a stored number. The result names
    // the first bad setting only.
    if (!hasPort || !isPortCode(j.portCode)) return kSettingPort;
    switch (linkKindOf(j)) {
    case LinkKind::Tcp:
        if (j.ipAddress.empty()) return kSettingIpAddress;
        if (j.ipPort < 1 || j.ipPort > 65535) return kSettingIpPort;
        // TCP jobs leave here, so the pacing check at the end applies to serial and printer links
        // alone.
        return {};
    case LinkKind::Serial:
        if (j.baudRate <= 0) return kSettingBaudRate;
        if (j.dataBits != 7 && j.dataBits != 8) return kSettingDataBits;
        if (j.parity != 'E' && j.parity != 'N' && j.parity != 'O') return kSettingParity;
        break;
    case LinkKind::Printer: break;
    }
    // A delay of 0 is accepted, but a packet size of 0 is not.
    if (j.wireless && (j.packetSize <= 0 || j.packetDelay < 0)) return kSettingPacing;
    return {};
}

}  // namespace

std::vector<std::string> readResubmitIndex(const ProfileFile& file, std::size_t buffer) {
    std::vector<std::string> jobs;
    // Entries count from 1 and the first empty one ends the list. With entries 1, 2 and 4 the
    // fourth would never be read, so whoever changes the index must keep it without gaps.
    for (std::size_t n = 1;; ++n) {
        std::string value = file.getString(resubmit::kIndexSection, indexKey(n), "", buffer);
        if (value.empty()) break;
        jobs.push_back(std::move(value));
    }
    return jobs;
}

std::string errorLogLine(const ProfileFile& file, std::string_view jobText) {
    auto value = [&](const char* key) { return file.getString(jobText, key, "", kErrorLineBuffer); };
    // Other functions take this text apart again: jobNumberOfErrorLine looks for the '#' and the
    // first tab, and rewriteResubmitIndex skips the five characters of "Job #". Change the format
    // only together with them.
    return "Job #" + std::string(jobText) + '\t' + value(resubmit::kSiteName) + '\t' + value(resubmit::kDriverName) +
           '\t' + value(resubmit::kTimeStamp);
}

std::vector<std::string> readErrorLogLines(const ProfileFile& file) {
    std::vector<std::string> lines;
    for (const std::string& job : readResubmitIndex(file)) lines.push_back(errorLogLine(file, job));
    return lines;
}

int jobNumberOfErrorLine(std::string_view line) {
    // Cut at the first tab before searching for '#', so that one in a site name does no harm: "Job
    // #12\tShop #4" gives 12.
    std::string_view head = line.substr(0, line.find('\t'));
    if (const auto hash = head.rfind('#'); hash != std::string_view::npos) head.remove_prefix(hash + 1);
    return atoiField(head);
}

bool rewriteResubmitIndex(ProfileFile& file, const std::vector<std::string>& lines) {
    // The old section goes first. If three entries shrank to two, the old third would otherwise
    // stay and be read as a job.
    if (!file.deleteSection(resubmit::kIndexSection)) return false;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::string_view rest = lines[i];
        // 5 is the length of "Job #": "Job #12\tShop" becomes "12\tShop", and the cut at the tab
        // stores "12". The new numbers follow the order of the lines, which closes any gap.
        rest = rest.size() > 5 ? rest.substr(5) : std::string_view();
        if (!file.writeString(resubmit::kIndexSection, indexKey(i + 1), rest.substr(0, rest.find('\t')))) return false;
    }
    return true;
}

std::string parityShown(std::string_view stored) {
    // The record holds parity as the decimal code of its letter, and 69 is 'E'.
    return stored.find("69") != std::string_view::npos ? kParityEven : kParityNone;
}

FailedJobDetails readFailedJobDetails(const ProfileFile& file, int jobNumber) {
    FailedJobDetails d;
    // Compared as text with the index values, so an entry "007" does not match job 7.
    const std::string wanted = std::to_string(jobNumber);
    bool found = false;
    for (const std::string& value : readResubmitIndex(file, kFailedJobBuffer))
        if (value == wanted) {
            found = true;
            break;
        }
    // An empty jobNumber in the result tells the caller that nothing was found. Job 0 counts as
    // not found even if the index lists it.
    if (!found || jobNumber == 0) return d;
    auto v = [&](const char* key) { return file.getString(wanted, key, "", kFailedJobBuffer); };
    d.jobNumber = wanted;
    d.siteName = v(resubmit::kSiteName);
    d.driverName = v(resubmit::kDriverName);
    d.phoneNumber = v(resubmit::kPhoneNumber);
    d.port = v(resubmit::kPort);
    d.baudRate = v(resubmit::kBaudRate);
    d.dataBits = v(resubmit::kDataBits);
    d.parity = parityShown(v(resubmit::kParity));
    d.network = v(resubmit::kNetwork);
    d.wireless = v(resubmit::kWireless);
    d.errorCheck = v(resubmit::kErrorCheck);
    d.startTime = v(resubmit::kStartTime);
    d.stopTime = v(resubmit::kStopTime);
    d.modemInit = v(resubmit::kModemInit);
    d.pagerHeader = v(resubmit::kPagerHeader);
    d.pagerTrailer = v(resubmit::kPagerTrailer);
    d.carrierPhoneNumber = v(resubmit::kCarrierPhoneNumber);
    d.dialPrefix = v(resubmit::kDialPrefix);
    d.tcpip = v(resubmit::kTcpip);
    d.ipPort = v(resubmit::kIpPort);
    d.ipAddress = v(resubmit::kIpAddress);
    return d;
}

std::vector<std::unique_ptr<SendJob>> sendJobsFromRecord(const ProfileFile& file, int jobNumber,
                                                         const fs::path& jobFolder, std::string* problem) {
    const std::string section = std::to_string(jobNumber);
    auto text = [&](const char* key) { return file.getString(section, key, "", kFailedJobBuffer); };
    auto number = [&](const char* key) { return atoiField(text(key)); };

    SendJob base;
    base.jobNumber = jobNumber;
    base.jobNumberText = section;
    base.siteName = text(resubmit::kSiteName);
    base.profileName = text(resubmit::kDriverName);
    base.address = text(resubmit::kPhoneNumber);
    base.portCode = number(resubmit::kPort);
    base.baudRate = number(resubmit::kBaudRate);
    base.dataBits = number(resubmit::kDataBits);
    // The stored number is a character code: 69 becomes 'E', which is the form unusableSetting
    // compares with.
    base.parity = static_cast<char>(number(resubmit::kParity));
    base.modem = number(resubmit::kNetwork);
    base.wireless = number(resubmit::kWireless);
    base.packetSize = number(resubmit::kPacketSize);
    base.packetDelay = number(resubmit::kPacketDelay);
    base.errorCheck = number(resubmit::kErrorCheck);
    base.startHour = text(resubmit::kStartTime);
    base.stopHour = text(resubmit::kStopTime);
    base.modemInitString = text(resubmit::kModemInit);
    base.pagerHeader = text(resubmit::kPagerHeader);
    base.pagerTrailer = text(resubmit::kPagerTrailer);
    base.carrierPhoneNumber = text(resubmit::kCarrierPhoneNumber);
    base.dialPrefix = text(resubmit::kDialPrefix);
    base.tcpip = number(resubmit::kTcpip);
    base.ipPort = number(resubmit::kIpPort);
    base.ipAddress = text(resubmit::kIpAddress);
    // The record does not keep the sign type code (the hour offset of the
    // signs' clock): a resubmitted job sends in local time.
    base.signTypeCode = "0";
    if (base.wireless) setPagerBytes(base);

    std::vector<std::unique_ptr<SendJob>> records;
    // Settings are checked before the job folder is looked at. An empty result comes with a text
    // in problem, if the caller passed one, whether the settings or the files were at fault.
    const std::string bad = unusableSetting(base, file.hasKey(section, resubmit::kPort));
    if (!bad.empty()) {
        if (problem) *problem = formatResource(kResubmitUnusableRecord, section, bad);
        return records;
    }
    records = recordsForJobFiles(base, jobFolder);
    if (records.empty() && problem) *problem = formatResource(kResubmitNothingToSend, section);
    return records;
}

// reload() asks the application for its home folder, so that must be known before this object is
// constructed.
ErrorLog::ErrorLog(CTxhubApp& app) : app_(app) { reload(); }

fs::path ErrorLog::file() const { return app_.home() / resubmit::kFileName; }

void ErrorLog::reload() { lines_ = readErrorLogLines(ProfileFile(file())); }

void ErrorLog::resubmit(std::vector<std::size_t> selected) {
    OperatorPrompt& prompt = app_.prompt();
    // Brings the row numbers into a form the loop can rely on: ascending, without duplicates and
    // in range. With five lines, {3, 1, 3, 9} becomes {1, 3}. Sorting comes first because unique()
    // drops only neighbouring duplicates.
    std::sort(selected.begin(), selected.end());
    selected.erase(std::unique(selected.begin(), selected.end()), selected.end());
    std::erase_if(selected, [this](std::size_t i) { return i >= lines_.size(); });
    if (selected.empty()) {
        prompt.showError(resourceString(kStrNoJobToRemove));
        return;
    }
    ProfileFile resubmitFile(file());
    // From the highest row down, since erasing a line shifts those after it. Erasing row 3 leaves
    // row 1 where it was.
    for (auto at = selected.rbegin(); at != selected.rend(); ++at) {
        const int job = jobNumberOfErrorLine(lines_[*at]);
        const fs::path folder = jobFolderPath(app_.home(), job);
        // This and the other refusals below skip only the one job: its line and its record stay in
        // the log, and the remaining rows are still handled.
        if (!isRealFolder(folder)) {
            prompt.showError(kResubmitFolderGone);
            continue;
        }
        bool queued = false;
        // One job can have several records in the queue; a single match is enough to refuse it, or
        // its files would be queued twice.
        for (const auto& r : app_.doc().queue()) queued = queued || r->jobNumber == job;
        if (queued) {
            prompt.showError(formatResource(kResubmitAlreadyQueued, std::to_string(job)));
            continue;
        }
        std::string problem;
        auto records = sendJobsFromRecord(resubmitFile, job, folder, &problem);
        if (records.empty()) {
            prompt.showError(problem);
            continue;
        }
        // Built now because the records are moved away by the append that follows.
        const std::string row =
            records.front()->jobNumberText + '\t' + records.front()->siteName + '\t' + records.front()->address;
        app_.doc().append(std::move(records));
        // The record may go only now: everything needed from it was copied into the queued
        // records. If the index cannot be rewritten afterwards, the operator is told, but the job
        // stays queued.
        resubmitFile.deleteSection(std::to_string(job));
        lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(*at));
        if (!rewriteResubmitIndex(resubmitFile, lines_))
            prompt.showError(formatResource(kResubmitIndexNotWritten, std::to_string(job)));
        app_.view().jobList().addRow(row);
        // A run that is already going takes the new records in its next cycle.
        if (!app_.flags().sending()) app_.postCommand(kCmdSendCommJob);
    }
}

void ErrorLog::remove(std::vector<std::size_t> selected) {
    // Same preparation as in resubmit: sorted, without duplicates and within the lines, so the
    // descending loop can erase safely.
    std::sort(selected.begin(), selected.end());
    selected.erase(std::unique(selected.begin(), selected.end()), selected.end());
    std::erase_if(selected, [this](std::size_t i) { return i >= lines_.size(); });
    if (selected.empty()) {
        app_.prompt().showError(resourceString(kStrNoErrorToRemove));
        return;
    }
    ProfileFile resubmitFile(file());
    for (auto at = selected.rbegin(); at != selected.rend(); ++at) {
        // Read before the line is erased, because the line is the only source of the number here.
        const int job = jobNumberOfErrorLine(lines_[*at]);
        lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(*at));
        resubmitFile.deleteSection(std::to_string(job));
        rewriteResubmitIndex(resubmitFile, lines_);
        // A job that is queued again (resubmitted from the Site Manager) keeps its files.
        bool queued = false;
        for (const auto& r : app_.doc().queue()) queued = queued || r->jobNumber == job;
        // Unlike resubmit, a missing folder is no obstacle: the line and the record are gone by
        // now, and only the deletion of files is skipped.
        const fs::path folder = jobFolderPath(app_.home(), job);
        if (!queued && isRealFolder(folder)) {
            // The files go first, as the call after it is meant for a folder that is already
            // empty.
            deleteFiles(folder, "*");
            removeEmptyFolder(folder);
        }
    }
}

}  // namespace vexil::txhub
