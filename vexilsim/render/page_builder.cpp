#include "vexilsim/render/page_builder.h"

#include <algorithm>
#include <optional>

#include "vexilsim/render/insertions.h"

namespace vexil::sim {

namespace {

bool isBreakCharacter(unsigned c) { return c == ' ' || c == '~'; }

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
    if (c.text && !c.text->atEnd(c.textAt)) return c.text->at(c.textAt);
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
    if (c.text && !c.text->atEnd(c.textAt)) {
        const StreamWord w = c.text->at(c.textAt);
        c.textAt = c.text->after(c.textAt);
        return w;
    }
    return makeWord(StreamOp::TextEnd, 0);
}

void PageBuilder::applyFont(const BuildState& s, const FillOptions& o) {
    textAllowed_ = font_.select(s.page.characterSet, s.page.attributes, o.fit ? o.height : 0);
}

// One fill(): the page being made, the line being laid out with its last
// break point, and where reading stands. Each word's step says whether the
// page goes on or is done.
class PageBuilder::Fill {
public:
    Fill(PageBuilder& builder, BuildState& state, const FillOptions& options)
        : b_(builder), s_(state), o_(options), pageStart_(state), lineStart_(state) {
        b_.applyFont(s_, o_);
        longLineLimit_ = kMaxScrollDots / std::max(o_.height, 1);
    }

    FillResult run() {
        for (;;) {
            const BuildState before = s_;
            const StreamWord w = b_.next(s_.cursor);
            if (readWord(w, before) == Step::Done) return std::move(r_);
        }
    }

private:
    enum class Step { Continue, Done };
    enum class LineEnd { Added, PageFull, DidNotFit };

    /// The last place where the line may break: after `items` glyphs,
    /// reading going on from `after`.
    struct Break {
        std::size_t items = 0;
        BuildState after;
        bool valid = false;
    };

    Step readWord(StreamWord w, const BuildState& before) {
        const std::uint16_t arg = argOf(w);
        switch (opOf(w)) {
        case StreamOp::TextEnd: return endPage(true);
        case StreamOp::Mode:
            s_ = before;  // the next page starts with it
            return endPage(false);
        case StreamOp::NewPage: return endPage(false);
        case StreamOp::NewLine: return newLine();
        case StreamOp::Character:
        case StreamOp::Picture: return addGlyph(opOf(w), arg, before);
        case StreamOp::PicturePage: return picturePage(arg, before);
        default: applyStateWord(opOf(w), arg); return Step::Continue;
        }
    }

    /// The line goes onto the page when it fits the height.
    LineEnd finishLine() {
        if (line_.empty()) line_.emptyHeight = b_.font_.lineHeight();
        const int h = line_.height();
        if (!o_.anyHeight && !r_.page.lines.empty() && pageHeight_ + h > o_.height) {
            s_ = lineStart_;
            return LineEnd::DidNotFit;
        }
        pageHeight_ += h;
        r_.page.lines.push_back(std::move(line_));
        line_ = TextLine{};
        lineStart_ = s_;
        brk_.valid = false;
        if (o_.oneLine || o_.oneLongLine) return LineEnd::PageFull;
        if (o_.anyHeight && static_cast<int>(r_.page.lines.size()) >= kMaxScrollLines) return LineEnd::PageFull;
        return LineEnd::Added;
    }

    /// The page ends here; a last line that does not fit stays for the next.
    Step endPage(bool textEnd) {
        if (!line_.empty() && finishLine() == LineEnd::DidNotFit) textEnd = false;
        r_.textEnded = textEnd;
        return Step::Done;
    }

    Step newLine() {
        if (o_.oneLongLine) return endPage(false);
        return finishLine() == LineEnd::Added ? Step::Continue : Step::Done;
    }

    /// A character or a picture; nullopt for a picture that is not stored
    /// (it shows nothing).
    std::optional<GlyphItem> glyphOf(StreamOp op, std::uint16_t arg) const {
        if (op == StreamOp::Character) return b_.font_.character(arg, s_.colours);
        auto pic = b_.signs_.picture(arg);
        if (!pic) return std::nullopt;
        return b_.font_.picture(std::move(pic));
    }

    Step addGlyph(StreamOp op, std::uint16_t arg, const BuildState& before) {
        if (!b_.textAllowed_) return Step::Continue;
        std::optional<GlyphItem> item = glyphOf(op, arg);
        if (!item) return Step::Continue;
        if (o_.oneLongLine) return addToLongLine(std::move(*item), before);
        const bool fits = line_.empty() || line_.width + item->advance <= o_.width;
        const bool breakHere = !item->isPicture() && isBreakCharacter(arg);
        if (!fits) return breakLine(breakHere, before);
        if (breakHere) {
            brk_.items = line_.items.size();
            brk_.valid = true;
            line_.add(std::move(*item));
            brk_.after = s_;
        } else {
            line_.add(std::move(*item));
        }
        return Step::Continue;
    }

    /// Horizontal scroll: one line of any length up to the bound, then the
    /// next page carries it on.
    Step addToLongLine(GlyphItem item, const BuildState& before) {
        if (!line_.empty() && line_.width + item.advance > longLineLimit_) {
            s_ = before;
            r_.continues = true;
            return endPage(false);
        }
        line_.add(std::move(item));
        return Step::Continue;
    }

    /// The glyph read does not fit the line: the line ends at its last
    /// break point, or where the glyph stands.
    Step breakLine(bool breakHere, const BuildState& before) {
        if (breakHere) {
            // The blank itself ends the line and is dropped.
        } else if (brk_.valid && brk_.items == 0) {
            // Only a leading blank stands before the word: cutting there
            // would leave an empty line (and a first line that is empty
            // shows nothing). Drop the blank instead and lay the word out on
            // this line again.
            line_.cut(0);
            s_ = brk_.after;
            brk_.valid = false;
            b_.applyFont(s_, o_);
            return Step::Continue;
        } else if (brk_.valid) {
            line_.cut(brk_.items);
            s_ = brk_.after;
        } else if (o_.overflowToScroll) {
            s_ = pageStart_;
            r_ = FillResult{};
            r_.overflowed = true;
            return Step::Done;
        } else {
            s_ = before;  // a word longer than the line breaks here
        }
        b_.applyFont(s_, o_);
        return finishLine() == LineEnd::Added ? Step::Continue : Step::Done;
    }

    /// A picture page is a page of its own: the picture and its hold.
    Step picturePage(std::uint16_t arg, const BuildState& before) {
        if (!r_.page.lines.empty() || !line_.empty()) {
            s_ = before;
            return endPage(false);
        }
        const StreamWord p = peek(s_.cursor);
        if (opOf(p) != StreamOp::Picture) return Step::Continue;
        b_.next(s_.cursor);
        if (auto pic = b_.signs_.picture(argOf(p))) line_.add(b_.font_.picture(std::move(pic)));
        r_.page.lines.push_back(std::move(line_));
        r_.pictureHold = 10 * static_cast<int>(arg);
        return Step::Done;
    }

    /// Words that change the page state or what is read next.
    void applyStateWord(StreamOp op, std::uint16_t arg) {
        switch (op) {
        case StreamOp::CharacterSet:
            s_.page.characterSet = arg;
            b_.applyFont(s_, o_);
            break;
        case StreamOp::AttributeOn:
            s_.page.attributes |= arg;
            b_.applyFont(s_, o_);
            break;
        case StreamOp::AttributeOff:
            s_.page.attributes &= ~static_cast<unsigned>(arg);
            b_.applyFont(s_, o_);
            break;
        case StreamOp::Colour:
            s_.page.colour = arg;
            s_.colours.colour = arg == colour::kAutomatic ? pickAutomaticColour(b_.random_, b_.display_.colours) : arg;
            break;
        case StreamOp::Speed: s_.page.speed = arg; break;
        case StreamOp::CallString: callString(arg); break;
        case StreamOp::Insert: insert(arg); break;
        default: break;  // string ends are handled by next(); nothing else is known
        }
    }

    void callString(std::uint16_t arg) {
        if (s_.cursor.inString()) return;
        auto words = b_.signs_.stringForInsertion(static_cast<std::uint8_t>(arg));
        if (words.empty()) return;
        s_.cursor.string = std::make_shared<const std::vector<StreamWord>>(std::move(words));
        s_.cursor.stringIndex = 0;
    }

    void insert(std::uint16_t arg) {
        std::string text = insertionText(arg, b_.clock_.localTime(), o_.twentyFourHour);
        if (text.empty()) return;
        s_.cursor.insertion = std::make_shared<const std::string>(std::move(text));
        s_.cursor.insertionIndex = 0;
    }

    PageBuilder& b_;
    BuildState& s_;
    const FillOptions& o_;
    const BuildState pageStart_;
    BuildState lineStart_;
    int longLineLimit_ = 0;
    FillResult r_;
    TextLine line_;
    Break brk_;
    int pageHeight_ = 0;
};

FillResult PageBuilder::fill(BuildState& s, const FillOptions& o) { return Fill(*this, s, o).run(); }

}  // namespace vexil::sim
