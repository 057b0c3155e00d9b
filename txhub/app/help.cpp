/*
 * Finds the help pages from the program's own folder and hands the first page to the desktop's
 * opener as a file URL. The first step that fails, the search or the start, supplies the error
 * text.
 */
#include "txhub/app/help.h"

#include <cstdio>
#include <system_error>

#include "platform/folders.h"
#include "platform/process.h"
#include "txhub/jobs/resources.h"

namespace vexil::txhub {

namespace fs = std::filesystem;

std::vector<fs::path> helpFolders(const fs::path& programFolder) {
    // Folds the ".." by text alone, without asking the disk: /usr/bin leads to
    // /usr/share/doc/vexil/help.
    return {(programFolder / ".." / "share" / "doc" / "vexil" / "help").lexically_normal()};
}

std::optional<fs::path> findHelpIndex(const fs::path& programFolder) {
    for (const fs::path& folder : helpFolders(programFolder)) {
        // With an error code a missing or unreadable folder does not throw; it counts as holding
        // no page.
        std::error_code ec;
        const fs::path page = folder / kHelpIndexPage;
        if (fs::is_regular_file(page, ec)) return fs::absolute(page, ec);
    }
    return std::nullopt;
}

std::string fileUrl(const fs::path& file) {
    std::string url = "file://";
    // The bytes must be unsigned: a negative char would print as eight hex digits and overflow the
    // room for "%C3" and its terminator.
    for (unsigned char c : file.string()) {
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                           c == '.' || c == '_' || c == '~' || c == '/';
        if (plain) {
            url.push_back(static_cast<char>(c));
        } else {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            url += hex;
        }
    }
    return url;
}

bool openHelpContents(std::string* error) {
    const auto page = findHelpIndex(folders::programFolder());
    if (!page) {
        if (error) *error = kHelpNotInstalled;
        return false;
    }
    std::string why;
    if (!startDetached(kUrlOpener, {fileUrl(*page)}, &why)) {
        if (error) *error = formatResource(kHelpNotOpened, why);
        return false;
    }
    return true;
}

}  // namespace vexil::txhub
