// The suite's HTML help: where its pages are, and opening them in the
// user's browser through the desktop's URL opener (xdg-open).
//
// The pages are installed in <prefix>/share/doc/vexil/help beside the
// programs in <prefix>/bin. A build folder is laid out the same way: its
// share/doc/vexil/help leads to the source tree's docs/help, so no program
// carries the path of the folder it was built in.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace vexil::txhub {

inline constexpr const char* kHelpIndexPage = "index.html";
/// The desktop's URL opener, looked up on PATH.
inline constexpr const char* kUrlOpener = "xdg-open";

/// The folders searched for the help, in order: <programFolder>/../share/doc/vexil/help.
std::vector<std::filesystem::path> helpFolders(const std::filesystem::path& programFolder);

/// The help's first page in the first folder that holds it, or nullopt.
std::optional<std::filesystem::path> findHelpIndex(const std::filesystem::path& programFolder);

/// "file://" and the absolute path, with bytes outside the URL's unreserved
/// set (and '/') written as %XX.
std::string fileUrl(const std::filesystem::path& file);

/// Opens the help contents in the browser. False, with the reason in
/// `error`, when there are no help pages or no URL opener can be started.
/// Does not wait for the browser.
bool openHelpContents(std::string* error);

}  // namespace vexil::txhub
