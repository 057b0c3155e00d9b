// Profile (ini) files with the platform's profile semantics: the private
// profile files of the suite (locbook.ini, resubmit.ini, vexilsim.ini, the
// device map) and the per-user application profiles.
//
//  - "[Section]" and "key=value" lines; section and key names match without
//    regard to letter case; blanks around names and values are dropped; a
//    value wholly inside double quotes loses them; LF or CR LF line ends.
//  - A missing file, section or key yields the caller's default.
//  - Every call reads the file afresh: another program may change it at any time.
//  - Writes replace the key's line, or append it at the end of its section,
//    creating the section at the end of the file; everything else stays byte
//    for byte. A new file is written with CR LF. A write goes to a temporary
//    file in the same folder that is renamed over the old one.
//  - Values are bytes in a single-byte code page (Windows-1252).
//
// Lines, as read:
//  - "[Name]" opens a section: the name runs to the last ']' of the line; a
//    line opening with '[' that has no ']' is no section and no key.
//  - "key=value" splits at the first '=' (so a value may hold '='). A line
//    without '=', one with an empty name ("=x"), a comment (first non-blank
//    ';') and a key before the first section are not keys; they are kept.
//  - "key=" is a key with an empty value: it reads as "", not as the default.
//  - Duplicates: the first section of a name is the one read and written,
//    and in it the first line of a key; later ones are kept but not seen.
//
// Writes:
//  - Added lines end like the file's first line (CR LF when it has none).
//    A line without a final line end gets one before a line is added after it.
//  - A replaced key line keeps the key's name as written in the file.
//  - A new section goes at the end of the file, after a blank line.
//  - A value is cut at its first CR or LF (a line break in a value would
//    start a new line, and so could add keys or sections of its own).
//  - Names that cannot be stored are refused (false, file unchanged): a key
//    that is empty, holds '=', CR or LF, or starts with '[' or ';'; a section
//    name with CR or LF. Names are stored without their surrounding blanks.
//  - The file keeps its mode (and owner, where the process may set it); a
//    symbolic link is followed and its target replaced. Missing folders of
//    a new file are created with mode 0700.
//  - A write that changes nothing a reader sees (the key already reads as
//    the value) leaves the file untouched.
//  - A file that exists but cannot be read is not written (false): a write
//    never drops what it could not see.
//  - Every write is a read-modify-write under an advisory lock (flock) of
//    the file's folder, so programs writing the same file at once lose none
//    of each other's changes; reads never see half a file.
//  - update() makes several changes with one read and one atomic replace.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vexil {

/// The text of a profile file being changed by ProfileFile::update: reads
/// and writes work on the text in memory, with the semantics above.
class ProfileEdit {
public:
    explicit ProfileEdit(std::string text);
    std::string getString(std::string_view section, std::string_view key, std::string_view def = {}) const;
    std::vector<std::pair<std::string, std::string>> entries(std::string_view section) const;
    /// Section names in text order, as written, each name once.
    std::vector<std::string> sections() const;
    /// Key names of a section in text order, as written, each name once.
    std::vector<std::string> keys(std::string_view section) const;
    /// False when a name cannot be stored.
    bool writeString(std::string_view section, std::string_view key, std::optional<std::string_view> value);
    bool deleteSection(std::string_view section);
    /// Deletes the section and appends it afresh with `entries` in their
    /// order, in one pass over the text; false (nothing changed) when a name
    /// cannot be stored.
    bool replaceSection(std::string_view section, const std::vector<std::pair<std::string, std::string>>& entries);
    const std::string& text() const { return text_; }

private:
    std::string text_;
};

class ProfileFile {
public:
    explicit ProfileFile(std::filesystem::path path) : path_(std::move(path)) {}
    const std::filesystem::path& path() const { return path_; }

    /// The value of `key` in `section`, else `def`; at most bufferSize - 1
    /// bytes of it, as a read into a buffer of that many bytes would give
    /// (bufferSize 0 gives "").
    std::string getString(std::string_view section, std::string_view key, std::string_view def = {},
                          std::size_t bufferSize = kNoLimit) const;

    /// The leading decimal digits of the value (optional sign), else `def`.
    long getInt(std::string_view section, std::string_view key, long def) const;

    /// True when the section has the key (even with an empty value).
    bool hasKey(std::string_view section, std::string_view key) const;

    /// Sets `key` to `value`; a nullopt value deletes every line of the key
    /// in its section. Returns false, with the file unchanged, when it cannot
    /// be written or a name cannot be stored; true also when nothing changed
    /// (deleting a missing key or from a missing file creates nothing).
    bool writeString(std::string_view section, std::string_view key, std::optional<std::string_view> value);
    bool deleteKey(std::string_view section, std::string_view key) { return writeString(section, key, std::nullopt); }
    /// Removes the section with all its lines (every section of that name),
    /// up to the next section. When that leaves the file ending in a blank
    /// line after other text, the blank line goes too (the one a write puts
    /// before a section it adds). Same results as writeString.
    bool deleteSection(std::string_view section);

    /// Reads the file once under the write lock, lets `change` edit its text
    /// and writes the result once, in one atomic replace. Nothing is written
    /// when `change` returns false or the file cannot be read; false then,
    /// and when the file cannot be written.
    bool update(const std::function<bool(ProfileEdit&)>& change);

    /// Section names in file order, as written, each name once.
    std::vector<std::string> sections() const;
    /// Key names of a section in file order, as written, each name once.
    std::vector<std::string> keys(std::string_view section) const;
    /// Key and value pairs of a section in file order, values as getString
    /// gives them, each key once.
    std::vector<std::pair<std::string, std::string>> entries(std::string_view section) const;

    static constexpr std::size_t kNoLimit = static_cast<std::size_t>(-1);

private:
    std::filesystem::path path_;
};

}  // namespace vexil
