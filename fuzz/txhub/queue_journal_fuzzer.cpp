// A queue journal of arbitrary bytes, as a start-up takes it over: the
// entries it reads, written back, read again the same (job numbers and
// submission texts, line breaks and backslashes in the texts included).
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "fuzz/support/fuzz_input.h"
#include "txhub/jobs/queue_journal.h"

using vexil::fuzz::check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using vexil::txhub::QueueJournal;
    const auto home = vexil::fuzz::scratchFolder();
    QueueJournal journal(home);
    vexil::fuzz::writeFile(journal.file(), vexil::fuzz::asText(data, size));
    const auto entries = journal.load();
    for (const auto& e : entries) check(e.job >= 0);

    check(journal.reset(entries));
    const auto again = journal.load();
    check(again.size() == entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i)
        check(again[i].job == entries[i].job && again[i].submission == entries[i].submission);
    return 0;
}
