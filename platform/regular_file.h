/// Opening a file by name from a folder the user controls (a home folder, a
/// settings folder, a skin's folder) without ever waiting on what stands
/// there: a FIFO, a device or a socket under the expected name is refused
/// instead of blocking the program, and so is a folder. Where the name is the
/// program's own file (its journal, its logs) a symbolic link is refused
/// too; where the user may point the name anywhere (a skin picture, a
/// settings file kept elsewhere) the link is followed to a regular file.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace vexil {

enum class Links {
    Follow,  ///< a symbolic link is followed; its target must be a regular file
    Refuse,  ///< a symbolic link under the name is refused
};

/// Why a name gave no file.
enum class FileRefusal {
    None,
    Missing,     ///< nothing under the name (or a folder above it is missing)
    Link,        ///< a symbolic link, and links are refused
    NotRegular,  ///< a FIFO, a device, a socket or a folder
    Unreadable,  ///< it is there but could not be opened or read
};

/// The refusal in words, to follow a file's name in a message: "is not a
/// regular file (a FIFO, a device or a folder)".
std::string refusalText(FileRefusal why);

/// Opens `path` for reading. Returns a descriptor (close-on-exec, blocking
/// reads) only for a regular file; -1 otherwise, with the reason in `why`.
int openRegularFile(const std::filesystem::path& path, Links links, FileRefusal* why = nullptr);

/// The same for `name` inside the open folder `folderFd`.
int openRegularFileAt(int folderFd, const char* name, Links links, FileRefusal* why = nullptr);

/// Opens `path` for appending, created with mode 0666 less the umask when
/// missing. Only a regular file is opened; a FIFO with or without a reader
/// never holds the call.
int openRegularFileForAppend(const std::filesystem::path& path, Links links, FileRefusal* why = nullptr);

/// The whole contents of the regular file `path`; nullopt with the reason
/// in `why` otherwise. A missing file is nullopt with FileRefusal::Missing.
std::optional<std::string> readRegularFile(const std::filesystem::path& path, Links links, FileRefusal* why = nullptr);

/// Writes all of `data` to `fd`, going on after interrupted and short
/// writes; false on the first failure.
bool writeAll(int fd, std::string_view data);

/// Replaces the program's own file `path` by `data` in one step: a new file
/// (mode 0600) beside it, written and synced, renamed over the old one. A
/// reader, or a start after a crash, sees the old contents or the new ones,
/// never a part. Whatever stands under the temporary name goes first: a FIFO
/// or a link there neither holds the write nor redirects it. False when it
/// could not be written (the old file stays).
bool replaceFile(const std::filesystem::path& path, std::string_view data);

}  // namespace vexil
