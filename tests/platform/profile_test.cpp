/*
 * Checks reading, writing and batched editing of INI-style text through ProfileFile, using real
 * files in temporary folders. One sample of awkward lines feeds the cases for strings, integers
 * and listings. The table of writes starts from given bytes, runs an operation and compares the
 * whole file, so a change outside the intended line fails too. The remaining tests look at what
 * surrounds the text: mode, owner, links and leftover files, writes that must fail, several
 * processes adding to one file, and updates that are stored as a whole or not at all.
 */
#include "platform/profile.h"

#include <climits>
#include <functional>
#include <vector>

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/support/files.h"

namespace vexil {
namespace {

using test_support::readFile;
using test_support::TempDir;
using test_support::writeFile;
using ::testing::ElementsAre;
using ::testing::Pair;

// The input must hold bare LF ends, since an existing CR LF would become CR CR LF. A last line
// without an end stays that way, so the unfinished last line of kSample survives the change.
std::string withCrLf(const std::string& lf) {
    std::string out;
    for (char c : lf) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

// One file holding the awkward lines; read once with LF and once with CR LF ends.
// It has no final line end.
const std::string kSample = "; comment=not a key\n"
                            "orphan=before any section\n"
                            "[Settings]\n"
                            "Name = Main St  \n"
                            "Quoted=\"  padded  \"\n"
                            "HalfQuote=\"abc\n"
                            "Empty=\n"
                            "Formula=a=b=c\n"
                            "NoEquals\n"
                            ";Commented=1\n"
                            "   Spaced Key\t=  v \n"
                            "Dup=first\n"
                            "Dup=second\n"
                            "=nameless\n"
                            "[settings]\n"
                            "Late=hidden\n"
                            "[ Other ] trailing\n"
                            "X=1\n"
                            "[Caf\xC9]\n"
                            "Accent=yes\n"
                            "[Numbers]\n"
                            "Plus=+42\n"
                            "Minus=-17\n"
                            "Lead=12abc\n"
                            "Letters=abc\n"
                            "Sign=-\n"
                            "Quoted=\"7\"\n"
                            "Big=99999999999999999999\n"
                            "Small=-99999999999999999999\n"
                            "Blank=\n"
                            "[Tail]\n"
                            "Last=no line end";

// A missing key gives the default, while a key with an empty value gives the empty text. hasKey is
// therefore checked beside each read: it is what tells the two apart when the default is empty as
// well.
TEST(ProfileRead, StringsKeysAndBuffers) {
    struct Case {
        const char* section;
        const char* key;
        const char* def;
        // Counts the closing zero byte of a C buffer: 5 leaves room for the four letters of
        // "Main", and both 1 and 0 leave room for nothing.
        std::size_t buffer;
        const char* expected;
        // Does not depend on the buffer: a value cut down to nothing still belongs to a key that
        // exists.
        bool has;
    };
    const std::size_t all = ProfileFile::kNoLimit;
    // Names match without regard to case or outer blanks, also for the accented letter, whose two
    // cases are the bytes C9 and E9 in Latin-1. A line splits at its first '=', so Formula keeps
    // "a=b=c". A pair of quotes around a value is dropped and the blanks inside it stay, while a
    // single quote is part of the value. Of sections or keys with the same name the first one
    // counts.
    const Case cases[] = {
        {"Settings", "Name", "d", all, "Main St", true},
        {"SETTINGS", "nAmE", "d", all, "Main St", true},
        {"  Settings ", " Name ", "d", all, "Main St", true},
        {"Settings", "Quoted", "d", all, "  padded  ", true},
        {"Settings", "HalfQuote", "d", all, "\"abc", true},
        {"Settings", "Empty", "d", all, "", true},
        {"Settings", "Missing", "d", all, "d", false},
        {"Settings", "Formula", "d", all, "a=b=c", true},
        {"Settings", "NoEquals", "d", all, "d", false},
        {"Settings", ";Commented", "d", all, "d", false},
        {"Settings", "Commented", "d", all, "d", false},
        {"Settings", "spaced key", "d", all, "v", true},
        {"Settings", "Dup", "d", all, "first", true},
        {"Settings", "", "d", all, "d", false},
        {"Settings", "Late", "d", all, "d", false},  // in the second [settings]: not seen
        {"", "orphan", "d", all, "d", false},
        {"Other", "X", "d", all, "1", true},
        {"CAF\xC9", "accent", "d", all, "yes", true},
        {"caf\xE9", "ACCENT", "d", all, "yes", true},
        {"Tail", "Last", "d", all, "no line end", true},
        {"Nowhere", "Name", "fallback", all, "fallback", false},
        // A read into an n-byte buffer gives at most n-1 bytes, default included.
        {"Settings", "Name", "d", 5, "Main", true},
        {"Settings", "Name", "d", 8, "Main St", true},
        {"Settings", "Name", "d", 1, "", true},
        {"Settings", "Name", "d", 0, "", true},
        {"Settings", "Missing", "default", 4, "def", false},
    };
    TempDir dir;
    for (const bool crlf : {false, true}) {
        ProfileFile file(dir / (crlf ? "crlf.ini" : "lf.ini"));
        writeFile(file.path(), crlf ? withCrLf(kSample) : kSample);
        for (const Case& c : cases) {
            // Names the line ends and the key in a failure message; the loops alone would not show
            // which row failed.
            SCOPED_TRACE(std::string(crlf ? "CR LF " : "LF ") + c.section + "/" + c.key);
            EXPECT_EQ(file.getString(c.section, c.key, c.def, c.buffer), c.expected);
            EXPECT_EQ(file.hasKey(c.section, c.key), c.has);
        }
    }
}

// The number is read from the front of the value, after its quotes are removed: "12abc" gives 12.
// A value without digits, a lone sign and an empty value all give the default, here -5, which no
// row holds as a real number. Values too large for a long stop at its limits.
TEST(ProfileRead, Integers) {
    struct Case {
        const char* key;
        long expected;
    };
    const Case cases[] = {
        {"Plus", 42},  {"Minus", -17},    {"Lead", 12},  {"Letters", -5},     {"Sign", -5},
        {"Quoted", 7}, {"Big", LONG_MAX}, {"Blank", -5}, {"Small", LONG_MIN}, {"Missing", -5},
    };
    TempDir dir;
    ProfileFile file(dir / "n.ini");
    writeFile(file.path(), kSample);
    for (const Case& c : cases) EXPECT_EQ(file.getInt("numbers", c.key, -5), c.expected) << c.key;
    // A missing file reads like a missing key, so the caller gets its default and no error.
    EXPECT_EQ(ProfileFile(dir / "absent.ini").getInt("Numbers", "Plus", 3), 3);
}

TEST(ProfileRead, Enumerates) {
    TempDir dir;
    ProfileFile file(dir / "e.ini");
    writeFile(file.path(), withCrLf(kSample));
    // Names come in file order and in the spelling first met. The second [settings] adds no entry,
    // and "[ Other ] trailing" is listed without its inner blanks and the text behind the bracket.
    EXPECT_THAT(file.sections(), ElementsAre("Settings", "Other", "Caf\xC9", "Numbers", "Tail"));
    // Left out are the comment, the line without '=', the line without a name, the second Dup, and
    // Late, which stands in the second section of that name.
    EXPECT_THAT(file.keys("settings"),
                ElementsAre("Name", "Quoted", "HalfQuote", "Empty", "Formula", "Spaced Key", "Dup"));
    EXPECT_THAT(
        file.entries("Settings"),
        ElementsAre(Pair("Name", "Main St"), Pair("Quoted", "  padded  "), Pair("HalfQuote", "\"abc"),
                    Pair("Empty", ""), Pair("Formula", "a=b=c"), Pair("Spaced Key", "v"), Pair("Dup", "first")));
    EXPECT_TRUE(file.keys("Nowhere").empty());
    EXPECT_TRUE(ProfileFile(dir / "absent.ini").sections().empty());
}

// The same ProfileFile object is used throughout while writeFile changes the file behind its back.
// Contents kept from the first read would show up as State=1.
TEST(ProfileRead, SeesAnotherWritersChanges) {
    TempDir dir;
    ProfileFile file(dir / "shared.ini");
    writeFile(file.path(), "[Job]\nState=1\n");
    EXPECT_EQ(file.getString("Job", "State"), "1");
    writeFile(file.path(), "[Job]\nState=2\nOwner=other\n");
    EXPECT_EQ(file.getString("Job", "State"), "2");
    // A write starts from what is on disk now, not from an earlier read.
    ASSERT_TRUE(file.writeString("Job", "State", "3"));
    // Owner was added by the other writer, so its survival shows that the write read the file
    // again before replacing it.
    EXPECT_EQ(readFile(file.path()), "[Job]\nState=3\nOwner=other\n");
    std::filesystem::remove(file.path());
    EXPECT_EQ(file.getString("Job", "State", "gone"), "gone");
}

// Each case: the file before (nullopt: no file), what is done, its result, the file after.
struct WriteCase {
    const char* name;
    std::optional<std::string> before;
    std::function<bool(ProfileFile&)> op;
    // True means that the wanted state holds, not that bytes were written: deleting a missing key
    // or storing the same value also gives true.
    bool result;
    // Compared as an optional, so nullopt also checks that no file was created.
    std::optional<std::string> after;
};

// The lambda copies the pointers, not the text, so the arguments must outlive the case; string
// literals do.
auto set(const char* s, const char* k, const char* v) {
    return [=](ProfileFile& f) { return f.writeString(s, k, v); };
}
auto del(const char* s, const char* k) {
    return [=](ProfileFile& f) { return f.deleteKey(s, k); };
}
auto dropSection(const char* s) {
    return [=](ProfileFile& f) { return f.deleteSection(s); };
}
// Runs two operations on one file, the second only if the first succeeds. Each one is a write of
// its own, so the second works on what the first stored.
auto both(std::function<bool(ProfileFile&)> a, std::function<bool(ProfileFile&)> b) {
    return [=](ProfileFile& f) { return a(f) && b(f); };
}

TEST(ProfileWrite, ChangesOnlyWhatItMust) {
    // Holds a comment, a note behind a value, an indented key and a blank line, all of which would
    // be lost if the file were rebuilt from its keys and values.
    const std::string lf = "; top\n[A]\nx = 1 ; note\n  y=2\n\n[B]\nz=3\n";
    // Added lines take the line end the file already uses, and a new file gets CR LF. A new key
    // goes after the section's last key, before the blank line that separates the next section. A
    // replaced line loses its spacing and its note, since the value runs to the end of the line,
    // but keeps the key's spelling. A value ends at its first line break, so "x\r\n[Evil]\nk=v"
    // stores just x. Writing changes the first of several equal keys, whereas deleting removes
    // every such line in the section, or every section of that name.
    const WriteCase cases[] = {
        {"new file in CR LF", std::nullopt, both(set("S", "k", "v"), set("S", "k2", "v2")), true,
         "[S]\r\nk=v\r\nk2=v2\r\n"},
        {"replace keeps the rest", lf, set("a", "X", "9"), true, "; top\n[A]\nx=9\n  y=2\n\n[B]\nz=3\n"},
        {"append after the last key", lf, set("A", "new", "5"), true,
         "; top\n[A]\nx = 1 ; note\n  y=2\nnew=5\n\n[B]\nz=3\n"},
        {"new section at the end", lf, set("C", "k", "v"), true, lf + "\n[C]\nk=v\n"},
        {"empty section gets its first key", "[A]\n[B]\nz=3\n", set("A", "k", ""), true, "[A]\nk=\n[B]\nz=3\n"},
        {"CR LF file keeps CR LF", withCrLf(lf), set("A", "new", "5"), true,
         withCrLf("; top\n[A]\nx = 1 ; note\n  y=2\nnew=5\n\n[B]\nz=3\n")},
        {"no final line end: append", "[A]\r\nx=1", set("A", "y", "2"), true, "[A]\r\nx=1\r\ny=2\r\n"},
        {"no final line end: new section", "[A]\nx=1", set("B", "k", "v"), true, "[A]\nx=1\n\n[B]\nk=v\n"},
        {"no final line end: replace", "[A]\nx=1", set("A", "x", "22"), true, "[A]\nx=22"},
        {"key name kept as written", "[A]\r\nMyKey=1\r\n", set("a", "MYKEY", "2"), true, "[A]\r\nMyKey=2\r\n"},
        {"first of duplicates written", "[A]\nd=1\nd=2\n[a]\nd=3\n", set("A", "d", "9"), true,
         "[A]\nd=9\nd=2\n[a]\nd=3\n"},
        {"keys before any section untouched", "k=0\n[A]\n", set("A", "k", "1"), true, "k=0\n[A]\nk=1\n"},
        {"same value: file untouched", lf, set("A", "y", "2"), true, lf},
        {"value cut at its line break", std::nullopt, set("J", "Time Stamp", "Wed Jan 02 02:03:55 1980\n"), true,
         "[J]\r\nTime Stamp=Wed Jan 02 02:03:55 1980\r\n"},
        {"no keys injected by a value", "[J]\n", set("J", "v", "x\r\n[Evil]\nk=v"), true, "[J]\nv=x\n"},
        {"delete key: every line of it in its section", "[A]\nx=1\nX=2\ny=3\n[B]\nx=4\n", del("A", "x"), true,
         "[A]\ny=3\n[B]\nx=4\n"},
        {"delete missing key", lf, del("A", "nope"), true, lf},
        {"delete from missing file creates none", std::nullopt, del("A", "x"), true, std::nullopt},
        {"delete section with its comments and blanks", "[A]\nx=1\n\n[B]\ny=2\n; about C\n[a]\nz=3\n[C]\n",
         dropSection("a"), true, "[B]\ny=2\n; about C\n[C]\n"},
        {"delete last section without line end", "[A]\nx=1\n[B]\ny=2", dropSection("B"), true, "[A]\nx=1\n"},
        {"delete missing section", lf, dropSection("Q"), true, lf},
        {"key with '=' refused", lf, set("A", "a=b", "1"), false, lf},
        {"empty key refused", lf, set("A", "  ", "1"), false, lf},
        {"key like a section refused", lf, set("A", "[B]", "1"), false, lf},
        {"key like a comment refused", lf, set("A", ";c", "1"), false, lf},
        {"key with a line break refused", lf, set("A", "a\nb", "1"), false, lf},
        {"section with a line break refused", lf, set("A\n[B", "k", "1"), false, lf},
    };
    TempDir dir;
    int n = 0;
    for (const WriteCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh name for each case, so that one starting without a file does not find the one
        // before it.
        ProfileFile file(dir / ("w" + std::to_string(n++) + ".ini"));
        if (c.before) writeFile(file.path(), *c.before);
        EXPECT_EQ(c.op(file), c.result);
        EXPECT_EQ(readFile(file.path()), c.after);
    }
}

// Covers the round trip by way of the reading methods, where the table above compares bytes.
TEST(ProfileWrite, ReadsBackWhatItWrote) {
    TempDir dir;
    ProfileFile file(dir / "sub" / "folder" / "resubmit.ini");  // missing folders are made
    ASSERT_TRUE(file.writeString("Resubmittals", "Resub1", "17"));
    ASSERT_TRUE(file.writeString("17", "Site Name", "Main St"));
    ASSERT_TRUE(file.writeString("17", "Empty", ""));
    ASSERT_TRUE(file.writeString("17", "Formula", "a=b"));
    EXPECT_EQ(file.getString("17", "site name"), "Main St");
    EXPECT_TRUE(file.hasKey("17", "Empty"));
    // The stored empty value wins over the default, because the key is there.
    EXPECT_EQ(file.getString("17", "Empty", "d"), "");
    EXPECT_EQ(file.getString("17", "Formula"), "a=b");
    EXPECT_EQ(file.getInt("Resubmittals", "Resub1", 0), 17);
    ASSERT_TRUE(file.deleteKey("17", "Empty"));
    EXPECT_FALSE(file.hasKey("17", "Empty"));
    ASSERT_TRUE(file.deleteSection("Resubmittals"));
    EXPECT_THAT(file.sections(), ElementsAre("17"));
    struct stat st {};
    ASSERT_EQ(::stat(file.path().parent_path().c_str(), &st), 0);
    // The folders made on the way are open to their owner alone.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

// A file whose last line stops at a lone CR: whatever is appended after it
// (a key of its section, a new section, a batch's section) completes that
// line, so its value keeps no CR.
TEST(ProfileWrite, AppendingAfterALastLineEndingInALoneCrKeepsItsValue) {
    TempDir dir;
    const auto path = dir / "VexilNET2.0.ini";
    // Three ways of adding text at the end of the file, each of which has to deal with the
    // unfinished last line.
    const std::vector<std::function<bool(ProfileFile&)>> appends = {
        [](ProfileFile& f) { return f.writeString("Paths", "PaintShopProPath", "/opt/paint"); },
        [](ProfileFile& f) { return f.writeString("FormPosition", "FormLeftPosition", "-15"); },
        [](ProfileFile& f) {
            return f.update([](ProfileEdit& e) {
                return e.replaceSection("FormPosition", {{"FormTopPosition", "1440"}});
            });
        },
    };
    for (const auto& append : appends) {
        // The final CR has no LF. Adding a full CR LF behind it would give CR CR LF, and the value
        // would then read as "/opt/vexil" plus a CR.
        writeFile(path, "[Paths]\r\nInstallPath=/opt/vexil\r");
        ProfileFile file(path);
        ASSERT_TRUE(append(file));
        EXPECT_EQ(file.getString("Paths", "InstallPath"), "/opt/vexil");
        const std::string text = readFile(path).value_or("");
        EXPECT_EQ(text.find("\r\r"), std::string::npos) << text;
    }
}

// A new section is set off by a blank line. Deleting the last section has to take that line along,
// or the file would grow by one blank line with each round of adding and deleting.
TEST(ProfileWrite, AddingASectionAndDeletingItGivesBackTheFile) {
    TempDir dir;
    const auto path = dir / "reg.ini";
    for (const std::string original : {"[A]\r\nx=1\r\n", "; note\n[A]\nx=1\n\n[B]\ny=2\n"}) {
        writeFile(path, original);
        ProfileFile file(path);
        ASSERT_TRUE(file.writeString("New", "k", "v"));
        ASSERT_TRUE(file.writeString("Newer", "k", "v"));
        // New goes first, while Newer still follows it, so a deletion in the middle and one at the
        // end are both covered.
        ASSERT_TRUE(file.deleteSection("New"));
        ASSERT_TRUE(file.deleteSection("Newer"));
        EXPECT_EQ(readFile(path), original);
    }
    // A blank line before a section in the middle stays.
    writeFile(path, "[A]\n\n[B]\n\n[C]\n");
    ASSERT_TRUE(ProfileFile(path).deleteSection("B"));
    EXPECT_EQ(readFile(path), "[A]\n\n[C]\n");
}

TEST(ProfileWrite, ReplacesTheFileKeepingModeAndLink) {
    TempDir dir;
    const auto target = dir / "real.ini";
    writeFile(target, "[A]\nx=1\n");
    // Set outright so that the umask has no say. A replacement file made with default permissions
    // would be likely to differ from 0640.
    ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
    // Only root can give a file away. For an ordinary user the owner checks below compare the
    // user's own ids.
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown(target.c_str(), 65534, 65534), 0);  // root gives the file back to its owner
    }
    struct stat before {};
    ASSERT_EQ(::stat(target.c_str(), &before), 0);
    // The link's target is relative, so it resolves against the link's folder and not against the
    // working directory.
    std::filesystem::create_symlink("real.ini", dir / "link.ini");

    ProfileFile viaLink(dir / "link.ini");
    ASSERT_TRUE(viaLink.writeString("A", "x", "2"));
    // Renaming the new file over the link itself would leave a plain file here and the old text in
    // real.ini.
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "link.ini"));
    EXPECT_EQ(readFile(target), "[A]\nx=2\n");
    struct stat after {};
    ASSERT_EQ(::stat(target.c_str(), &after), 0);
    EXPECT_EQ(after.st_mode & 07777, 0640u);
    EXPECT_EQ(after.st_uid, before.st_uid);
    EXPECT_EQ(after.st_gid, before.st_gid);
    // The old file exists until the rename, so the new one cannot have been given the same inode
    // number.
    EXPECT_NE(after.st_ino, before.st_ino);  // a new file renamed into place, not rewritten in place
    int entries = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path())) ++entries;
    // The two entries are real.ini and its link.
    EXPECT_EQ(entries, 2) << "a temporary file was left behind";
}

// Runs `op` where the test folder cannot be written: as an ordinary user with
// the folder made read-only, or, when the test runs as root (who may write
// anywhere), in a child that has given up root for the user nobody.
bool writeWithoutFolderAccess(const std::filesystem::path& folder, const std::function<bool()>& op) {
    // An ordinary user's own folder can be closed by its mode. For root the mode bits would not
    // stop the write, hence the child process below.
    if (::geteuid() != 0) {
        ::chmod(folder.c_str(), 0555);
        // The result is kept while the folder is opened again, so that later steps can use and
        // remove it.
        const bool ok = op();
        ::chmod(folder.c_str(), 0755);
        return ok;
    }
    ::chmod(folder.c_str(), 0755);
    // The folder was opened to 0755 first, because the child, once it is nobody, must still enter
    // it and read the file; only writing is to fail.
    const pid_t pid = ::fork();
    // Groups are given up before the user id, since after setuid the process may no longer change
    // them. The child reports by exit status: 1 for true, 0 for false, 2 if it stayed root. _exit
    // ends it here, so it does not run on into the parent's tests and cleanup.
    if (pid == 0) {
        if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(2);
        ::_exit(op() ? 1 : 0);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // Without this check a status of 2 would count as a failed write, which is just what the
    // callers expect, and the test would pass without having tried anything.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) != 2) << "could not drop privileges";
    return WIFEXITED(status) && WEXITSTATUS(status) == 1;
}

TEST(ProfileWrite, FailsWithoutHarmWhereItCannotWrite) {
    TempDir dir;
    const auto path = dir / "locked.ini";
    const std::string original = "[A]\r\nx=1\r\n";
    writeFile(path, original);
    ::chmod(path.c_str(), 0644);
    // The file itself is 0644 and its owner could write it. What fails is replacing it, which
    // needs write access to the folder.
    EXPECT_FALSE(writeWithoutFolderAccess(dir.path(), [&] { return ProfileFile(path).writeString("A", "x", "2"); }));
    EXPECT_FALSE(writeWithoutFolderAccess(dir.path(), [&] { return ProfileFile(path).deleteSection("A"); }));
    EXPECT_EQ(readFile(path), original);
    // Reading does not need that access and still works after the failed writes.
    EXPECT_EQ(ProfileFile(path).getString("A", "x"), "1");

    // A folder in the way is a file; the path is a folder (it cannot be read, so nothing is written).
    EXPECT_FALSE(ProfileFile(path / "inner.ini").writeString("A", "x", "1"));
    EXPECT_FALSE(ProfileFile(dir.path()).writeString("A", "x", "1"));
    EXPECT_EQ(ProfileFile(dir.path()).getString("A", "x", "d"), "d");
    int entries = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path())) ++entries;
    // Just locked.ini: the failed attempts left no temporary file.
    EXPECT_EQ(entries, 1);
}

// The file does not exist at the start, so the processes also compete to create it.
TEST(ProfileWrite, ProgramsWritingOneFileAtOnceLoseNothing) {
    // Four processes add 40 keys each to the same file at the same time.
    TempDir dir;
    const auto path = dir / "shared.ini";
    constexpr int kWriters = 4;
    constexpr int kKeys = 40;
    std::vector<pid_t> children;
    for (int w = 0; w < kWriters; ++w) {
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        // The child makes a new ProfileFile for each key. The write stands before "&& ok", so the
        // remaining keys are still tried after a failure, and the exit status tells the parent
        // whether all of them succeeded.
        if (pid == 0) {
            bool ok = true;
            for (int k = 0; k < kKeys; ++k)
                ok = ProfileFile(path).writeString("Index", "W" + std::to_string(w) + "K" + std::to_string(k), "v") &&
                     ok;
            ::_exit(ok ? 0 : 1);
        }
        children.push_back(pid);
    }
    // All writers must have ended before the keys are counted.
    for (pid_t pid : children) {
        int status = 0;
        ::waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    // The names W0K0 to W3K39 are all different, so 4 * 40 = 160 keys must be there. If one
    // process replaced the file from a copy read before another's write, that key would be
    // missing.
    EXPECT_EQ(ProfileFile(path).keys("Index").size(), static_cast<std::size_t>(kWriters * kKeys));
}

TEST(ProfileWrite, AnUpdateReadsOnceAndWritesOnce) {
    TempDir dir;
    const auto path = dir / "batch.ini";
    writeFile(path, "[Index]\r\nA=1\r\n[Old]\r\nx=1\r\n");
    ProfileFile file(path);
    // The steps work on one text in memory, each on the result of the one before. The && stops at
    // the first refused step, and the false it returns drops the whole update.
    EXPECT_TRUE(file.update([](ProfileEdit& edit) {
        EXPECT_EQ(edit.getString("Index", "a"), "1");
        return edit.deleteSection("Old") && edit.writeString("New", "k", "v") && edit.writeString("Index", "B", "2");
    }));
    // B joined [Index] although it was written after [New] was added, and the new section got its
    // blank line.
    EXPECT_EQ(readFile(path), "[Index]\r\nA=1\r\nB=2\r\n\r\n[New]\r\nk=v\r\n");
    // An edit that gives up, or holds a name that cannot be stored, writes nothing.
    EXPECT_FALSE(file.update([](ProfileEdit& edit) { return edit.writeString("Index", "C", "3") && false; }));
    EXPECT_FALSE(file.update([](ProfileEdit& edit) { return edit.writeString("Index", "bad=key", "3"); }));
    EXPECT_EQ(file.getString("Index", "C", "none"), "none");

    // A section replaced whole reads as the same writes one by one would give.
    ProfileFile oneByOne(dir / "one.ini");
    // Both files start from the same bytes, so the two ways can be compared byte for byte.
    writeFile(oneByOne.path(), *readFile(path));
    ASSERT_TRUE(oneByOne.deleteSection("Index") && oneByOne.writeString("Index", "Z", "26") &&
                oneByOne.writeString("Index", "Y", "25\r\n[Injected]"));
    ASSERT_TRUE(file.update([](ProfileEdit& edit) {
        // Like deleting and writing again, this puts [Index] at the end of the file and cuts Y's
        // value to 25.
        return edit.replaceSection("Index", {{"Z", "26"}, {"Y", "25\r\n[Injected]"}});
    }));
    EXPECT_EQ(readFile(path), readFile(oneByOne.path()));
    // One key that cannot be stored refuses the whole replacement.
    EXPECT_FALSE(file.update([](ProfileEdit& edit) { return edit.replaceSection("Index", {{"", "x"}}); }));
}

}  // namespace
}  // namespace vexil
