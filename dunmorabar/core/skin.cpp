#include "dunmorabar/core/skin.h"

#include <filesystem>
#include <system_error>

namespace vexil::dunmorabar {

namespace {

/// Byte offset where the last `count` UTF-8 characters of `s` begin, or
/// nullopt when it has fewer than count + 1 characters.
std::optional<std::size_t> startOfLastCharacters(std::string_view s, int count) {
    std::size_t pos = s.size();
    for (int i = 0; i < count; ++i) {
        if (pos == 0) return std::nullopt;
        --pos;
        while (pos > 0 && (static_cast<unsigned char>(s[pos]) & 0xC0) == 0x80) --pos;
    }
    if (pos == 0) return std::nullopt;
    return pos;
}

bool regularFileExists(const std::string& path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

}  // namespace

std::optional<std::string> buttonPicturePath(std::string_view skinPath, int number) {
    if (number < 1 || number > kButtonCount) return std::nullopt;
    const auto cut = startOfLastCharacters(skinPath, 3);
    if (!cut) return std::nullopt;
    return std::string(skinPath.substr(0, *cut)) + "00" + static_cast<char>('0' + number);
}

SkinFiles lookUpSkin(std::string_view skinPath, const std::function<bool(const std::string&)>& exists) {
    SkinFiles files;
    files.background = std::string(skinPath);
    for (int n = 1; n <= kButtonCount; ++n) {
        auto path = buttonPicturePath(skinPath, n);
        if (path && (exists ? exists(*path) : regularFileExists(*path))) files.buttons[n - 1] = std::move(*path);
    }
    return files;
}

}  // namespace vexil::dunmorabar
