// The serial line of a pass: the entries of the window's four lists, and the
// settings text "baud,P,data,stop" (9600,N,8,1 at start) that a port is
// opened with.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace vexil::probe {

inline constexpr std::array<long, 15> kBaudRates{110,   300,   600,   1200,  2400,   4800,   9600,  14400,
                                                 19200, 28800, 38400, 56000, 115200, 128000, 256000};
inline constexpr std::array<int, 5> kDataBits{4, 5, 6, 7, 8};
inline constexpr std::array<std::string_view, 5> kParityEntries{"None", "Even", "Odd", "Marked", "Space"};
inline constexpr std::array<int, 2> kStopBits{1, 2};

struct LineSettings {
    long baud = 9600;
    char parity = 'N';  ///< first letter of the parity entry: N E O M S
    int dataBits = 8;
    int stopBits = 1;

    friend bool operator==(const LineSettings&, const LineSettings&) = default;
};

/// The first letter of a parity entry ("Odd" -> 'O'); 'N' for an empty one.
char parityLetter(std::string_view entry);

/// baud + "," + parity letter + "," + data bits + "," + stop bits.
std::string settingsText(const LineSettings& line);

/// The settings text read back: four fields, decimal numbers, a parity
/// letter N E O M S in either case. nullopt for anything else.
std::optional<LineSettings> parseSettingsText(std::string_view text);

}  // namespace vexil::probe
