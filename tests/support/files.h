// Temporary folders and whole-file reads and writes for tests that work on
// real files. Header only, so that a test program that includes it needs no
// library of its own.
//
//   TempDir     a fresh folder (mkdtemp) that goes, with all it holds, when
//               the object goes. Throws std::system_error when no folder can
//               be made.
//   writeFile   writes a file's bytes whole, making its parent folders first.
//   readFile    a file's bytes, or nullopt when it cannot be opened.
//   fileText    a file's bytes, or "" when it cannot be opened.
#pragma once

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace vexil::test_support {

class TempDir {
public:
    /// Makes `base`/`stem`-XXXXXX. The base is the system's temporary folder
    /// unless a test needs a short path (socket paths have a length limit).
    explicit TempDir(std::string_view stem = "vexil-test",
                     const std::filesystem::path& base = std::filesystem::temp_directory_path()) {
        std::string tmpl = (base / (std::string(stem) + "-XXXXXX")).string();
        if (::mkdtemp(tmpl.data()) == nullptr)
            throw std::system_error(errno, std::generic_category(), "mkdtemp " + tmpl);
        path_ = tmpl;
    }
    ~TempDir() {
        // A test may have taken the owner's rights away; give them back so
        // that the folder can go.
        std::error_code ec;
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
        std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

/// Writes `data` as the whole file, creating the folders above it. A failure
/// shows in what the test reads back afterwards.
inline void writeFile(const std::filesystem::path& file, const std::string& data) {
    std::error_code ec;
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << data;
}

/// The file's bytes, or nullopt when it cannot be opened.
inline std::optional<std::string> readFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), {});
}

/// The file's bytes, or "" when it cannot be opened.
inline std::string fileText(const std::filesystem::path& file) { return readFile(file).value_or(std::string()); }

}  // namespace vexil::test_support
