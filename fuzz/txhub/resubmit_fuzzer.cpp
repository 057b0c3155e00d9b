// A resubmit.ini of arbitrary bytes, read as the Error Log reads it: the
// index, the list lines, every listed job's details and the records a
// resubmission would queue from a job folder holding one file; then a new
// failure recorded into the same file. The list has a line per index value;
// a job's values are at most 99 bytes; a record that comes back names the
// job; the new record is found in the index afterwards.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <string>

#include "fuzz/support/fuzz_input.h"
#include "txhub/app/error_log.h"
#include "txhub/engine/resubmit.h"
#include "txhub/jobs/send_job.h"

using vexil::fuzz::check;

namespace {

const std::filesystem::path& jobFolder() {
    static const std::filesystem::path folder = [] {
        auto f = vexil::fuzz::scratchFolder() / "job";
        std::filesystem::create_directories(f);
        vexil::fuzz::writeFile(f / "config.tbl", "\x01Z00\x02"
                                                 "AA\x04");
        return f;
    }();
    return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vexil::txhub;
    const auto file = vexil::fuzz::scratchFolder() / "resubmit.ini";
    vexil::fuzz::writeFile(file, vexil::fuzz::asText(data, size));
    vexil::ProfileFile resubmitFile(file);

    const auto index = readResubmitIndex(resubmitFile);
    const auto lines = readErrorLogLines(resubmitFile);
    check(lines.size() == index.size());
    for (const std::string& value : index) check(!value.empty() && value.size() < kErrorLineBuffer);
    for (std::size_t i = 0; i < lines.size() && i < 8; ++i) {
        const int job = jobNumberOfErrorLine(lines[i]);
        const FailedJobDetails d = readFailedJobDetails(resubmitFile, job);
        for (const std::string* t :
             {&d.siteName, &d.driverName, &d.phoneNumber, &d.port, &d.pagerHeader, &d.modemInit, &d.ipAddress})
            check(t->size() < kFailedJobBuffer);
        check(d.parity == "Even" || d.parity == "None" || d.parity.empty());
        std::string problem;
        const auto records = sendJobsFromRecord(resubmitFile, job, jobFolder(), &problem);
        check(records.empty() != problem.empty() || records.empty());
        for (const auto& r : records) check(r->jobNumber == job);
    }

    SendJob failed;
    failed.jobNumber = 900001;
    failed.jobNumberText = "900001";
    failed.siteName = "Fuzz site";
    if (writeResubmitRecord(file, failed, std::time_t{0})) {
        const auto after = readResubmitIndex(resubmitFile, kFailedJobBuffer);
        bool found = false;
        for (const std::string& v : after) found = found || v == "900001";
        check(found);
    }
    return 0;
}
