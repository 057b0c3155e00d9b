// The pages' own texts (Windows-1252): labels set at run time, the
// message boxes, the about text, and the string-table ids of the page
// titles, help-file and doc strings (vexilstr/control/control_texts.h).
#pragma once

#include <string_view>

namespace vexil::str::pages {

namespace text {
inline constexpr int kCommunicationTitle = 103;
inline constexpr int kCommunicationHelpFile = 104;
inline constexpr int kCommunicationDoc = 105;
inline constexpr int kStringUpdateTitle = 108;
inline constexpr int kStringUpdateHelpFile = 109;
inline constexpr int kStringUpdateDoc = 110;
inline constexpr int kAboutTitle = 113;
inline constexpr int kAboutHelpFile = 114;
inline constexpr int kAboutDoc = 116;

inline constexpr std::string_view kComPortLabel = "&Com Port:";
inline constexpr std::string_view kBaudRateLabel = "&Baud Rate:";
inline constexpr std::string_view kAddressLabel = "&IP Address:";
inline constexpr std::string_view kPortLabel = "&Port:";

inline constexpr std::string_view kCaption = "Vexil String Update Control";
inline constexpr std::string_view kAddressNotNumeric = "Invalid sign address, sign address must be a numeric value.";
inline constexpr std::string_view kAddressOutOfRange = "Invalid sign address, sign address must be between 0 and 255.";
/// A port text that is no number from 1 to 65535 (the page refuses it
/// rather than send the sign's traffic to another port).
inline constexpr std::string_view kPortOutOfRange = "Invalid port, port must be a number between 1 and 65535.";

/// The product's own wording, "Upate" included.
inline constexpr std::string_view kAboutText = "VEXIL String Upate Control (v1.0.1.0)";
/// What the property frame's caption names.
inline constexpr std::string_view kFrameObjectName = "Vexil String Update Control";
}  // namespace text

}  // namespace vexil::str::pages
