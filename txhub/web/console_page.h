/// The console page's files, built into the program: the page, its style,
/// its script, the program's icon and the API's OpenAPI description. No file
/// is fetched from anywhere else, so the page works offline.
#pragma once

#include <string_view>

namespace vexil::txhub::web {

struct PageFile {
    std::string_view path;  ///< "/", "/console.js", ...
    const char* contentType;
    std::string_view body;
};

/// The file served at `path`, or null.
const PageFile* findPageFile(std::string_view path);

}  // namespace vexil::txhub::web
