#include "platform/profile.h"

#include <cerrno>
#include <random>
#include <unordered_set>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/cp1252.h"
#include "platform/number_text.h"
#include "platform/regular_file.h"

namespace vexil {

namespace {

// ---- the file on disk -------------------------------------------------------

struct FileState {
    bool exists = false;
    bool readable = true;  ///< false: it exists (or may) but could not be read
    std::string text;
    struct stat st {};
};

FileState readFile(const std::filesystem::path& path) {
    FileState f;
    // A FIFO or a device under the name is refused, never waited on.
    FileRefusal why = FileRefusal::None;
    const int fd = openRegularFile(path, Links::Follow, &why);
    if (fd < 0) {
        f.readable = why == FileRefusal::Missing;
        return f;
    }
    f.exists = true;
    if (::fstat(fd, &f.st) != 0) {
        f.readable = false;
        ::close(fd);
        return f;
    }
    char buf[16384];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n > 0) {
            f.text.append(buf, static_cast<std::size_t>(n));
        } else if (n == 0) {
            break;
        } else if (errno != EINTR) {
            f.readable = false;
            break;
        }
    }
    ::close(fd);
    return f;
}

bool writeAll(int fd, const std::string& data) {
    std::size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// Missing folders above a new file, created as the base-directory convention
// of the desktop asks for settings folders: mode 0700.
bool makeFolders(const std::filesystem::path& dir) {
    if (dir.empty()) return true;
    struct stat st {};
    if (::stat(dir.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
    if (errno != ENOENT) return false;
    if (dir.has_parent_path() && dir.parent_path() != dir && !makeFolders(dir.parent_path())) return false;
    return ::mkdir(dir.c_str(), 0700) == 0 || errno == EEXIST;
}

std::string randomSuffix() {
    static constexpr char kChars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    thread_local std::mt19937 gen{std::random_device{}()};
    std::uniform_int_distribution<std::size_t> pick(0, sizeof kChars - 2);
    std::string s(8, 'x');
    for (char& c : s) c = kChars[pick(gen)];
    return s;
}

// Writes `text` to a temporary file beside `path` and renames it over `path`.
bool replaceFile(const std::filesystem::path& path, const FileState& old, const std::string& text) {
    std::filesystem::path target = path;
    struct stat lst {};
    if (::lstat(path.c_str(), &lst) == 0 && S_ISLNK(lst.st_mode)) {
        std::error_code ec;
        target = std::filesystem::canonical(path, ec);
        if (ec) return false;
    }
    const std::filesystem::path dir = target.parent_path();
    if (!old.exists && !makeFolders(dir)) return false;

    std::filesystem::path temp;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temp = dir / ("." + target.filename().string() + "." + randomSuffix() + ".tmp");
        // A new file gets the usual mode less the umask; an old one its own mode below.
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, old.exists ? 0600 : 0666);
        if (fd < 0 && errno != EEXIST) return false;
    }
    if (fd < 0) return false;

    bool ok = writeAll(fd, text);
    if (ok && old.exists) {
        if (old.st.st_uid != ::geteuid() || old.st.st_gid != ::getegid()) {
            // Only a privileged writer may give the file back to its owner; any
            // other writer leaves it its own, as every rewrite of a file does.
            const int rc = ::fchown(fd, old.st.st_uid, old.st.st_gid);
            static_cast<void>(rc);
        }
        ok = ::fchmod(fd, old.st.st_mode & 07777) == 0;
    }
    ok = ok && ::fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    ok = ok && ::rename(temp.c_str(), target.c_str()) == 0;
    if (!ok) {
        ::unlink(temp.c_str());
        return false;
    }
    const int dfd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);  // the rename itself durable; a failure here loses nothing already written
        ::close(dfd);
    }
    return true;
}

// ---- lines ------------------------------------------------------------------

bool isBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view trim(std::string_view s) {
    while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
    return s;
}

bool sameName(std::string_view a, std::string_view b) {
    a = trim(a);
    b = trim(b);
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (cp1252::toLower(static_cast<unsigned char>(a[i])) != cp1252::toLower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

enum class Kind { Other, Section, Key };

struct Line {
    std::size_t begin = 0;       ///< first byte
    std::size_t contentEnd = 0;  ///< end of the text, before CR LF or LF
    std::size_t next = 0;        ///< first byte of the next line
    bool hasEnd = false;         ///< ends in LF
    Kind kind = Kind::Other;
    std::string_view name;   ///< section or key name, trimmed
    std::string_view value;  ///< key value, trimmed, quotes still on
};

std::vector<Line> splitLines(std::string_view text) {
    std::vector<Line> lines;
    bool inSection = false;
    std::size_t pos = 0;
    while (pos < text.size()) {
        Line l;
        l.begin = pos;
        const std::size_t lf = text.find('\n', pos);
        l.hasEnd = lf != std::string_view::npos;
        l.next = l.hasEnd ? lf + 1 : text.size();
        l.contentEnd = l.hasEnd ? lf : text.size();
        if (l.contentEnd > l.begin && text[l.contentEnd - 1] == '\r') --l.contentEnd;
        pos = l.next;

        const std::string_view content = trim(text.substr(l.begin, l.contentEnd - l.begin));
        if (!content.empty() && content.front() == '[') {
            const std::size_t close = content.rfind(']');
            if (close != std::string_view::npos) {
                l.kind = Kind::Section;
                l.name = trim(content.substr(1, close - 1));
                inSection = true;
            }
        } else if (inSection && !content.empty() && content.front() != ';') {
            const std::size_t eq = content.find('=');
            if (eq != std::string_view::npos && !trim(content.substr(0, eq)).empty()) {
                l.kind = Kind::Key;
                l.name = trim(content.substr(0, eq));
                l.value = trim(content.substr(eq + 1));
            }
        }
        lines.push_back(l);
    }
    return lines;
}

std::string_view unquote(std::string_view v) {
    if (v.size() >= 2 && v.front() == '"' && v.back() == '"') return v.substr(1, v.size() - 2);
    return v;
}

// Index of the first header of `section`, or lines.size().
std::size_t findSection(const std::vector<Line>& lines, std::string_view section) {
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (lines[i].kind == Kind::Section && sameName(lines[i].name, section)) return i;
    return lines.size();
}

// The line after the last one of the section whose header is at `header`.
std::size_t sectionEnd(const std::vector<Line>& lines, std::size_t header) {
    std::size_t i = header + 1;
    while (i < lines.size() && lines[i].kind != Kind::Section) ++i;
    return i;
}

std::size_t findKey(const std::vector<Line>& lines, std::size_t header, std::string_view key) {
    if (header >= lines.size()) return lines.size();
    const std::size_t end = sectionEnd(lines, header);
    for (std::size_t i = header + 1; i < end; ++i)
        if (lines[i].kind == Kind::Key && sameName(lines[i].name, key)) return i;
    return lines.size();
}

// The line end of the file's first line; CR LF for a file without one.
std::string_view lineEnd(std::string_view text) {
    const std::size_t lf = text.find('\n');
    if (lf != std::string_view::npos && (lf == 0 || text[lf - 1] != '\r')) return "\n";
    return "\r\n";
}

// Ends the last line of `text` before something is appended: a file whose
// last line stops at a lone CR gets the LF that completes it, so the CR does
// not stay in that line's value; one without any line end gets `eol`.
void endLine(std::string& text, std::string_view eol) {
    if (text.empty() || text.back() == '\n') return;
    if (text.back() == '\r') text.push_back('\n');
    else text.append(eol);
}

bool storableKey(std::string_view key) {
    return !key.empty() && key.front() != '[' && key.front() != ';' &&
           key.find_first_of("=\r\n") == std::string_view::npos;
}

bool storableSection(std::string_view section) { return section.find_first_of("\r\n") == std::string_view::npos; }

// The text without the lines marked in `drop`.
std::string withoutLines(std::string_view text, const std::vector<Line>& lines, const std::vector<bool>& drop) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (!drop[i]) out.append(text.substr(lines[i].begin, lines[i].next - lines[i].begin));
    return out;
}

// The file as one read saw it; a missing or unreadable file reads as empty.
struct Snapshot {
    std::string text;
    std::vector<Line> lines;
    explicit Snapshot(const std::filesystem::path& path) : text(readFile(path).text), lines(splitLines(text)) {}
};

}  // namespace

std::string ProfileFile::getString(std::string_view section, std::string_view key, std::string_view def,
                                   std::size_t bufferSize) const {
    const Snapshot snap(path_);
    const std::size_t k = findKey(snap.lines, findSection(snap.lines, section), key);
    std::string_view v = k < snap.lines.size() ? unquote(snap.lines[k].value) : def;
    if (bufferSize == 0) return {};
    if (bufferSize != kNoLimit && v.size() > bufferSize - 1) v = v.substr(0, bufferSize - 1);
    return std::string(v);
}

long ProfileFile::getInt(std::string_view section, std::string_view key, long def) const {
    const Snapshot snap(path_);
    const std::size_t k = findKey(snap.lines, findSection(snap.lines, section), key);
    if (k >= snap.lines.size()) return def;
    // A sign, the leading digits; past the range the value stays at its limit.
    const IntegerForm form{.plusSign = true, .trailingText = true, .saturate = true};
    return parseInteger<long>(unquote(snap.lines[k].value), form).value_or(def);
}

bool ProfileFile::hasKey(std::string_view section, std::string_view key) const {
    const Snapshot snap(path_);
    return findKey(snap.lines, findSection(snap.lines, section), key) < snap.lines.size();
}

namespace {

/// A name folded to one letter case, to compare names in a set.
std::string folded(std::string_view name) {
    std::string out(trim(name));
    for (char& c : out) c = static_cast<char>(cp1252::toLower(static_cast<unsigned char>(c)));
    return out;
}

// Key and value pairs of `section` in `text`, each key once (its first line).
std::vector<std::pair<std::string, std::string>> entriesOf(const std::string& text, std::string_view section) {
    const std::vector<Line> lines = splitLines(text);
    std::vector<std::pair<std::string, std::string>> out;
    const std::size_t header = findSection(lines, section);
    if (header >= lines.size()) return out;
    const std::size_t end = sectionEnd(lines, header);
    // Each name once, in one pass: a long section costs no more than its lines.
    std::unordered_set<std::string> seen;
    for (std::size_t i = header + 1; i < end; ++i) {
        if (lines[i].kind != Kind::Key) continue;
        if (seen.insert(folded(lines[i].name)).second) out.emplace_back(lines[i].name, unquote(lines[i].value));
    }
    return out;
}

// Section names of `text` in order, each once (its first header), in one
// pass: a file of many sections costs no more than its lines.
std::vector<std::string> sectionsOf(const std::string& text) {
    std::vector<std::string> out;
    std::unordered_set<std::string> seen;
    for (const Line& l : splitLines(text))
        if (l.kind == Kind::Section && seen.insert(folded(l.name)).second) out.emplace_back(l.name);
    return out;
}

std::vector<std::string> keysOf(const std::string& text, std::string_view section) {
    std::vector<std::string> out;
    for (auto& [k, v] : entriesOf(text, section)) out.push_back(std::move(k));
    return out;
}

// `text` with `key` of `section` set to `value` (nullopt deletes it); false
// when a name cannot be stored.
bool writeInText(std::string& text, std::string_view section, std::string_view key,
                 std::optional<std::string_view> value) {
    section = trim(section);
    key = trim(key);
    if (!storableSection(section) || !storableKey(key)) return false;
    if (value) value = value->substr(0, value->find_first_of("\r\n"));

    const std::vector<Line> lines = splitLines(text);
    const std::size_t header = findSection(lines, section);
    const std::string_view eol = lineEnd(text);
    std::string out;

    if (!value) {
        if (header >= lines.size()) return true;
        std::vector<bool> drop(lines.size(), false);
        bool any = false;
        const std::size_t end = sectionEnd(lines, header);
        for (std::size_t i = header + 1; i < end; ++i)
            if (lines[i].kind == Kind::Key && sameName(lines[i].name, key)) drop[i] = any = true;
        if (!any) return true;
        out = withoutLines(text, lines, drop);
    } else if (header < lines.size()) {
        const std::size_t k = findKey(lines, header, key);
        if (k < lines.size()) {
            const Line& l = lines[k];
            // A line that already reads as the new value keeps its own layout.
            if (unquote(l.value) == unquote(trim(*value))) return true;
            out.append(text, 0, l.begin);
            out.append(l.name).append("=").append(*value);
            out.append(text, l.contentEnd, std::string::npos);
        } else {
            // After the section's last key, or right after its header.
            std::size_t anchor = header;
            const std::size_t end = sectionEnd(lines, header);
            for (std::size_t i = header + 1; i < end; ++i)
                if (lines[i].kind == Kind::Key) anchor = i;
            const Line& a = lines[anchor];
            out.append(text, 0, a.next);
            if (!a.hasEnd) endLine(out, eol);
            out.append(key).append("=").append(*value).append(eol);
            out.append(text, a.next, std::string::npos);
        }
    } else {
        out = text;
        if (!out.empty()) {
            endLine(out, eol);
            if (!lines.empty() &&
                !trim(std::string_view(text).substr(lines.back().begin, lines.back().contentEnd - lines.back().begin))
                     .empty())
                out.append(eol);
        }
        out.append("[").append(section).append("]").append(eol);
        out.append(key).append("=").append(*value).append(eol);
    }
    text = std::move(out);
    return true;
}

void deleteSectionInText(std::string& text, std::string_view section) {
    section = trim(section);
    const std::vector<Line> lines = splitLines(text);
    std::vector<bool> drop(lines.size(), false);
    bool any = false;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].kind != Kind::Section || !sameName(lines[i].name, section)) continue;
        const std::size_t end = sectionEnd(lines, i);
        for (std::size_t j = i; j < end; ++j) drop[j] = true;
        any = true;
        i = end - 1;
    }
    if (!any) return;
    // Removing the file's last sections also takes the blank line that a
    // write put before the first of them, so adding a section and removing
    // it again gives back the file as it was.
    std::size_t tail = lines.size();
    while (tail > 0 && drop[tail - 1]) --tail;
    auto blank = [&](std::size_t i) {
        return trim(std::string_view(text).substr(lines[i].begin, lines[i].contentEnd - lines[i].begin)).empty();
    };
    if (tail < lines.size() && tail >= 2 && blank(tail - 1) && !blank(tail - 2)) drop[tail - 1] = true;
    text = withoutLines(text, lines, drop);
}

/// Holds the advisory lock of the folder of a profile file for a
/// read-modify-write, so that two programs (or two copies of one) that
/// change the same file at once do not lose each other's changes. Readers
/// take no lock: a write is one rename, so they never see half a file.
class WriteLock {
public:
    explicit WriteLock(const std::filesystem::path& file) {
        const std::filesystem::path dir = file.parent_path();
        fd_ = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd_ >= 0)
            while (::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {}
    }
    ~WriteLock() {
        if (fd_ >= 0) ::close(fd_);  // closing releases the lock
    }
    WriteLock(const WriteLock&) = delete;
    WriteLock& operator=(const WriteLock&) = delete;

private:
    int fd_ = -1;
};

}  // namespace

bool ProfileFile::writeString(std::string_view section, std::string_view key, std::optional<std::string_view> value) {
    return update([&](ProfileEdit& edit) { return edit.writeString(section, key, value); });
}

bool ProfileFile::deleteSection(std::string_view section) {
    return update([&](ProfileEdit& edit) { return edit.deleteSection(section); });
}

bool ProfileFile::update(const std::function<bool(ProfileEdit&)>& change) {
    const WriteLock lock(path_);
    const FileState old = readFile(path_);
    if (!old.readable) return false;
    ProfileEdit edit(old.text);
    if (!change(edit)) return false;
    if (edit.text() == old.text) return true;
    return replaceFile(path_, old, edit.text());
}

ProfileEdit::ProfileEdit(std::string text) : text_(std::move(text)) {}

std::string ProfileEdit::getString(std::string_view section, std::string_view key, std::string_view def) const {
    const std::vector<Line> lines = splitLines(text_);
    const std::size_t k = findKey(lines, findSection(lines, section), key);
    return std::string(k < lines.size() ? unquote(lines[k].value) : def);
}

std::vector<std::pair<std::string, std::string>> ProfileEdit::entries(std::string_view section) const {
    return entriesOf(text_, section);
}

bool ProfileEdit::writeString(std::string_view section, std::string_view key, std::optional<std::string_view> value) {
    return writeInText(text_, section, key, value);
}

bool ProfileEdit::deleteSection(std::string_view section) {
    deleteSectionInText(text_, section);
    return true;
}

bool ProfileEdit::replaceSection(std::string_view section,
                                 const std::vector<std::pair<std::string, std::string>>& entries) {
    section = trim(section);
    if (!storableSection(section)) return false;
    for (const auto& [key, value] : entries)
        if (!storableKey(trim(key))) return false;
    deleteSectionInText(text_, section);
    // Appended as writes to a missing section would append it, in one step.
    const std::string_view eol = lineEnd(text_);
    if (!text_.empty()) {
        endLine(text_, eol);
        const std::size_t lastStart = text_.rfind('\n', text_.size() - 2);
        const std::string_view last =
            std::string_view(text_).substr(lastStart == std::string::npos ? 0 : lastStart + 1);
        if (!trim(last.substr(0, last.find_first_of("\r\n"))).empty()) text_.append(eol);
    }
    text_.append("[").append(section).append("]").append(eol);
    for (const auto& [key, value] : entries) {
        const std::string_view v = std::string_view(value).substr(0, value.find_first_of("\r\n"));
        text_.append(trim(key)).append("=").append(v).append(eol);
    }
    return true;
}

std::vector<std::string> ProfileFile::sections() const { return sectionsOf(readFile(path_).text); }

std::vector<std::string> ProfileFile::keys(std::string_view section) const {
    return keysOf(readFile(path_).text, section);
}

std::vector<std::string> ProfileEdit::sections() const { return sectionsOf(text_); }

std::vector<std::string> ProfileEdit::keys(std::string_view section) const { return keysOf(text_, section); }

std::vector<std::pair<std::string, std::string>> ProfileFile::entries(std::string_view section) const {
    return entriesOf(readFile(path_).text, section);
}

}  // namespace vexil
