// Capability bits of a simulated display: which display modes, text features
// and character sets it has. The masks travel in the display's text form
// (display_config.h); DisplayConfig's query members are the one place that
// answers "does this display have X", for the interpreter and the renderer.
#pragma once

#include <cstdint>

namespace vexil::sim {

/// Bits of the mode mask: the display modes a display supports. Hold and the
/// automatic mode need no bit.
enum class ModeBit : std::uint32_t {
    HorizontalScroll = 0x0002,  ///< modes 'a', 't'
    Flash = 0x0004,             ///< mode 'c'
    Roll = 0x0008,              ///< roll up/down/left/right/in/out
    Wipe = 0x0010,              ///< wipe up/down/left/right/in/out
    Scroll = 0x0020,            ///< mode 'm'
    Twinkle = 0x0040,
    Sparkle = 0x0080,
    Snow = 0x0100,
    Interlock = 0x0200,
    Switch = 0x0400,
    Slide = 0x0800,
    Spray = 0x1000,
    Starburst = 0x2000,
    ColourCycle = 0x4000,
};

/// Bits of the feature mask: the text features a display supports.
enum class Feature : std::uint32_t {
    LabelPictures = 0x0001,       ///< pictures called by label (0x14)
    NamedPictures = 0x0002,       ///< pictures called by nine-byte name (0x1F); "ExtendedMem"
    LargeFontsAtFill = 0x0004,    ///< font codes 8, 9, A, Z also at the fill position
    DoubleStroke = 0x0008,        ///< 0x11/0x12, 0x1D '0'
    DoubleWidth = 0x0010,         ///< 0x1D '1'
    DoubleHeight = 0x0020,        ///< 0x05, 0x1D '2' (only above 13 rows)
    TrueDescenders = 0x0040,      ///< 0x06, 0x1D '3' (only above 13 rows)
    FlashingChars = 0x0080,       ///< 0x07
    FixedWidthSwitch = 0x0100,    ///< 0x1E, 0x1D '4'; without it all text is fixed-width
    FullHeightDouble = 0x0200,    ///< a doubled 15-row set fills the display height
    Shadow = 0x0400,              ///< 0x1D '7'
    LineOverflow = 0x0800,        ///< a line too long for the display moves to horizontal scroll
    ExtendedSpeed = 0x1000,       ///< speed and hold values above 9 (0x0F)
    FlashOutsideEffect = 0x2000,  ///< flashing goes on outside the running effect's area
    Temperature = 0x4000,         ///< 0x08 0x1C / 0x08 0x1D
};

/// Bits of the font mask that enable character sets. The whole value also
/// gives the display kind (DisplayConfig::isFullMatrix).
enum class FontBit : std::uint32_t {
    Set5 = 0x04,  ///< font code '5'
    Set4 = 0x08,  ///< font code '4'
    Set6 = 0x10,  ///< font codes '6', '7', 'Y'
    Set9 = 0x20,  ///< font codes '9', 'A', 'Z'
    Set8 = 0x40,  ///< font code '8'
};

/// Mode numbers as the renderer plays them (the argument of a mode word).
enum class ModeNumber : std::uint8_t {
    Auto = 0,  ///< the mode word's automatic bit is set instead
    Hold = 1,
    HorizontalScroll = 2,
    Flash = 3,
    RollUp = 4,
    RollDown = 5,
    RollLeft = 6,
    RollRight = 7,
    RollIn = 8,
    RollOut = 9,
    WipeUp = 10,
    WipeDown = 11,
    WipeLeft = 12,
    WipeRight = 13,
    WipeIn = 14,
    WipeOut = 15,
    Scroll = 16,
    Twinkle = 17,
    Sparkle = 18,
    Snow = 19,
    Interlock = 20,
    Switch = 21,
    Slide = 22,
    Spray = 23,
    Starburst = 24,
    ColourCycle = 25,
};

/// The number of a mode, as a mode word and the mode mask count them.
constexpr int number(ModeNumber mode) { return static_cast<int>(mode); }

inline constexpr int kLastModeNumber = number(ModeNumber::ColourCycle);

/// The mode of number `n`; hold for a number outside 1-25.
constexpr ModeNumber modeOfNumber(int n) {
    return n >= number(ModeNumber::Hold) && n <= kLastModeNumber ? static_cast<ModeNumber>(n) : ModeNumber::Hold;
}

/// The mode-mask bit that mode `n` (1-25) needs; 0 for hold, which needs
/// none, and for numbers outside 1-25.
constexpr std::uint32_t modeBitFor(int n) {
    if (n == number(ModeNumber::HorizontalScroll)) return static_cast<std::uint32_t>(ModeBit::HorizontalScroll);
    if (n == number(ModeNumber::Flash)) return static_cast<std::uint32_t>(ModeBit::Flash);
    if (n >= number(ModeNumber::RollUp) && n <= number(ModeNumber::RollOut))
        return static_cast<std::uint32_t>(ModeBit::Roll);
    if (n >= number(ModeNumber::WipeUp) && n <= number(ModeNumber::WipeOut))
        return static_cast<std::uint32_t>(ModeBit::Wipe);
    // Scroll .. colour cycle: one bit each, from ModeBit::Scroll upwards.
    if (n >= number(ModeNumber::Scroll) && n <= kLastModeNumber)
        return static_cast<std::uint32_t>(ModeBit::Scroll) << (n - number(ModeNumber::Scroll));
    return 0;
}

}  // namespace vexil::sim
