// Skins: a picture file for the bar's background, with the five button
// pictures beside it, named like the skin with its last three characters
// replaced by "001" ... "005" (blue.bmp: blue.001 ... blue.005).
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace vexil::dunmorabar {

inline constexpr int kButtonCount = 5;

/// The name of button `number`'s picture (1 ... 5) for the skin `skinPath`:
/// its last three characters (UTF-8 characters, not bytes) replaced by the
/// number in three digits. nullopt for a path of fewer than four characters
/// (nothing would be left of the name) or a number outside 1 ... 5.
std::optional<std::string> buttonPicturePath(std::string_view skinPath, int number);

/// What a skin consists of on disk.
struct SkinFiles {
    std::string background;
    /// Button n's picture at index n - 1, nullopt where no such file exists
    /// (that button keeps the picture it has).
    std::array<std::optional<std::string>, kButtonCount> buttons;
};

/// Looks up the button pictures of `skinPath`. `exists` says whether a file
/// is there; by default a regular file (or a link to one).
SkinFiles lookUpSkin(std::string_view skinPath, const std::function<bool(const std::string&)>& exists = {});

}  // namespace vexil::dunmorabar
