/*
 * Checks how the hub's output lines are marked for the system journal. A descriptor is first
 * matched against a "device:inode" text to tell whether it leads to the journal. That answer
 * decides whether the prompt and the progress lines start with a priority such as <3>. The prompt
 * writes to a string stream here, so whole lines are compared byte for byte.
 */
#include "txhub/jobs/journal_lines.h"

#include <sstream>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "txhub/jobs/operator_prompt.h"

namespace vexil::txhub {
namespace {

// The stream is the journal's only when JOURNAL_STREAM gives exactly its
// device and inode.
TEST(JournalLines, AStreamIsTheJournalsOnlyWhenDeviceAndInodeMatch) {
    // mkstemp writes the final name over the X's, so this must be a writable array, not a pointer
    // to a literal.
    char name[] = "/tmp/journal-lines-XXXXXX";
    const int fd = ::mkstemp(name);
    ASSERT_GE(fd, 0);
    ::unlink(name);
    struct stat st {};
    ASSERT_EQ(::fstat(fd, &st), 0);
    const std::string dev = std::to_string(st.st_dev);
    const std::string ino = std::to_string(st.st_ino);
    EXPECT_TRUE(isJournalStream(fd, dev + ":" + ino));
    // Near misses: a wrong inode or device, a missing half, trailing text, a blank for the colon,
    // and nothing at all.
    for (const std::string& other :
         {dev + ":" + std::to_string(st.st_ino + 1), std::to_string(st.st_dev + 1) + ":" + ino, dev + ":", ":" + ino,
          dev + ":" + ino + "x", dev + " " + ino, std::string()}) {
        SCOPED_TRACE(other);
        EXPECT_FALSE(isJournalStream(fd, other));
    }
    ::close(fd);
    // The same text matched while the descriptor was open.
    EXPECT_FALSE(isJournalStream(fd, dev + ":" + ino)) << "a closed descriptor is nobody's stream";
}

// With the journal each line carries its priority; without it the lines are
// as they always were. Line breaks never split a line.
TEST(JournalLines, ThePromptsLinesCarryTheirPriorityOnlyForTheJournal) {
    for (bool journal : {false, true}) {
        SCOPED_TRACE(journal);
        std::ostringstream out;
        StderrPrompt prompt(out, false, journal);
        // The carriage return and the line feed each become a blank, while the tabs stay, hence
        // two blanks before them in the expected line.
        prompt.showError("Unable to open port COM1.\r\n\t\tCause: ENOENT");
        prompt.showMessage("a warning", MessageIcon::Warning);
        prompt.showMessage("for information", MessageIcon::Information);
        prompt.askYesNo("Remove", "Remove the job?", nullptr);
        // Errors get 3, warnings 4, and information and questions 5; progress lines below use 6.
        const std::string p3 = journal ? "<3>" : "", p4 = journal ? "<4>" : "", p5 = journal ? "<5>" : "";
        EXPECT_EQ(out.str(), p3 + "txhub: error: Unable to open port COM1.  \t\tCause: ENOENT\n" + p4 +
                                 "txhub: warning: a warning\n" + p5 + "txhub: for information\n" + p5 +
                                 "txhub: Remove: Remove the job? -- answered No (no window to ask in)\n");
    }
    std::ostringstream progress;
    ConsoleLines(progress, true).write(LinePriority::Info, "Status: Idle");
    EXPECT_EQ(progress.str(), "<6>Status: Idle\n");
}

}  // namespace
}  // namespace vexil::txhub
