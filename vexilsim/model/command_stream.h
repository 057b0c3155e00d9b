// CommandStream: a compiled text as the renderer plays it, a sequence of
// 32-bit words. Each word holds an operation (StreamOp) in its high 16 bits
// and an argument in its low 16 bits. A text file's stream ends in a
// TextEnd word, a string file's in a StringEnd word.
//
// Storage. A run of plain characters (bytes that stand for themselves) is
// not stored as one word per character but as a span of the bytes the text
// was compiled from: the stream shares those bytes (`bytes()`) and keeps,
// in its stored words, a span mark followed by the run's offset and length.
// Reading (at(), after(), words()) gives the same Character words either
// way. Short runs, and runs of bytes the stream does not share, are stored
// as words. Storage starts at kStreamGrowth words and doubles when full, so
// a stream of n stored words costs O(n) copies.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <span>
#include <string>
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
/// Plain runs shorter than this are stored as Character words: a span takes
/// three stored words.
inline constexpr std::size_t kMinSpanLength = 4;

class CommandStream {
public:
    /// Where reading stands: a stored word and, in a span, the character.
    struct Position {
        std::size_t word = 0;
        std::size_t inSpan = 0;
        friend bool operator==(const Position&, const Position&) = default;
    };

    /// The words of a stream in reading order (spans as their Character
    /// words): a forward range of values.
    class Words {
    public:
        class iterator {
        public:
            using iterator_category = std::forward_iterator_tag;
            using value_type = StreamWord;
            using difference_type = std::ptrdiff_t;
            using pointer = void;
            using reference = StreamWord;

            iterator() = default;
            iterator(const CommandStream* s, Position p) : s_(s), p_(p) {}
            StreamWord operator*() const { return s_->at(p_); }
            iterator& operator++() {
                p_ = s_->after(p_);
                return *this;
            }
            iterator operator++(int) {
                iterator old = *this;
                ++*this;
                return old;
            }
            friend bool operator==(const iterator& a, const iterator& b) { return a.p_ == b.p_; }

        private:
            const CommandStream* s_ = nullptr;
            Position p_;
        };

        explicit Words(const CommandStream& s) : s_(&s) {}
        iterator begin() const { return {s_, Position{}}; }
        iterator end() const { return {s_, s_->end()}; }

    private:
        const CommandStream* s_;
    };

    CommandStream() = default;
    /// A stream whose plain runs may be spans of `bytes` (shared with it).
    explicit CommandStream(std::shared_ptr<const std::string> bytes) : bytes_(std::move(bytes)) {}

    void push(StreamOp op, std::uint16_t arg) { push(makeWord(op, arg)); }
    void push(StreamWord w) {
        store(w);
        ++size_;
    }

    /// One Character word for each byte of `run`, all of them plain
    /// characters: a span when `run` lies in bytes() and is long enough,
    /// else a word each.
    void pushCharacters(std::string_view run);

    /// Number of words read from the stream (a span counts its characters).
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }

    /// The first position and the one past the last word.
    Position begin() const { return {}; }
    Position end() const { return {stored_.size(), 0}; }
    bool atEnd(Position p) const { return p.word >= stored_.size(); }
    /// The word at `p` (not at the end).
    StreamWord at(Position p) const {
        const StreamWord w = stored_[p.word];
        if (w != kSpanMark) return w;
        const auto c = static_cast<unsigned char>((*bytes_)[stored_[p.word + 1] + p.inSpan]);
        return makeWord(StreamOp::Character, c);
    }
    /// The position after `p` (not at the end).
    Position after(Position p) const {
        if (stored_[p.word] != kSpanMark) return {p.word + 1, 0};
        if (p.inSpan + 1 < stored_[p.word + 2]) return {p.word, p.inSpan + 1};
        return {p.word + kSpanWords, 0};
    }
    Words words() const { return Words(*this); }

    /// What is stored: words, and spans as their mark, offset and length.
    std::span<const StreamWord> storage() const { return stored_; }
    /// The bytes that spans lie in; null when the stream shares none.
    const std::shared_ptr<const std::string>& bytes() const { return bytes_; }

    /// The same words in the same order, however they are stored.
    friend bool operator==(const CommandStream& a, const CommandStream& b) {
        return a.size_ == b.size_ && std::ranges::equal(a.words(), b.words());
    }

private:
    /// Not a word of any operation a compiled text holds.
    static constexpr StreamWord kSpanMark = 0xFFFD0000u;
    static constexpr std::size_t kSpanWords = 3;

    void store(StreamWord w) {
        if (stored_.size() == stored_.capacity()) stored_.reserve(std::max(stored_.capacity() * 2, kStreamGrowth));
        stored_.push_back(w);
    }

    std::shared_ptr<const std::string> bytes_;
    std::vector<StreamWord> stored_;
    std::size_t size_ = 0;
};

inline void CommandStream::pushCharacters(std::string_view run) {
    const char* base = bytes_ ? bytes_->data() : nullptr;
    const bool inBytes = base != nullptr && run.data() >= base && run.data() + run.size() <= base + bytes_->size();
    if (!inBytes || run.size() < kMinSpanLength) {
        for (const char c : run) push(StreamOp::Character, static_cast<unsigned char>(c));
        return;
    }
    // Offsets and lengths are stored words: a run beyond their range is cut
    // into spans that fit, and bytes beyond 4 GiB go in as words.
    constexpr std::size_t kMaxStored = 0xFFFFFFFFu;
    std::size_t offset = static_cast<std::size_t>(run.data() - base);
    while (!run.empty()) {
        if (offset > kMaxStored) {
            for (const char c : run) push(StreamOp::Character, static_cast<unsigned char>(c));
            return;
        }
        const std::size_t n = std::min(run.size(), kMaxStored);
        store(kSpanMark);
        store(static_cast<StreamWord>(offset));
        store(static_cast<StreamWord>(n));
        size_ += n;
        offset += n;
        run.remove_prefix(n);
    }
}

}  // namespace vexil::sim
