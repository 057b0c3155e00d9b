/*
 * Makes real files, links, folders and FIFOs in a temporary folder and checks which of them the
 * regular-file calls open and what refusal they report. The first two tests call the read and
 * append functions directly. The last goes through ProfileFile, where a FIFO must give default
 * values and a failed write without holding up the caller. Refusals come back through an
 * out-parameter, so result and reason are compared side by side.
 */
#include "platform/regular_file.h"

#include <chrono>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/profile.h"
#include "tests/support/fifo_guard.h"
#include "tests/support/files.h"

namespace vexil {
namespace {

using test_support::FifoGuard;
using test_support::TempDir;
using test_support::writeFile;

TEST(RegularFile, OnlyARegularFileIsOpenedAndLinksFollowTheCallersRule) {
    TempDir dir;
    writeFile(dir / "plain", "bytes");
    std::filesystem::create_symlink(dir / "plain", dir / "link");
    std::filesystem::create_directory(dir / "folder");
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);

    struct Case {
        const char* name;
        Links links;
        std::optional<std::string> bytes;
        FileRefusal why;
    };
    const Case cases[] = {
        {"plain", Links::Refuse, "bytes", FileRefusal::None},
        {"link", Links::Follow, "bytes", FileRefusal::None},
        {"link", Links::Refuse, std::nullopt, FileRefusal::Link},
        {"folder", Links::Follow, std::nullopt, FileRefusal::NotRegular},
        {"fifo", Links::Follow, std::nullopt, FileRefusal::NotRegular},
        {"missing", Links::Follow, std::nullopt, FileRefusal::Missing},
    };
    for (const Case& c : cases) {
        // Starts at a value that no case expects, so a call that leaves it untouched fails;
        // success has to write None.
        FileRefusal why = FileRefusal::Unreadable;
        EXPECT_EQ(readRegularFile(dir / c.name, c.links, &why), c.bytes) << c.name;
        EXPECT_EQ(why, c.why) << c.name;
    }
    // A descriptor handed out reads as a plain, blocking one.
    const int fd = openRegularFile(dir / "plain", Links::Refuse);
    ASSERT_GE(fd, 0);
    // F_GETFL gives the flags the descriptor still carries, so a non-blocking flag used during the
    // open must be gone by now.
    EXPECT_EQ(::fcntl(fd, F_GETFL) & O_NONBLOCK, 0);
    ::close(fd);
}

TEST(RegularFile, AppendingNeverWaitsOnAFifoAndCreatesAMissingFile) {
    TempDir dir;
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
    FileRefusal why = FileRefusal::None;
    // No one reads this FIFO, so a plain blocking open for writing would hang here.
    EXPECT_LT(openRegularFileForAppend(dir / "fifo", Links::Refuse, &why), 0);
    EXPECT_EQ(why, FileRefusal::NotRegular);
    // With a reader at the other end the FIFO is still no file of ours.
    const int reader = ::open((dir / "fifo").c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    // Now even a non-blocking open for writing would succeed, so the refusal has to come from the
    // file's type.
    EXPECT_LT(openRegularFileForAppend(dir / "fifo", Links::Refuse, &why), 0);
    EXPECT_EQ(why, FileRefusal::NotRegular);
    ::close(reader);

    std::filesystem::create_symlink(dir / "elsewhere", dir / "dangling");
    EXPECT_LT(openRegularFileForAppend(dir / "dangling", Links::Refuse, &why), 0);
    EXPECT_EQ(why, FileRefusal::Link);
    // Creating through the link would have made its target.
    EXPECT_FALSE(std::filesystem::exists(dir / "elsewhere"));

    const int fd = openRegularFileForAppend(dir / "new.log", Links::Refuse, &why);
    ASSERT_GE(fd, 0);
    EXPECT_TRUE(writeAll(fd, "line\r\n"));
    ::close(fd);
    EXPECT_EQ(readRegularFile(dir / "new.log", Links::Refuse), "line\r\n");
}

TEST(RegularFile, AProfileThatIsAFifoReadsAsDefaultsAndIsNotWritten) {
    TempDir dir;
    FifoGuard fifo(dir / "settings.ini");
    ASSERT_TRUE(fifo.made());
    const ProfileFile profile(dir / "settings.ini");
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(profile.getString("Paths", "Skin", "none"), "none");
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    EXPECT_FALSE(fifo.released()) << "the read waited on the FIFO";
    ProfileFile writable(dir / "settings.ini");
    EXPECT_FALSE(writable.writeString("Paths", "Skin", "blue.bmp"));
    EXPECT_FALSE(fifo.released()) << "the write waited on the FIFO";
    // A save that renames a new file over the old one would have replaced the FIFO with a regular
    // file.
    EXPECT_TRUE(std::filesystem::is_fifo(dir / "settings.ini"));
}

}  // namespace
}  // namespace vexil
