// The registration scripts against a registry file.
#include "vexilstr/registration.h"

#include <atomic>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/profile.h"
#include "tests/support/files.h"

namespace vexil::str::test {
namespace {

// Expected back unchanged in the InprocServer32, ToolboxBitmap32 and type library sections, so one
// constant covers every place the module path is written.
constexpr const char* kModule = "/opt/vexil/lib/libvexilstr.so";
// The doubled backslash is one backslash in the file. The tests name a subkey by appending
// "\\Name" to this section name.
constexpr const char* kControl = "CLSID\\{B92B9E5D-989D-11D4-B2BF-00105AD44020}";

// Binary mode keeps each "\r\n" as two bytes, which the byte-for-byte comparisons need. A file
// that cannot be opened reads as an empty string.
std::string readAll(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}
// The stream is a temporary, so it is flushed and closed at the end of the statement and the next
// line of a test already sees the whole text on disk.
void writeAll(const std::filesystem::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

// Every section and value of a file.
std::map<std::string, std::map<std::string, std::string>> contents(const std::filesystem::path& p) {
    ProfileFile f(p);
    std::map<std::string, std::map<std::string, std::string>> out;
    // A section enters the map only with its first value. One without entries is therefore absent
    // from the result, and count() on it gives 0.
    for (const auto& s : f.sections())
        for (const auto& [k, v] : f.entries(s)) out[s][k] = v;
    return out;
}

TEST(Registration, WritesTheScriptsKeysAndValues) {
    vexil::test_support::TempDir dir;
    // The test does not make the folder "vexil" itself, so registration has to cope with a missing
    // parent folder.
    const auto reg = dir.path() / "vexil" / "registry.ini";
    ASSERT_TRUE(registerServer(reg, kModule));
    // Not const, because operator[] is used for the checks: a section that is missing reads as
    // empty, fails its own check and is also added to the map. That would raise the size checked
    // at the end, which must be 19 + 24 + 4 + 4 + 8 = 59. Where only presence matters, count() is
    // used, which adds nothing.
    auto c = contents(reg);
    const std::string ctl = kControl;
    using Values = std::map<std::string, std::string>;
    // The control's script.
    EXPECT_EQ(c["Vexilstr.VexilStringUpdateCtrl.1"], (Values{{"@", "Vexil String Update Control"}}));
    // Looking up "@" checks that one value and lets others pass. Where a whole Values map is
    // compared, as for Insertable below, an additional value fails the test too.
    EXPECT_EQ(c["Vexilstr.VexilStringUpdateCtrl.1\\CLSID"]["@"], "{B92B9E5D-989D-11D4-B2BF-00105AD44020}");
    EXPECT_EQ(c["Vexilstr.VexilStringUpdateCtrl.1\\Insertable"], (Values{{"@", ""}}));
    EXPECT_EQ(c["Vexilstr.VexilStringUpdateCtrl\\CurVer"]["@"], "Vexilstr.VexilStringUpdateCtrl.1");
    EXPECT_EQ(c[ctl]["@"], "Vexil String Update Control");
    EXPECT_EQ(c[ctl + "\\InprocServer32"], (Values{{"@", kModule}, {"ThreadingModel", "Apartment"}}));
    EXPECT_EQ(c[ctl + "\\ToolboxBitmap32"]["@"], std::string(kModule) + ", 202");
    EXPECT_EQ(c[ctl + "\\MiscStatus"]["@"], "0");
    EXPECT_EQ(c[ctl + "\\MiscStatus\\1"]["@"], "132497");
    EXPECT_EQ(c[ctl + "\\TypeLib"]["@"], "{B92B9E50-989D-11D4-B2BF-00105AD44020}");
    EXPECT_EQ(c[ctl + "\\Version"]["@"], "1.0");
    EXPECT_EQ(c[ctl + "\\verb\\0"]["@"], "&Properties, 0, 2");
    for (const char* k : {"Programmable", "Control", "Insertable"}) EXPECT_TRUE(c.count(ctl + "\\" + k)) << k;
    // The categories.
    for (const char* cat : {"{40FC6ED3-2438-11CF-A3DB-080036F12502}", "{40FC6ED4-2438-11CF-A3DB-080036F12502}",
                            "{7DD95801-9882-11CF-9FA9-00AA006C42C4}", "{7DD95802-9882-11CF-9FA9-00AA006C42C4}"})
        EXPECT_TRUE(c.count(ctl + "\\Implemented Categories\\" + cat)) << cat;
    // A page's script.
    const std::string page = "CLSID\\{C2D4C3B6-992B-11D4-B2C0-00105AD44020}";
    EXPECT_EQ(c[page]["@"], "BdxSignCommunicationProp Class");
    EXPECT_TRUE(c.count(page + "\\Programmable"));
    EXPECT_EQ(c[page + "\\InprocServer32"], (Values{{"@", kModule}, {"ThreadingModel", "Apartment"}}));
    EXPECT_EQ(c["Vexilstr.BdxSignCommunicationProp"]["@"], "BdxSignCommunicationProp Class");
    EXPECT_EQ(c["Vexilstr.BdxSignCommunicationProp\\CurVer"]["@"], "Vexilstr.BdxSignCommunicationProp.1");
    EXPECT_EQ(c["Vexilstr.VexilStringUpdateCtrlProps.1\\CLSID"]["@"], "{AAF7BA71-9B8D-11D4-B2C9-00105AD44020}");
    EXPECT_EQ(c["Vexilstr.CVexilStringUpdateCtrlAbout.1\\CLSID"]["@"], "{AAF7BA77-9B8D-11D4-B2C9-00105AD44020}");
    // The type library.
    const std::string lib = "TypeLib\\{B92B9E50-989D-11D4-B2BF-00105AD44020}\\1.0";
    EXPECT_EQ(c[lib]["@"], "Vexil String Update Control");
    EXPECT_EQ(c[lib + "\\409\\linux"]["@"], kModule);
    EXPECT_EQ(c["Interface\\{B92B9E5C-989D-11D4-B2BF-00105AD44020}\\TypeLib"],
              (Values{{"@", "{B92B9E50-989D-11D4-B2BF-00105AD44020}"}, {"Version", "1.0"}}));
    // Nothing else: 4 classes' keys, categories and the library.
    EXPECT_EQ(c.size(), 19u + 3u * 8u + 4u + 4u + 8u);
}

TEST(Registration, ReplacedKeysLoseWhatWasBelowThem) {
    vexil::test_support::TempDir dir;
    const auto reg = dir.path() / "registry.ini";
    // Seeds two leftovers under the control's key: a subkey that the script does not write, and an
    // InprocServer32 holding an old path and an additional value.
    writeAll(reg, std::string("[") + kControl + "\\Stale]\r\n@=old\r\n[" + kControl +
                      "\\InprocServer32]\r\n@=/old/libvexilstr.so\r\nExtra=1\r\n");
    ASSERT_TRUE(registerServer(reg, kModule));
    auto c = contents(reg);
    EXPECT_FALSE(c.count(std::string(kControl) + "\\Stale"));
    // The two values are "@" and ThreadingModel. Had registration only written over the old
    // section, Extra would have survived and made it three.
    EXPECT_EQ(c[std::string(kControl) + "\\InprocServer32"].size(), 2u);
    EXPECT_EQ(c[std::string(kControl) + "\\InprocServer32"]["@"], kModule);
}

TEST(Registration, UnregisteringGivesBackTheOtherContentByteForByte) {
    vexil::test_support::TempDir dir;
    const auto reg = dir.path() / "registry.ini";
    // Each section is a near miss for the cleanup: the shared root CLSID with an empty value, a
    // foreign class, this library's id under version 2.0, and a section with the control's own
    // name that holds a foreign value. Unregistration has to take out its own entries from among
    // these and leave the comment, the order and the line ends alone.
    const std::string original =
        "; other components\r\n[CLSID]\r\n@=\r\n[CLSID\\{11111111-2222-3333-4444-555555555555}]\r\n@=Other\r\n"
        "[TypeLib\\{B92B9E50-989D-11D4-B2BF-00105AD44020}\\2.0]\r\n@=a later version\r\n"
        "[Vexilstr.VexilStringUpdateCtrl]\r\nNote=kept\r\n";
    writeAll(reg, original);
    ASSERT_TRUE(registerServer(reg, kModule));
    // Without this check the test would also pass if registration wrote nothing at all.
    ASSERT_NE(readAll(reg), original);
    ASSERT_TRUE(registerServer(reg, kModule));  // twice is once
    ASSERT_TRUE(unregisterServer(reg, kModule));
    EXPECT_EQ(readAll(reg), original);
    // With nothing left to remove, a second unregistration still succeeds and must not touch the
    // bytes.
    ASSERT_TRUE(unregisterServer(reg, kModule));
    EXPECT_EQ(readAll(reg), original);
}

TEST(Registration, AFreshFileLosesEverySectionAgainAndTheRootStays) {
    vexil::test_support::TempDir dir;
    const auto reg = dir.path() / "registry.ini";
    writeAll(reg, "[CLSID]\r\n@=\r\n");
    ASSERT_TRUE(registerServer(reg, kModule));
    ASSERT_TRUE(unregisterServer(reg, kModule));
    // All classes below the root are gone, yet the root section stays with its empty value,
    // because it was there before registration.
    EXPECT_EQ(readAll(reg), "[CLSID]\r\n@=\r\n");
    // No file: unregistration creates none.
    const auto none = dir.path() / "none.ini";
    ASSERT_TRUE(unregisterServer(none, kModule));
    EXPECT_FALSE(std::filesystem::exists(none));
    // No stray working copies.
    int files = 0;
    // Each regular file adds 1. The only one expected is registry.ini, so a temporary file left
    // beside it, or a none.ini, would show here.
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) files += e.is_regular_file();
    EXPECT_EQ(files, 1);
}

TEST(Registration, AnotherWriterTakingTheProfileLockLosesNothingBesideTwoHosts) {
    vexil::test_support::TempDir dir;
    const auto reg = dir.path() / "registry.ini";
    ASSERT_TRUE(registerServer(reg, kModule));
    // Shared between the threads without a lock, hence atomic: the main thread sets done, and both
    // hosts may raise failures at once.
    std::atomic<bool> done{false};
    std::atomic<int> failures{0};
    // Two hosts registering and unregistering all the while.
    std::vector<std::thread> hosts;
    // Host 0 only registers and host 1 only unregisters. The loop counter is captured by value
    // because it changes while the threads run; the rest is captured by reference and outlives
    // them through the join below.
    for (int h = 0; h < 2; ++h)
        hosts.emplace_back([&, h] {
            while (!done)
                if (!(h == 0 ? registerServer(reg, kModule) : unregisterServer(reg, kModule))) ++failures;
        });
    // The third writer, on the main thread. If a host read the file, changed it and wrote it back
    // without holding the lock throughout, a section added in between would vanish.
    ProfileFile other(reg);
    constexpr int kSections = 150;
    for (int i = 0; i < kSections; ++i)
        ASSERT_TRUE(other.writeString("Other\\" + std::to_string(i), "Value", std::to_string(i)));
    done = true;
    // Joined before anything is counted, so failures is final and no host is rewriting the file
    // while the sections are read back.
    for (auto& t : hosts) t.join();
    EXPECT_EQ(failures, 0);
    int lost = 0;
    // The default "lost" can never equal a number's text, so a missing section and a wrong value
    // both add 1.
    for (int i = 0; i < kSections; ++i)
        lost += other.getString("Other\\" + std::to_string(i), "Value", "lost") != std::to_string(i);
    EXPECT_EQ(lost, 0);
}

}  // namespace
}  // namespace vexil::str::test
