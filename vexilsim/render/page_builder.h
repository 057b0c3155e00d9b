// PageBuilder: reads the CommandStream of the text being played and fills
// one page with lines of GlyphItems.
//
// What it reads, in order: the text file's words; inside a string word the
// inserted string file's words (at most 125 and the end word, copied from
// the SignDisplay), after which it returns to the word after the call (the
// one return point: a string called from inside a string is ignored);
// inside an insertion word the characters of its text (time, date,
// temperature).
//
// Filling stops at a new-page word, a mode word (left for the next page),
// the end of the text, or when the next line would not fit the area's
// height (the line is left for the next page). Space and '~' are the places
// where a line may break; a word that does not fit ends the line there and
// continues on the next; a word longer than a line breaks where it stops
// fitting. A new-line word ends the line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "vexilsim/model/command_stream.h"
#include "vexilsim/model/display_config.h"
#include "vexilsim/model/sign_display.h"
#include "vexilsim/render/font_state.h"
#include "vexilsim/render/random.h"
#include "vexilsim/render/text_layout.h"

namespace vexil::sim {

/// The page state's words other than the stream and its index.
struct PageState {
    std::uint16_t modeWord = 0;
    int speed = 4;
    int characterSet = 2;
    std::uint16_t colour = colour::kAutomatic;  ///< as the text asked (may be automatic)
    unsigned attributes = 0;
};

/// Where reading goes on.
struct StreamCursor {
    std::shared_ptr<const CommandStream> text;
    CommandStream::Position textAt;  ///< also the return point while in a string
    std::shared_ptr<const std::vector<StreamWord>> string;
    std::size_t stringIndex = 0;
    std::shared_ptr<const std::string> insertion;
    std::size_t insertionIndex = 0;

    bool inString() const { return string != nullptr; }
};

/// Everything that a page continues from: the saved page state.
struct BuildState {
    PageState page;
    StreamCursor cursor;
    ColourState colours;  ///< the colour in use (automatic already picked) and its sequence
};

/// An automatic colour for a display of `colours` colours: r in
/// 0 .. colours + 2; r below colours gives 11 + r, otherwise the special
/// colour r - colours (mix, rainbow one, rainbow two).
std::uint16_t pickAutomaticColour(SeededRandom& random, int colours);

struct FillOptions {
    int width = 0;                  ///< visible columns of the area
    int height = 0;                 ///< rows of the area
    bool fit = false;               ///< run the fitting to a divided display against the height
    bool oneLine = false;           ///< middle position: the page takes one line
    bool oneLongLine = false;       ///< horizontal scroll: one line, any length
    bool anyHeight = false;         ///< scroll: lines without the height limit
    bool overflowToScroll = false;  ///< feature 0x0800 with an effect that allows it
    bool twentyFourHour = false;    ///< the time insertions in 24-hour form
};

struct FillResult {
    Page page;
    bool textEnded = false;   ///< the text's end was reached: start it again next time
    bool continues = false;   ///< a long line was cut: the next page carries it on
    int pictureHold = -1;     ///< a picture page's hold in frames, or -1
    bool overflowed = false;  ///< overflowToScroll: a line did not fit; nothing was consumed
};

class PageBuilder {
public:
    /// Most columns of one horizontal-scroll page (a longer line goes on in
    /// the next page) and most lines of one scroll page, to bound memory.
    static constexpr int kMaxScrollDots = 1 << 22;
    static constexpr int kMaxScrollLines = 256;

    /// All references must outlive the builder.
    PageBuilder(const DisplayConfig& display, const SignDisplay& signs, const vexil::Clock& clock,
                SeededRandom& random);

    /// The next word at `cursor` without moving it.
    static StreamWord peek(const StreamCursor& cursor);
    /// The next word, moving on (string ends return to the text; a call of
    /// a string inside a string is passed over); the text-end word when the
    /// text is exhausted.
    StreamWord next(StreamCursor& cursor) const;

    /// Fills a page from `state`, which afterwards holds where the next
    /// page begins.
    FillResult fill(BuildState& state, const FillOptions& options);

    const FontState& font() const { return font_; }

private:
    class Fill;  // the state of one fill() and its steps (page_builder.cpp)

    void applyFont(const BuildState& s, const FillOptions& o);

    const DisplayConfig& display_;
    const SignDisplay& signs_;
    const vexil::Clock& clock_;
    SeededRandom& random_;
    FontState font_;
    bool textAllowed_ = true;
};

}  // namespace vexil::sim
