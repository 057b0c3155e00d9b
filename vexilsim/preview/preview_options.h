// The command line of vexilsim-render, the window-less preview of the sign
// simulator:
//
//   vexilsim-render [--display TEXT] [--zoom N] [--frames N]
//                   [--time "YYYY-MM-DD HH:MM:SS"] [--24hour] [--seed N]
//                   [--png FILE] [--gif FILE] [--dots] PAYLOAD...
//
// Options may also be written "--name=value". Options end at "--"; every
// other word is a payload file. The first payload replaces the sign's
// memory (as copy-data code 586 does), each further one adds to it (842).
#pragma once

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "vexilsim/model/display_config.h"

namespace vexil::sim {

/// Bounds of the preview's numbers.
inline constexpr int kPreviewMaxZoom = 31;
inline constexpr long kPreviewMaxFrames = 1'000'000;

struct PreviewOptions {
    DisplayConfig display = defaultDisplayConfig();
    int zoom = 5;
    long frames = 1;
    /// --time as local time; nullopt: now.
    std::optional<std::tm> time;
    bool twentyFourHour = false;
    std::optional<std::uint64_t> seed;
    std::optional<std::filesystem::path> png;
    std::optional<std::filesystem::path> gif;
    bool dots = false;
    std::vector<std::filesystem::path> payloads;
    bool help = false;
    bool version = false;
    /// Non-empty when the command line is wrong; the message says why.
    std::string error;
};

/// Parses argv[1...]. Checks the form of every value: a display text that
/// does not read or that displayProblem() refuses, a zoom outside
/// 0 .. kPreviewMaxZoom, frames outside 1 .. kPreviewMaxFrames, a time not
/// of the form "YYYY-MM-DD HH:MM:SS" or not a real date, a seed that is
/// not a decimal number, an unknown option, a missing value, no payload, or
/// nothing to write (none of --png, --gif, --dots) all give an error.
PreviewOptions parsePreviewOptions(std::span<const std::string_view> args);

/// Reads "YYYY-MM-DD HH:MM:SS" as local time; nullopt when the text is not
/// of that form or names no real date and time.
std::optional<std::tm> parseLocalTime(std::string_view text);

/// The text of --help.
std::string previewUsage();

}  // namespace vexil::sim
