// CommandStream: a compiled text as the renderer plays it, a flat list of
// 32-bit words. Each word holds an operation (StreamOp) in its high 16 bits
// and an argument in its low 16 bits. A text file's stream ends in a
// TextEnd word, a string file's in a StringEnd word.
//
// The stream is a value: it owns its words. Storage starts at kStreamGrowth
// words and doubles when full, so a stream of n words costs O(n) copies.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace vexil::sim {

enum class StreamOp : std::uint16_t {
    Character = 0,     ///< character code (printable bytes, the 0x08 forms)
    Mode = 1,          ///< mode word (makeModeWord)
    CharacterSet = 2,  ///< internal character-set number 1-12
    Colour = 3,        ///< colour value (Colour)
    AttributeOn = 4,   ///< one Attribute bit switched on
    AttributeOff = 5,  ///< one Attribute bit switched off
    NewLine = 6,
    NewPage = 7,
    CallString = 16,   ///< string label
    Speed = 17,        ///< speed 1-6, or a hold value
    Insert = 18,       ///< Insertion kind
    Picture = 19,      ///< picture id
    PicturePage = 20,  ///< hold value of a picture page (the Picture word follows)
    StringEnd = 0xFFFE,
    TextEnd = 0xFFFF,
};

/// Attribute bits (the argument of AttributeOn / AttributeOff).
enum class Attribute : std::uint16_t {
    DoubleStroke = 1,
    DoubleWidth = 2,
    DoubleHeight = 4,
    FixedWidth = 8,
    Flashing = 16,
    TrueDescenders = 32,
    Shadow = 64,
};

/// Colour values (the argument of Colour words): palette indices 11-18 and
/// the special colours.
namespace colour {
inline constexpr std::uint16_t kMix = 0;
inline constexpr std::uint16_t kRainbowOne = 1;
inline constexpr std::uint16_t kRainbowTwo = 2;
inline constexpr std::uint16_t kRed = 11;
inline constexpr std::uint16_t kGreen = 12;
inline constexpr std::uint16_t kAmber = 13;
inline constexpr std::uint16_t kDimRed = 14;
inline constexpr std::uint16_t kDimGreen = 15;
inline constexpr std::uint16_t kOrange = 16;
inline constexpr std::uint16_t kDeepOrange = 17;
inline constexpr std::uint16_t kYellow = 18;
inline constexpr std::uint16_t kAutomatic = 0x8000;
}  // namespace colour

/// Insertion kinds (the argument of Insert words): 0 the time, the format
/// bytes '0'-'9' the date formats, 28 and 29 the temperature.
namespace insertion {
inline constexpr std::uint16_t kTime = 0;
inline constexpr std::uint16_t kCelsius = 28;
inline constexpr std::uint16_t kFahrenheit = 29;
}  // namespace insertion

/// Position of a message (bits 8-9 of a mode word).
enum class Position : std::uint8_t { Fill = 0, Middle = 1, Top = 2, Bottom = 3 };

using StreamWord = std::uint32_t;

constexpr StreamWord makeWord(StreamOp op, std::uint16_t arg) { return (static_cast<StreamWord>(op) << 16) | arg; }
constexpr StreamOp opOf(StreamWord w) { return static_cast<StreamOp>(w >> 16); }
constexpr std::uint16_t argOf(StreamWord w) { return static_cast<std::uint16_t>(w & 0xFFFFu); }

/// Mode word: bits 0-6 the mode number (1-25; 0 with the automatic bit),
/// bit 7 automatic mode, bits 8-9 the position.
inline constexpr std::uint16_t kModeAutomaticBit = 0x80;
constexpr std::uint16_t makeModeWord(int modeNumber, bool automatic, Position pos) {
    return static_cast<std::uint16_t>((modeNumber & 0x7F) | (automatic ? kModeAutomaticBit : 0) |
                                      (static_cast<int>(pos) << 8));
}
constexpr int modeNumberOf(std::uint16_t modeWord) { return modeWord & 0x7F; }
constexpr bool isAutomaticMode(std::uint16_t modeWord) { return (modeWord & kModeAutomaticBit) != 0; }
constexpr Position positionOf(std::uint16_t modeWord) { return static_cast<Position>((modeWord >> 8) & 3); }

inline constexpr std::size_t kStreamGrowth = 256;

class CommandStream {
public:
    CommandStream() = default;

    void push(StreamOp op, std::uint16_t arg) { push(makeWord(op, arg)); }
    void push(StreamWord w) {
        if (words_.size() == words_.capacity()) words_.reserve(std::max(words_.capacity() * 2, kStreamGrowth));
        words_.push_back(w);
    }

    /// One Character word for each byte at the front of `text` for which
    /// `plain` holds, up to the first for which it does not; returns their
    /// count.
    template <typename Plain>
    std::size_t pushCharactersWhile(std::string_view text, Plain plain) {
        if (const std::size_t need = words_.size() + text.size(); need > words_.capacity()) {
            std::size_t grown = std::max(words_.capacity(), kStreamGrowth);
            while (grown < need) grown *= 2;
            words_.reserve(grown);
        }
        std::size_t n = 0;
        for (; n < text.size(); ++n) {
            const auto c = static_cast<std::uint8_t>(text[n]);
            if (!plain(c)) break;
            words_.push_back(makeWord(StreamOp::Character, c));
        }
        return n;
    }

    std::size_t size() const { return words_.size(); }
    bool empty() const { return words_.empty(); }
    StreamWord operator[](std::size_t i) const { return words_[i]; }
    std::span<const StreamWord> words() const { return words_; }

    friend bool operator==(const CommandStream&, const CommandStream&) = default;

private:
    std::vector<StreamWord> words_;
};

}  // namespace vexil::sim
