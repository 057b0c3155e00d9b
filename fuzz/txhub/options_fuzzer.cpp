// The command lines of txhub and errorbox over arbitrary words (the input
// split at zero bytes). txhub's reading ends with an error, or with a
// submission that is its operand words joined by blanks; errorbox shows its
// notice only for no words at all.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz/support/fuzz_input.h"
#include "txhub/app/options.h"
#include "txhub/errorbox/notice.h"

using vexil::fuzz::check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto words = vexil::fuzz::splitWords(vexil::fuzz::asText(data, size));
    const auto views = vexil::fuzz::viewsOf(words);

    const vexil::txhub::Options o = vexil::txhub::parseOptions(views);
    if (o.error.empty()) {
        if (o.home) check(!o.home->empty());
        check(o.submission.size() <= size);
    }

    std::vector<const char*> argv{"errorbox"};
    for (const std::string& w : words) argv.push_back(w.c_str());
    const auto request = vexil::errorbox::requestOf(static_cast<int>(argv.size()), argv.data());
    if (request.start == vexil::errorbox::Start::Show) {
        // A notice shows for no words, or for a job whose number is digits.
        check(words.empty() || request.job.has_value());
        if (request.job) {
            check(!request.job->number.empty());
            for (char c : request.job->number) check(c >= '0' && c <= '9');
        }
    }
    if (request.job) check(request.start == vexil::errorbox::Start::Show);
    return 0;
}
