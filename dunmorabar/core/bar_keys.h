// The launcher bar's settings file (VexilNET2.0.ini under the user's
// configuration folder): its sections and keys.
#pragma once

#include <string_view>

namespace vexil::dunmorabar {

inline constexpr std::string_view kSectionFormPosition = "FormPosition";
inline constexpr std::string_view kKeyFormLeft = "FormLeftPosition";  ///< left edge in twips, decimal text
inline constexpr std::string_view kKeyFormTop = "FormTopPosition";    ///< top edge in twips, decimal text

inline constexpr std::string_view kSectionPaths = "Paths";
inline constexpr std::string_view kKeyInstallPath = "InstallPath";            ///< folder of Editor, Locbook, txhub
inline constexpr std::string_view kKeyPaintShopProPath = "PaintShopProPath";  ///< folder of psp and anim
inline constexpr std::string_view kKeySkinPath = "SkinPath";                  ///< full path of the skin picture

}  // namespace vexil::dunmorabar
