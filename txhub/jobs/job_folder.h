// Job folders: `<home>/<job number>/`, holding the job's files until they are
// sent, deleted or resubmitted. Names are matched as the platform's file
// patterns do ("*" any run, "?" one character, letter case ignored), and a
// folder's files are listed in byte order of their names, so every listing of
// the suite gives the same order.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vexil::txhub {

/// True when `name` matches `pattern` ("*.ez*", "config.tbl"), ignoring ASCII letter case.
bool matchesPattern(std::string_view pattern, std::string_view name);

/// The job folder of `jobNumber` inside `home`. The number is formatted by
/// this function, so the path never leaves `home`.
std::filesystem::path jobFolderPath(const std::filesystem::path& home, int jobNumber);

/// True when `folder` is a real folder (not a symbolic link to one).
bool isRealFolder(const std::filesystem::path& folder);

/// Names of the regular files (symbolic links are left out) in `folder` that
/// match `pattern`, in byte order. Empty when the folder cannot be read.
std::vector<std::string> listFiles(const std::filesystem::path& folder, std::string_view pattern);

/// Deletes the files of `folder` that match `pattern`; returns how many went.
int deleteFiles(const std::filesystem::path& folder, std::string_view pattern);

/// Removes `folder` when it is empty; false when it is not, or is missing.
bool removeEmptyFolder(const std::filesystem::path& folder);

/// The whole contents of a regular file (not through a symbolic link, never
/// waiting on a FIFO or a device), or nullopt when it cannot be read.
std::optional<std::string> readWholeFile(const std::filesystem::path& file);

}  // namespace vexil::txhub
