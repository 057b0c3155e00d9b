#include "vexilsim/render/page_builder.h"

#include <algorithm>

#include "vexilsim/render/insertions.h"

namespace vexil::sim {

namespace {

bool isBreakCharacter(unsigned c) { return c == ' ' || c == '~'; }

enum class LineEnd { Added, PageFull, DidNotFit };

}  // namespace

std::uint16_t pickAutomaticColour(SeededRandom& random, int colours) {
    const int c = std::max(colours, 1);
    const int r = random.below(c + 3);
    if (r < c) return static_cast<std::uint16_t>(colour::kRed + r);
    switch (r - c) {
    case 0: return colour::kMix;
    case 1: return colour::kRainbowOne;
    default: return colour::kRainbowTwo;
    }
}

PageBuilder::PageBuilder(const DisplayConfig& display, const SignDisplay& signs, const vexil::Clock& clock,
                         SeededRandom& random)
    : display_(display), signs_(signs), clock_(clock), random_(random), font_(display) {}

StreamWord PageBuilder::peek(const StreamCursor& cursor) {
    StreamCursor c = cursor;
    if (c.insertion && c.insertionIndex < c.insertion->size()) {
        return makeWord(StreamOp::Character, static_cast<unsigned char>((*c.insertion)[c.insertionIndex]));
    }
    if (c.string) {
        for (std::size_t i = c.stringIndex; i < c.string->size(); ++i) {
            const StreamWord w = (*c.string)[i];
            if (opOf(w) == StreamOp::StringEnd) break;
            if (opOf(w) != StreamOp::CallString) return w;
        }
    }
    if (c.text && c.textIndex < c.text->size()) return (*c.text)[c.textIndex];
    return makeWord(StreamOp::TextEnd, 0);
}

StreamWord PageBuilder::next(StreamCursor& c) const {
    if (c.insertion) {
        if (c.insertionIndex < c.insertion->size())
            return makeWord(StreamOp::Character, static_cast<unsigned char>((*c.insertion)[c.insertionIndex++]));
        c.insertion.reset();
        c.insertionIndex = 0;
    }
    while (c.string) {
        if (c.stringIndex >= c.string->size()) {
            c.string.reset();
            break;
        }
        const StreamWord w = (*c.string)[c.stringIndex++];
        if (opOf(w) == StreamOp::StringEnd) {
            c.string.reset();
            break;
        }
        // One return point only: a string called from a string is skipped.
        if (opOf(w) == StreamOp::CallString) continue;
        return w;
    }
    if (c.text && c.textIndex < c.text->size()) return (*c.text)[c.textIndex++];
    return makeWord(StreamOp::TextEnd, 0);
}

void PageBuilder::applyFont(const BuildState& s, const FillOptions& o) {
    textAllowed_ = font_.select(s.page.characterSet, s.page.attributes, o.fit ? o.height : 0);
}

FillResult PageBuilder::fill(BuildState& s, const FillOptions& o) {
    FillResult r;
    const BuildState pageStart = s;
    applyFont(s, o);

    const int longLineLimit = kMaxScrollDots / std::max(o.height, 1);
    TextLine line;
    BuildState lineStart = s;
    struct Break {
        std::size_t items = 0;
        BuildState after;
        bool valid = false;
    } brk;
    int pageHeight = 0;

    auto finishLine = [&]() -> LineEnd {
        if (line.empty()) line.emptyHeight = font_.lineHeight();
        const int h = line.height();
        if (!o.anyHeight && !r.page.lines.empty() && pageHeight + h > o.height) {
            s = lineStart;
            return LineEnd::DidNotFit;
        }
        pageHeight += h;
        r.page.lines.push_back(std::move(line));
        line = TextLine{};
        lineStart = s;
        brk.valid = false;
        if (o.oneLine || o.oneLongLine) return LineEnd::PageFull;
        if (o.anyHeight && static_cast<int>(r.page.lines.size()) >= kMaxScrollLines) return LineEnd::PageFull;
        return LineEnd::Added;
    };
    // The page ends here; a last line that does not fit stays for the next.
    auto endPage = [&](bool textEnd) {
        if (!line.empty() && finishLine() == LineEnd::DidNotFit) textEnd = false;
        r.textEnded = textEnd;
    };

    for (;;) {
        const BuildState before = s;
        const StreamWord w = next(s.cursor);
        const std::uint16_t arg = argOf(w);
        switch (opOf(w)) {
        case StreamOp::TextEnd: endPage(true); return r;
        case StreamOp::Mode:
            s = before;  // the next page starts with it
            endPage(false);
            return r;
        case StreamOp::NewPage: endPage(false); return r;
        case StreamOp::NewLine:
            if (o.oneLongLine) {
                endPage(false);
                return r;
            }
            if (finishLine() != LineEnd::Added) return r;
            break;
        case StreamOp::Character:
        case StreamOp::Picture: {
            if (!textAllowed_) break;
            GlyphItem item;
            if (opOf(w) == StreamOp::Character) {
                item = font_.character(arg, s.colours);
            } else {
                auto pic = signs_.picture(arg);
                if (!pic) break;  // a picture that is not stored shows nothing
                item = font_.picture(std::move(pic));
            }
            if (o.oneLongLine) {
                if (!line.empty() && line.width + item.advance > longLineLimit) {
                    s = before;
                    r.continues = true;
                    endPage(false);
                    return r;
                }
                line.add(std::move(item));
                break;
            }
            const bool fits = line.empty() || line.width + item.advance <= o.width;
            const bool breakHere = !item.isPicture() && isBreakCharacter(arg);
            if (!fits) {
                if (breakHere) {
                    // The blank itself ends the line and is dropped.
                } else if (brk.valid && brk.items == 0) {
                    // Only a leading blank stands before the word: cutting
                    // there would leave an empty line (and a first line that
                    // is empty shows nothing). Drop the blank instead and
                    // lay the word out on this line again.
                    line.cut(0);
                    s = brk.after;
                    brk.valid = false;
                    applyFont(s, o);
                    break;
                } else if (brk.valid) {
                    line.cut(brk.items);
                    s = brk.after;
                } else if (o.overflowToScroll) {
                    s = pageStart;
                    FillResult over;
                    over.overflowed = true;
                    return over;
                } else {
                    s = before;  // a word longer than the line breaks here
                }
                applyFont(s, o);
                if (finishLine() != LineEnd::Added) return r;
                break;
            }
            if (breakHere) {
                brk.items = line.items.size();
                brk.valid = true;
                line.add(std::move(item));
                brk.after = s;
            } else {
                line.add(std::move(item));
            }
            break;
        }
        case StreamOp::CharacterSet:
            s.page.characterSet = arg;
            applyFont(s, o);
            break;
        case StreamOp::AttributeOn:
            s.page.attributes |= arg;
            applyFont(s, o);
            break;
        case StreamOp::AttributeOff:
            s.page.attributes &= ~static_cast<unsigned>(arg);
            applyFont(s, o);
            break;
        case StreamOp::Colour:
            s.page.colour = arg;
            s.colours.colour = arg == colour::kAutomatic ? pickAutomaticColour(random_, display_.colours) : arg;
            break;
        case StreamOp::Speed: s.page.speed = arg; break;
        case StreamOp::CallString:
            if (!s.cursor.inString()) {
                auto words = signs_.stringForInsertion(static_cast<std::uint8_t>(arg));
                if (!words.empty()) {
                    s.cursor.string = std::make_shared<const std::vector<StreamWord>>(std::move(words));
                    s.cursor.stringIndex = 0;
                }
            }
            break;
        case StreamOp::Insert: {
            std::string text = insertionText(arg, clock_.localTime(), o.twentyFourHour);
            if (!text.empty()) {
                s.cursor.insertion = std::make_shared<const std::string>(std::move(text));
                s.cursor.insertionIndex = 0;
            }
            break;
        }
        case StreamOp::PicturePage: {
            if (!r.page.lines.empty() || !line.empty()) {
                s = before;  // the picture page is a page of its own
                endPage(false);
                return r;
            }
            const StreamWord p = peek(s.cursor);
            if (opOf(p) != StreamOp::Picture) break;
            next(s.cursor);
            if (auto pic = signs_.picture(argOf(p))) line.add(font_.picture(std::move(pic)));
            r.page.lines.push_back(std::move(line));
            r.pictureHold = 10 * static_cast<int>(arg);
            return r;
        }
        default: break;  // string ends are handled by next(); nothing else is known
        }
    }
}

}  // namespace vexil::sim
