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
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vexil {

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

    /// Sets `key` to `value`; a nullopt value deletes the key. Returns false,
    /// with the file unchanged, when it cannot be written.
    bool writeString(std::string_view section, std::string_view key, std::optional<std::string_view> value);
    bool deleteKey(std::string_view section, std::string_view key) { return writeString(section, key, std::nullopt); }
    /// Removes the section with all its keys.
    bool deleteSection(std::string_view section);

    /// Section names in file order, as written.
    std::vector<std::string> sections() const;
    /// Key names of a section in file order, as written.
    std::vector<std::string> keys(std::string_view section) const;
    /// Key and value pairs of a section in file order.
    std::vector<std::pair<std::string, std::string>> entries(std::string_view section) const;

    static constexpr std::size_t kNoLimit = static_cast<std::size_t>(-1);

private:
    std::filesystem::path path_;
};

} // namespace vexil
