/*
 * Selects, deletes and reads the files of a job folder. Listing and deleting share one selection:
 * deleteFiles() walks the finished list from listFiles(), so nothing is removed while the
 * directory is still being iterated. Reading goes through JobFile and so takes over its refusal of
 * links and special files.
 */
#include "txhub/jobs/job_folder.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <system_error>

#include "txhub/jobs/job_file.h"

namespace vexil::txhub {

namespace fs = std::filesystem;

namespace {

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

bool matchesPattern(std::string_view pattern, std::string_view name) {
    // Iterative match with one back-tracking point for the last '*'.
    std::size_t p = 0, n = 0, starP = std::string_view::npos, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || lower(pattern[p]) == lower(name[n]))) {
            ++p;
            ++n;
        } else if (p < pattern.size() && pattern[p] == '*') {
            starP = p++;
            starN = n;
        } else if (starP != std::string_view::npos) {
            // The last '*' takes one more character and matching resumes behind it. With "*.ez*"
            // and "a.b.ez1", the first dot fits but 'e' fails on 'b'; the star then grows to "a.b"
            // and the second dot leads to a match.
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    // Only stars may be left over, since they can stand for nothing: "config.tbl*" fits
    // "config.tbl".
    return p == pattern.size();
}

fs::path jobFolderPath(const fs::path& home, int jobNumber) { return home / std::to_string(jobNumber); }

bool isRealFolder(const fs::path& folder) {
    std::error_code ec;
    // Looks at the entry itself and not at a link's target; a missing folder has another type and
    // gives false too.
    return fs::symlink_status(folder, ec).type() == fs::file_type::directory;
}

std::vector<std::string> listFiles(const fs::path& folder, std::string_view pattern) {
    std::vector<std::string> names;
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    if (ec) return names;
    for (const fs::directory_entry& entry : it) {
        std::error_code sec;
        if (entry.symlink_status(sec).type() != fs::file_type::regular) continue;
        std::string name = entry.path().filename().string();
        if (matchesPattern(pattern, name)) names.push_back(std::move(name));
    }
    std::sort(names.begin(), names.end());
    return names;
}

int deleteFiles(const fs::path& folder, std::string_view pattern) {
    int count = 0;
    for (const std::string& name : listFiles(folder, pattern)) {
        std::error_code ec;
        // A file that has vanished since the listing, or cannot be removed, is not counted.
        if (fs::remove(folder / name, ec)) ++count;
    }
    return count;
}

bool removeEmptyFolder(const fs::path& folder) {
    std::error_code ec;
    if (!isRealFolder(folder) || !fs::is_empty(folder, ec) || ec) return false;
    // Does not delete recursively, so a file that arrives after the check makes this fail and is
    // kept.
    return fs::remove(folder, ec);
}

std::optional<std::string> readWholeFile(const fs::path& file) {
    JobFile opened;
    // A bare file name has an empty parent path, which cannot be opened, so callers must pass a
    // path with a folder.
    if (!opened.open(file.parent_path(), file.filename().string())) return std::nullopt;
    std::istream& in = opened.stream();
    std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return std::nullopt;
    return data;
}

}  // namespace vexil::txhub
