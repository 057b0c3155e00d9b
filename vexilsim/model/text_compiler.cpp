/*
 * Compiles a text body into stream words in a single pass. Compiler::run takes each run of plain
 * characters whole and sends single bytes below 0x20 to control(), which reads a code's arguments
 * from the same decoder and emits words as far as the display allows them. Position, font code,
 * last mode byte and flashing state carry over from code to code, so the text has to be handled in
 * order. Picture calls also change the caller's PictureDirectory. The font and colour functions
 * keep no state and depend on their arguments alone.
 */
#include "vexilsim/model/text_compiler.h"

#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "signproto/control.h"
#include "signproto/text.h"

namespace vexil::sim {

namespace {

constexpr std::uint8_t kOn = '1';

// Mode bytes (after 0x1B, or the special byte after 'n').
struct ModeByte {
    // Set for the bytes that give ModeNumber::Auto; mode() then skips the supportsMode() test.
    bool automatic = false;
    // Set only together with automatic; mode() then puts the message at Fill whatever position was
    // sent.
    bool automaticAtFill = false;
    ModeNumber mode = ModeNumber::Hold;  // for unlisted bytes
};

ModeByte modeByteMeaning(std::uint8_t m) {
    ModeByte r;
    switch (m) {
    case 'a':
    case 't': r.mode = ModeNumber::HorizontalScroll; break;
    case 'b': r.mode = ModeNumber::Hold; break;
    case 'c': r.mode = ModeNumber::Flash; break;
    case 'e': r.mode = ModeNumber::RollUp; break;
    case 'f': r.mode = ModeNumber::RollDown; break;
    case 'g': r.mode = ModeNumber::RollLeft; break;
    case 'h': r.mode = ModeNumber::RollRight; break;
    case 'p': r.mode = ModeNumber::RollIn; break;
    case 'q': r.mode = ModeNumber::RollOut; break;
    case 'i': r.mode = ModeNumber::WipeUp; break;
    case 'j': r.mode = ModeNumber::WipeDown; break;
    case 'k': r.mode = ModeNumber::WipeLeft; break;
    case 'l': r.mode = ModeNumber::WipeRight; break;
    case 'r': r.mode = ModeNumber::WipeIn; break;
    case 's': r.mode = ModeNumber::WipeOut; break;
    case 'm': r.mode = ModeNumber::Scroll; break;
    // The digits rely on eight consecutive mode numbers starting at Twinkle: '3' gives
    // number(Twinkle) + 3.
    case '0':
    case '1':
    case '2':
    case '3':
    case '4':
    case '5':
    case '6':
    case '7':
        // Twinkle, sparkle, snow, interlock, switch, slide, spray, starburst.
        r.mode = modeOfNumber(number(ModeNumber::Twinkle) + (m - '0'));
        break;
    case 'C': r.mode = ModeNumber::ColourCycle; break;
    case 'o':
        r.automatic = true;
        r.mode = ModeNumber::Auto;
        break;
    case '8':
    case '9':
    case 'S':
    case 'U':
    case 'V':
    case 'W':
    case 'X':
    case 'Y':
    case 'Z':
        r.automatic = true;
        r.automaticAtFill = true;
        r.mode = ModeNumber::Auto;
        break;
    default: break;
    }
    return r;
}

Position positionByte(std::uint8_t p) {
    switch (p) {
    case ' ': return Position::Middle;
    case '"': return Position::Top;
    case '&': return Position::Bottom;
    default: return Position::Fill;
    }
}

/// Whether `c` is a printable byte that stands for itself in notation `n`.
bool plainByte(std::uint8_t c, signproto::Notation n) {
    if (c < 0x20) return false;
    if (n == signproto::Notation::Raw) return true;
    return c != '_' && (n != signproto::Notation::Bracket || c != ']');
}

/// How many bytes at the front of `text` are plain (plainByte). Blocks of
/// bytes are checked whole first, in a loop without an early exit that the
/// compiler turns into vector compares; the block that holds a stop is then
/// read byte by byte.
std::size_t plainRunLength(std::string_view text, signproto::Notation n) {
    // The bytes are read as unsigned: where char is signed, 0x80-0xFF would compare below 0x20 and
    // be taken for stops.
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t size = text.size();
    // A stop of 0 changes nothing: 0 is below 0x20 already.
    const unsigned char underscore = n == signproto::Notation::Raw ? 0 : '_';
    const unsigned char bracket = n == signproto::Notation::Bracket ? ']' : 0;
    constexpr std::size_t kBlock = 32;
    std::size_t i = 0;
    for (; i + kBlock <= size; i += kBlock) {
        unsigned char stops = 0;
        for (std::size_t k = 0; k < kBlock; ++k) {
            const unsigned char c = p[i + k];
            // This test has to agree with plainByte(). The bitwise ors evaluate all three
            // compares, which keeps the loop body free of branches.
            stops |= static_cast<unsigned char>((c < 0x20) | (c == underscore) | (c == bracket));
        }
        // i still stands at the start of the block, so the loop below finds the exact stop within
        // it. That loop also reads a tail shorter than a block: 70 plain bytes are two blocks and
        // six single steps.
        if (stops != 0) break;
    }
    while (i < size && plainByte(p[i], n)) ++i;
    return i;
}

class Compiler {
public:
    // Decoder, config and directory are held by reference and must outlive the Compiler;
    // compileText() only uses it as a temporary.
    Compiler(signproto::Decoder& d, const DisplayConfig& cfg, PictureDirectory& pics,
             std::shared_ptr<const std::string> bytes)
        : d_(d), cfg_(cfg), pics_(pics), out_(std::move(bytes)) {}

    CommandStream run(StreamOp endOp) {
        while (!d_.atEnd()) {
            // A run of printable bytes that stand for themselves goes in one
            // go, as a span of the text's bytes.
            const std::string_view rest = d_.rest();
            const std::size_t n = plainRunLength(rest, d_.notation());
            if (n > 0) {
                out_.pushCharacters(rest.substr(0, n));
                // The run was taken from the raw bytes without the decoder's knowledge, so the
                // decoder is moved past it here; otherwise the loop would meet the same run again.
                d_.seek(d_.position() + n);
                continue;
            }
            const auto b = d_.next();
            // The end byte has been consumed at this point, so the caller's decoder is left just
            // after it.
            if (*b == signproto::kEtx || *b == signproto::kEot) break;
            if (*b >= 0x20) {
                // Reached for a printable value that the notation writes in some other form. It
                // needs a word of its own, because a span would show the raw bytes instead of the
                // decoded one.
                emit(StreamOp::Character, *b);
            } else {
                control(*b);
            }
        }
        // Added after an end byte and also when the bytes simply run out, so the stream has its
        // end word in both cases.
        out_.push(endOp, 0);
        // A member is not moved from implicitly, hence the explicit move. It leaves out_ moved
        // from, so a Compiler runs only once.
        return std::move(out_);
    }

private:
    void emit(StreamOp op, std::uint16_t arg) { out_.push(op, arg); }

    void attribute(Attribute a, bool on) {
        emit(on ? StreamOp::AttributeOn : StreamOp::AttributeOff, static_cast<std::uint16_t>(a));
    }

    // One following byte, '1' on and anything else off; nullopt when cut short.
    std::optional<bool> onOff() {
        auto b = d_.next();
        if (!b) return std::nullopt;
        return *b == kOn;
    }

    void switchWith(bool allowed, Attribute a) {
        auto on = onOff();
        if (on && allowed) attribute(a, *on);
    }

    // The code byte itself is already consumed. Each case reads its argument bytes before it looks
    // at the display's capabilities: on a display without double height, 0x05 '1' must still
    // swallow the '1', or it would appear as a character.
    void control(std::uint8_t code) {
        using namespace vexil::signproto;
        switch (code) {
        case kTxtDoubleHeight: switchWith(cfg_.allowsDoubleHeight(), Attribute::DoubleHeight); break;
        case kTxtTrueDescenders: switchWith(cfg_.allowsTrueDescenders(), Attribute::TrueDescenders); break;
        case kTxtFlash: flash(); break;
        case kTxtExtended: extended(); break;
        case kTxtNoHold: speed(6); break;
        case kTxtDate: {
            auto f = d_.next();
            if (f && *f >= '0' && *f <= '9') emit(StreamOp::Insert, *f);
            break;
        }
        case kTxtNewPage:
            if (cfg_.allowsNewPage()) emit(StreamOp::NewPage, 0);
            break;
        case kTxtNewLine: emit(StreamOp::NewLine, 0); break;
        case kTxtHoldTime: holdTime(); break;
        case kTxtCallString:
            if (auto l = d_.next()) emit(StreamOp::CallString, *l);
            break;
        case kTxtDoubleStrokeOff:
        case kTxtDoubleStrokeOn:
            if (cfg_.has(Feature::DoubleStroke)) attribute(Attribute::DoubleStroke, code == kTxtDoubleStrokeOn);
            break;
        case kTxtTime: emit(StreamOp::Insert, insertion::kTime); break;
        case kTxtCallPicture:
            if (auto l = d_.next(); l && cfg_.has(Feature::LabelPictures)) callPicture(*l);
            break;
        case kTxtFont:
            if (auto c = d_.next()) selectFont(*c);
            break;
        case kTxtMode: mode(); break;
        case kTxtColour:
            if (auto c = d_.next()) {
                if (auto v = colourFor(*c, cfg_)) emit(StreamOp::Colour, *v);
            }
            break;
        case kTxtAttribute: attributeCode(); break;
        case kTxtFixedWidth: switchWith(cfg_.has(Feature::FixedWidthSwitch), Attribute::FixedWidth); break;
        case kTxtCallNamedPicture: namedPicture(); break;
        default:
            // The speed codes are consecutive, so kTxtSpeed1 + 2 gives speed 3.
            if (code >= kTxtSpeed1 && code <= kTxtSpeed5) speed(code - kTxtSpeed1 + 1);
            break;  // any other byte below 0x20 is ignored
        }
    }

    // Speeds 1-6 and hold values share the Speed word. They cannot be confused, since a hold value
    // is a multiple of 10 or 100; the largest, 0xFFF * 10 = 40950, still fits the 16-bit argument.
    void speed(int v) {
        if (cfg_.allowsSpeedValue(v)) emit(StreamOp::Speed, static_cast<std::uint16_t>(v));
    }

    // 0x0F 'T' h h h (times 10) or 0x0F h h (times 100).
    void holdTime() {
        // Only peeked at, so that a 0x03 or 0x04 directly after the code stays in the decoder and
        // ends the text in run().
        auto first = d_.peek();
        if (!first || *first <= signproto::kEot) return;
        d_.next();
        int value = 0;
        if (*first == 'T') {
            auto v = signproto::readHex(d_, 3);
            if (!v) return;
            value = static_cast<int>(*v) * 10;
        } else {
            auto lo = signproto::readHex(d_, 1);
            if (!lo) return;
            const int hi = signproto::hexValue(*first);
            // A first byte that is no hex digit counts as 0, while a bad second one drops the
            // code. For example, "1A" gives (1 * 16 + 10) * 100 = 2600.
            value = ((hi < 0 ? 0 : hi) * 16 + static_cast<int>(*lo)) * 100;
        }
        speed(value);
    }

    void flash() {
        auto on = onOff();
        // In flash mode the switch is read but dropped, because mode() has already turned flashing
        // on and a '0' here would turn it off again.
        if (!on || flashMode_ || !cfg_.has(Feature::FlashingChars)) return;
        attribute(Attribute::Flashing, *on);
        flashing_ = *on;
    }

    void extended() {
        const signproto::Extended e = signproto::readExtended(d_);
        switch (e.kind) {
        case signproto::Extended::Kind::Character: emit(StreamOp::Character, e.character); break;
        case signproto::Extended::Kind::TemperatureCelsius:
            if (cfg_.has(Feature::Temperature)) emit(StreamOp::Insert, insertion::kCelsius);
            break;
        case signproto::Extended::Kind::TemperatureFahrenheit:
            if (cfg_.has(Feature::Temperature)) emit(StreamOp::Insert, insertion::kFahrenheit);
            break;
        case signproto::Extended::Kind::End: break;
        }
    }

    // 0x1D k b
    void attributeCode() {
        auto k = d_.next();
        if (!k) return;
        switch (*k) {
        case '0': switchWith(cfg_.has(Feature::DoubleStroke), Attribute::DoubleStroke); break;
        case '1': switchWith(cfg_.has(Feature::DoubleWidth), Attribute::DoubleWidth); break;
        case '2': switchWith(cfg_.allowsDoubleHeight(), Attribute::DoubleHeight); break;
        case '3': switchWith(cfg_.allowsTrueDescenders(), Attribute::TrueDescenders); break;
        case '4': switchWith(cfg_.has(Feature::FixedWidthSwitch), Attribute::FixedWidth); break;
        case '7': switchWith(cfg_.has(Feature::Shadow), Attribute::Shadow); break;
        default: d_.next(); break;  // unknown attribute: its byte is passed over
        }
    }

    // Common end of calls by label and by name. Marking the id lets a picture that is stored later
    // take the flashing base, so flashing_ has to match the attribute words emitted so far.
    void callPicture(std::uint16_t id) {
        emit(StreamOp::Picture, id);
        if (flashing_) pics_.markFlashing(id);
    }

    // 0x1F kind, nine name bytes, four hex digits.
    void namedPicture() {
        auto kind = d_.next();
        if (!kind) return;
        std::string name;
        for (std::size_t i = 0; i < kPictureNameLength; ++i) {
            auto b = d_.next();
            if (!b) return;
            name += static_cast<char>(*b);
        }
        auto hold = signproto::readHex(d_, 4);
        // Tested only after the name and digits are consumed. It comes before idFor() so that a
        // display without named pictures gives no ids to new names.
        if (!hold || !cfg_.has(Feature::NamedPictures)) return;
        auto id = pics_.idFor(name);
        if (!id) return;
        // The page word with the hold value goes out ahead of its Picture word. For other kinds
        // the four digits are read but not used.
        if (*kind == 'C') emit(StreamOp::PicturePage, static_cast<std::uint16_t>(*hold));
        callPicture(*id);
    }

    void selectFont(std::uint8_t code) {
        const std::uint8_t taken = selectFontCode(code, cfg_, position_);
        const int set = characterSetFor(taken, cfg_);
        // A code without a character set emits nothing and leaves the current font code as it was.
        if (set == 0) return;
        emit(StreamOp::CharacterSet, static_cast<std::uint16_t>(set));
        // Keeps the code after fall-back, not the one asked for: an '8' that became '3' at Fill
        // does not return when a later message moves to the top.
        fontCode_ = taken;
    }

    // 0x1B p m, or 0x1B p 'n' s.
    void mode() {
        auto p = d_.next();
        if (!p) return;
        auto m = d_.next();
        if (!m) return;
        if (*m == 'n') {
            m = d_.next();
            if (!m) return;
        }
        // Ends the flashing that belonged to the previous mode before the new Mode word goes out.
        // Flashing switched on by 0x07 under another mode is left on across the mode code.
        if (lastModeByte_ == 'c') {
            attribute(Attribute::Flashing, false);
            flashing_ = false;
        }
        Position pos = positionByte(*p);
        // Scroll ignores the position sent and derives it from the previous message: after Top or
        // Bottom it runs at Bottom, otherwise at Fill. This needs the old position_, which is
        // therefore updated only further down.
        if (*m == 'm')
            pos = (position_ == Position::Top || position_ == Position::Bottom) ? Position::Bottom : Position::Fill;
        ModeByte meaning = modeByteMeaning(*m);
        if (meaning.automaticAtFill) pos = Position::Fill;
        // Replacing the mode here, before flashMode_ is set, means that a display without the
        // flash mode gets Hold and no flashing attribute.
        if (!meaning.automatic && !cfg_.supportsMode(number(meaning.mode))) meaning.mode = ModeNumber::Hold;
        emit(StreamOp::Mode, makeModeWord(number(meaning.mode), meaning.automatic, pos));
        lastModeByte_ = *m;
        position_ = pos;
        flashMode_ = !meaning.automatic && meaning.mode == ModeNumber::Flash;
        if (flashMode_) {
            attribute(Attribute::Flashing, true);
            flashing_ = true;
        }
        // A large set chosen for the top or bottom may not stand at the fill
        // position: choose again so that it falls back to a smaller one.
        if (pos == Position::Fill && !cfg_.has(Feature::LargeFontsAtFill) && (fontCode_ == '8' || fontCode_ == '9')) {
            // selectFont() reads position_, so this has to follow its update. It also replaces
            // fontCode_ with the smaller font, so the next message at Fill does not choose again.
            selectFont(fontCode_);
        }
    }

    signproto::Decoder& d_;
    const DisplayConfig& cfg_;
    PictureDirectory& pics_;
    CommandStream out_;

    // Starting state, as if an 'o' mode at Fill with font '3' had come before; no words are
    // emitted for it.
    std::uint8_t lastModeByte_ = 'o';
    Position position_ = Position::Fill;
    std::uint8_t fontCode_ = '3';
    bool flashing_ = false;   // flashing on: pictures called now are listed as flashing
    bool flashMode_ = false;  // the current message's mode is flash
};

}  // namespace

// Takes the position because large fonts may be barred at Fill only. With Set8 and Set5 but no
// LargeFontsAtFill, '8' stays '8' at Top or Middle and becomes '5' at Fill. '9', 'A' and 'Z' fall
// back straight to '3'.
std::uint8_t selectFontCode(std::uint8_t code, const DisplayConfig& d, Position pos) {
    const std::uint8_t smallFallback = d.hasFont(FontBit::Set5) ? '5' : '3';
    const bool largeHere = pos != Position::Fill || d.has(Feature::LargeFontsAtFill);
    switch (code) {
    case '4': return d.hasFont(FontBit::Set4) ? code : '3';
    case '5': return d.hasFont(FontBit::Set5) ? code : '3';
    case '6':
    case '7':
    case 'Y': return d.hasFont(FontBit::Set6) ? code : smallFallback;
    case '8': return d.hasFont(FontBit::Set8) && largeHere ? code : smallFallback;
    case '9':
    case 'A':
    case 'Z': return d.hasFont(FontBit::Set9) && largeHere ? code : static_cast<std::uint8_t>('3');
    default: return code;
    }
}

// Does not check whether the display has the font, so codes should go through selectFontCode()
// first. The same code can name different sets by height: '3' is set 5 on an eight-row display and
// set 2 on others.
int characterSetFor(std::uint8_t c, const DisplayConfig& d) {
    switch (c) {
    case '1':
    case '2':
    case 'W': return 1;
    case '3':
    case 'X': return d.isEightRows() ? 5 : 2;
    case '4': return d.isEightRows() ? 7 : 4;
    case '5': return d.isEightRows() ? 6 : 3;
    case '6':
    case '7':
    case 'Y': return 8;
    case '8': return d.isSixteenRowsOrLess() ? 12 : 10;
    case '9':
    case 'A':
    case 'Z': return d.isSixteenRowsOrLess() ? 11 : 9;
    default: return 0;
    }
}

std::optional<std::uint16_t> colourFor(std::uint8_t c, const DisplayConfig& d) {
    if (d.colours == 1) {
        // With one colour every code becomes '1', even an unknown one, so the result is red and
        // never nullopt.
        c = '1';
    } else if (d.colours == 3) {
        // Colours '4' to '8' fold onto the first three; '9' and the letters pass through
        // unchanged.
        if (c == '4') c = '1';
        else if (c == '5') c = '2';
        else if (c >= '6' && c <= '8') c = '3';
    }
    // Needs eight consecutive colour values from kRed on: '3' gives kRed + 2.
    if (c >= '1' && c <= '8') return static_cast<std::uint16_t>(colour::kRed + (c - '1'));
    switch (c) {
    case '9': return colour::kRainbowOne;
    case 'A': return colour::kRainbowTwo;
    case 'B': return colour::kMix;
    case 'C': return colour::kAutomatic;
    default: return std::nullopt;
    }
}

CommandStream compileText(signproto::Decoder& text, const DisplayConfig& display, PictureDirectory& pictures,
                          StreamOp endOp, std::shared_ptr<const std::string> bytes) {
    return Compiler(text, display, pictures, std::move(bytes)).run(endOp);
}

CommandStream compileText(signproto::Decoder& text, const DisplayConfig& display, PictureDirectory& pictures,
                          StreamOp endOp) {
    // The stream's spans need bytes it shares: a copy of the text, read from
    // where `text` stands, which then moves on as far as the copy was read.
    auto copy = std::make_shared<const std::string>(text.bytes());
    signproto::Decoder d(*copy, text.notation());
    // The copy holds all of the decoder's bytes, not just the rest, so a position means the same
    // in both decoders and can be carried over here and back again below.
    d.seek(text.position());
    // Moving the pointer hands over ownership but leaves the string where it is, so d can go on
    // reading it during the call.
    CommandStream out = compileText(d, display, pictures, endOp, std::move(copy));
    text.seek(d.position());
    return out;
}

}  // namespace vexil::sim
