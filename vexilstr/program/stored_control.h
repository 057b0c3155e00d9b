// The file of a stored control (--load, --save): a few hundred bytes of the
// control's persisted form. Reading takes only a regular file of at most
// kMaxStoredBytes, looked at before a byte is read, so a folder, a FIFO, a
// device or a huge file is refused at once. Writing goes to a temporary file
// in the same folder, renamed over the old file only when that is a regular
// file (a symbolic link is followed to it); a FIFO or a device node is left
// alone, and a hard link's partner keeps its old content.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace vexil::str::host {

inline constexpr std::size_t kMaxStoredBytes = 64 * 1024;

/// The bytes of `file`; nullopt with the reason in `error`.
std::optional<std::string> readStoredControl(const std::filesystem::path& file, std::string& error);

/// Replaces `file` with `bytes`; false with the reason in `error` (nothing
/// changed then).
bool writeStoredControl(const std::filesystem::path& file, const std::string& bytes, std::string& error);

}  // namespace vexil::str::host
