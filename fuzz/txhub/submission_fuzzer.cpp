// The submission text as a second start or the command line hands it over:
// the parser must stay inside the text, give fields that are pieces of it,
// and accept as job numbers only plain decimal numbers that name a folder
// inside the home folder.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "txhub/jobs/job_folder.h"
#include "txhub/jobs/submission.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const vexil::txhub::Submission s = vexil::txhub::parseSubmission(text);
    for (const std::string* field :
         {&s.jobNumber, &s.siteName, &s.profile, &s.address, &s.errorCheck, &s.startHour, &s.stopHour, &s.signType})
        if (!field->empty() && text.find(*field) == std::string_view::npos) std::abort();
    if (s.fieldsFound < 0 || s.fieldsFound > 8) std::abort();
    if (const auto job = vexil::txhub::parseJobNumber(s.jobNumber)) {
        if (*job < 0 || std::to_string(*job) != s.jobNumber) std::abort();
        const auto folder = vexil::txhub::jobFolderPath("/home-folder", *job);
        if (folder.parent_path() != "/home-folder") std::abort();
    }
    vexil::txhub::atoiField(s.errorCheck);
    vexil::txhub::atoiField(text);
    return 0;
}
