// SendJob: one queued file of one job, with the site's settings. Several
// records share a job number; the document's queue owns them.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "txhub/jobs/site_settings.h"
#include "txhub/jobs/submission.h"

namespace vexil::txhub {

struct SendJob {
    int jobNumber = 0;
    std::string fileName;     ///< name of this file inside the job folder
    std::string siteName;     ///< shown in the job list and the logs
    std::string profileName;  ///< "Driver Name"
    std::string address;      ///< "Phone Number": phone, print queue, IP address or CAP code
    std::string modemInitString;
    std::string pagerHeader;   ///< decoded, "[CAP CODE]" replaced; empty unless wireless without modem
    std::string pagerTrailer;  ///< likewise
    std::string carrierPhoneNumber;
    std::string dialPrefix;
    int portCode = 1;  ///< 1-4 COM1-COM4, 5-7 LPT1-LPT3
    long baudRate = 9600;
    int dataBits = 7;
    char parity = 'E';
    int modem = 0;     ///< shown and saved as "Network"
    int wireless = 0;  ///< pager transmission
    int tcpip = 0;
    int errorCheck = 0;  ///< submission field 5
    int packetSize = 150;
    int packetDelay = 3;
    int ipPort = 3001;
    std::string ipAddress = "127.0.0.1";  ///< the address field when TCP/IP is set
    long fileSize = 0;                    ///< length when the record was built; 0 when the file could not be opened
    long bytesSent = 0;                   ///< raised by the transmission run; non-zero: sending has begun
    bool taken = false;  ///< a run has picked this record: it is not picked again (also when it sent no bytes)
    std::string jobNumberText;
    std::string fileSizeText;
    std::string startHour;
    std::string stopHour;
    std::string signTypeCode;  ///< as a number: hours added to local time for the signs
    /// The header and trailer as the zero-terminated copies a wireless job
    /// carries (up to a zero byte of the decoded text); none otherwise.
    std::optional<std::string> pagerHeaderBytes;
    std::optional<std::string> pagerTrailerBytes;
};

/// The queued files of a job folder in sending order: "config.tbl" and
/// "run.seq" when present, then every "*.ez*" file in name order.
std::vector<std::string> jobFileNames(const std::filesystem::path& jobFolder);

/// One record per file of `jobFolder` (jobFileNames), each with the
/// submission's fields and the site's settings. `jobNumber` is the checked
/// number of `submission.jobNumber`.
std::vector<std::unique_ptr<SendJob>> buildSendJobs(const Submission& submission, int jobNumber,
                                                    const SiteSettings& site, const std::filesystem::path& jobFolder);

/// The job list row: job number TAB site name TAB address.
std::string jobListRow(int jobNumber, const Submission& submission);

/// One record per file of the job folder (jobFileNames' order), copies of
/// `base` with the file's name and size (0 for anything but a regular file).
std::vector<std::unique_ptr<SendJob>> recordsForJobFiles(const SendJob& base, const std::filesystem::path& jobFolder);

/// The pager header and trailer as sent: each up to its first zero byte.
void setPagerBytes(SendJob& record);

}  // namespace vexil::txhub
