/*
 * Turns the text stream into pages and plays each as an effect, one tick at a time. tick() builds
 * a page when effect_ is empty, steps the effect, presents its area and then the rest of the
 * display; when the step returns 0 the effect is dropped, so the next tick builds the following
 * page. state_, split_ and continuation_ carry over from page to page, and clearing loaded_ makes
 * the text start again. quietFrames() and skipQuiet() let a caller jump over held frames and must
 * count exactly as tick() does.
 */
#include "vexilsim/render/renderer_core.h"

#include <algorithm>

#include "vexilsim/charsets/palette.h"
#include "vexilsim/render/durations.h"
#include "vexilsim/render/glyph_item.h"

namespace vexil::sim {

namespace {

constexpr int kBottomSplit = 8;       // an undivided display's top part when a bottom message comes
constexpr int kDividedFromRows = 16;  // top and bottom divide displays of this many rows or more

// Without a given seed the clock supplies one: now() = 100 and ticks() = 2345 give 100345.
std::uint64_t seedFrom(const RendererOptions& o, const vexil::Clock& clock) {
    if (o.seed) return *o.seed;
    return static_cast<std::uint64_t>(clock.now()) * 1000u + clock.ticks() % 1000u;
}

// The palette is a local, so the pointer handed to the FrameBuffer is good only until this
// function returns.
FrameBuffer makeFrameBuffer(const DisplayConfig& c, int zoom, const RendererOptions& o) {
    const std::optional<LogicalPalette> palette = o.palette ? o.palette : createPalette();
    return FrameBuffer(c.columns, c.rows, c.colours, zoom + 1, palette ? &*palette : nullptr);
}

}  // namespace

// Members are initialised in the order of their declaration, and several depend on earlier ones:
// random_ reads clock_, fb_ reads config_ and zoom_, builder_ is given four of them, and split_
// asks fb_ for its rows. Keep that order in the class when adding a member.
RendererCore::RendererCore(const SignDisplay& display, const RendererOptions& options)
    : config_(display.config()),
      zoom_(std::max(options.zoom, 0)),
      signs_(display),
      clock_(options.clock ? *options.clock : vexil::SystemClock::instance()),
      target_(options.target),
      random_(seedFrom(options, clock_)),
      fb_(makeFrameBuffer(config_, zoom_, options)),
      autoModes_(config_.modeMask),
      builder_(config_, signs_, clock_, random_),
      split_(fb_.rows()),
      twentyFourHour_(options.twentyFourHour) {}

// Used each time the text is loaded, so every round starts from the same colour, speed and mode
// whatever the last page left behind.
BuildState RendererCore::startValues() const {
    BuildState s;
    s.page.modeWord = makeModeWord(number(ModeNumber::Auto), true, Position::Fill);
    s.page.speed = 4;
    s.page.colour = config_.colours == 1 ? colour::kRed : colour::kAutomatic;
    s.page.characterSet = config_.isEightRows() ? 5 : 2;
    s.page.attributes = config_.alwaysFixedWidth() ? attr::kFixedWidth : 0;
    s.colours.colour = colour::kRed;
    return s;
}

// The order matters. beginPage() may replace the mode word that is read next, and fillPage() may
// change the mode, the area's height and the options, so the hold and the effect are worked out
// only after it.
void RendererCore::startPage() {
    beginPage();
    const std::uint16_t mw = state_.page.modeWord;
    ModeNumber mode = pageMode(mw);
    PageArea place = placeArea(positionOf(mw));
    FillOptions o;
    FillResult page = fillPage(place, mode, o);
    // 7. The hold.
    const int m = pageMeasure(page.page.items(), place.area.width, place.area.height);
    // Any pictureHold from 0 up wins over the speed, so 0 is a real hold time and a negative value
    // means none was given.
    const int hold = page.pictureHold >= 0 ? page.pictureHold : holdFrames(state_.page.speed, m);
    effect_ = makeEffect(fb_, effectSetup(page, place, mode, o, hold), random_);

    // When the area moves or changes size, rows that belonged to the last effect can fall into the
    // rest of the display, which is otherwise not presented again.
    if (place.area != lastArea_) restDirty_ = true;
    lastArea_ = place.area;
    fb_.flash().setOn();
    flashLooked_ = false;
    ++pages_;
}

void RendererCore::beginPage() {
    if (!loaded_) {
        state_ = startValues();
        state_.cursor.text = signs_.firstTextFile();
        loaded_ = true;
    }
    // 1. A mode word here starts a new message at speed 4.
    if (const StreamWord w = PageBuilder::peek(state_.cursor); opOf(w) == StreamOp::Mode) {
        builder_.next(state_.cursor);
        state_.page.modeWord = argOf(w);
        state_.page.speed = 4;
    }
    // 2. An automatic colour is picked again for every page.
    if (state_.page.colour == colour::kAutomatic) state_.colours.colour = pickAutomaticColour(random_, config_.colours);
    state_.colours.sequence = 0;
}

// A continued line returns before autoModes_.next(), so it does not use up an entry of the
// automatic list.
ModeNumber RendererCore::pageMode(std::uint16_t modeWord) {
    // 3, 4. The mode; a continued long line keeps scrolling.
    if (continuation_) return ModeNumber::HorizontalScroll;
    return modeOfNumber(isAutomaticMode(modeWord) ? autoModes_.next() : modeNumberOf(modeWord));
}

RendererCore::PageArea RendererCore::placeArea(Position pos) {
    // 5. The area: the whole display, or the top or bottom part of a display
    // that divides.
    const int rows = fb_.rows();
    PageArea place;
    place.pos = pos;
    place.area = fb_.bounds();
    place.divisible = rows >= kDividedFromRows && (pos == Position::Top || pos == Position::Bottom);
    if (!place.divisible) return place;
    const bool divided = split_ < rows;
    if (pos == Position::Top) {
        // On an undivided display this is only the upper limit, cut to the page's height after
        // filling. With 24 rows the page may take 24 - 8 = 16; if it fills 10, fillPage() sets the
        // split to 10.
        place.area.height = divided ? split_ : rows - kBottomSplit;
        place.cutTop = !divided;
    } else {
        if (!divided) {
            // The first bottom message divides the display: 16 rows become 8 and 8. The old page
            // covered both parts, so all dots are cleared, and restDirty_ gets the emptied top
            // part presented too.
            split_ = kBottomSplit;
            fb_.clearAll();
            restDirty_ = true;
        }
        place.area.top = split_;
        place.area.height = rows - split_;
    }
    return place;
}

FillResult RendererCore::fillPage(PageArea& place, ModeNumber& mode, FillOptions& o) {
    // 6. The lines.
    o.width = std::min(place.area.width, config_.columns);
    o.height = place.area.height;
    o.fit = place.divisible;
    o.oneLine = place.pos == Position::Middle;
    o.oneLongLine = mode == ModeNumber::HorizontalScroll;
    o.anyHeight = mode == ModeNumber::Scroll;
    o.overflowToScroll =
        config_.has(Feature::LineOverflow) && mode != ModeNumber::HorizontalScroll && mode != ModeNumber::Scroll;
    o.twentyFourHour = twentyFourHourClock();
    FillResult page = builder_.fill(state_, o);
    // The mode and the options are changed through references, so startPage() measures, lays out
    // and runs the page as the scroll it has become. The second fill has overflowToScroll off and
    // replaces the first result.
    if (page.overflowed) {
        // A line too long for the display: this page scrolls instead.
        mode = ModeNumber::HorizontalScroll;
        o.oneLine = false;
        o.oneLongLine = true;
        o.anyHeight = false;
        o.overflowToScroll = false;
        page = builder_.fill(state_, o);
    }
    // The next beginPage() then fetches the first text file anew, which is how the text repeats.
    if (page.textEnded) loaded_ = false;
    continuation_ = page.continues;

    if (place.cutTop) {
        // The lower limit of 1 keeps an empty page from making a top part without rows.
        place.area.height = std::clamp(page.page.height(), 1, place.area.height);
        split_ = place.area.height;
    }
    // A page over the whole display ends the division, so a later top or bottom message divides it
    // afresh.
    if (!place.divisible && (place.pos == Position::Fill || place.pos == Position::Middle)) split_ = fb_.rows();
    return page;
}

EffectSetup RendererCore::effectSetup(const FillResult& page, const PageArea& place, ModeNumber mode,
                                      const FillOptions& o, int hold) const {
    EffectSetup setup;
    setup.mode = mode;
    setup.area = place.area;
    setup.columns = o.width;
    setup.hold = hold;
    setup.firstLineEmpty = page.page.firstLineEmpty();
    setup.continues = page.continues;
    setup.singleRowBands = !config_.isFullMatrix() && fb_.rows() <= 8;
    // pageDots() also fills setup.lineEnds, and does so only for the scroll mode.
    setup.page = pageDots(page.page, place, mode, o.width, setup.lineEnds);
    return setup;
}

DotImage RendererCore::pageDots(const Page& page, const PageArea& place, ModeNumber mode, int columns,
                                std::vector<int>& lineEnds) const {
    // The page's dots, laid out for the effect: one long line for
    // horizontal scroll, the lines stacked for scroll, else the area.
    const DotRect& area = place.area;
    const bool centreV = config_.isFullMatrix() && (place.pos == Position::Fill || place.pos == Position::Middle);
    const bool centreH = !config_.alwaysFixedWidth();
    if (mode == ModeNumber::HorizontalScroll) {
        const TextLine* line = page.lines.empty() ? nullptr : &page.lines.front();
        DotImage dots(line ? line->width : 0, area.height);
        // An odd spare row goes above the line: 7 rows in an area of 16 start at (16 - 7 + 1) / 2
        // = 5. A line taller than the area starts at 0.
        if (line) drawLine(dots, *line, 0, centreV ? std::max((area.height - line->height() + 1) / 2, 0) : 0);
        return dots;
    }
    if (mode == ModeNumber::Scroll) {
        DotImage dots(area.width, page.height());
        int y = 0;
        for (const auto& line : page.lines) {
            drawLine(dots, line, lineLeft(line.width, columns, centreH), y);
            y += line.height();
            // Each entry is the row just below a line, counted from the page's top: heights 7 and
            // 9 give 7 and 16.
            lineEnds.push_back(y);
        }
        return dots;
    }
    return layoutPage(page, area.width, area.height, columns, centreH, centreV);
}

void RendererCore::tick() {
    ++frames_;
    if (!effect_) startPage();
    const int left = effect_->step();
    // Copied because effect_ may be dropped below while both presents still need its area.
    const DotRect area = effect_->area();
    if (left == 0) {
        effect_.reset();
        fb_.flash().setOn();
    } else if (!flashLooked_ && effect_->quietFrames() > 0) {
        // Looking at every dot is slow, so it is done once per page, when the effect first reports
        // quiet frames.
        areaFlashes_ = showsFlashing(area);
        flashLooked_ = true;
    }
    bool presented = fb_.present(target_, area, fb_.currentTable());
    // The |= does not short-circuit, so presentRest() runs and its flashing phase advances even
    // when the effect's area was already presented.
    presented |= presentRest(area);
    if (presented) presentedFrames_.fetch_add(1, std::memory_order_relaxed);
}

// Takes the effect's own count and stops short of the next flip. With 50 quiet frames and a flip
// due in 12, the answer is 11. With no flashing to heed and an effect that ends quietly, it is 51.
// Until the area has been looked at, it counts as flashing.
int RendererCore::quietFrames() const {
    if (!effect_) return 0;
    // A flip of a flashing phase changes the table in use: it comes on a
    // frame that is stepped.
    int n = effect_->quietFrames();
    const bool flashBound = !flashLooked_ || areaFlashes_;
    const bool restBound = config_.has(Feature::FlashOutsideEffect) && hasRest(effect_->area());
    if (flashBound) n = std::min(n, fb_.flash().countdown() - 1);
    if (restBound) n = std::min(n, restPhase_.countdown() - 1);
    // Without a flashing dot to flip, a hold's last frame only ends it.
    if (!flashBound && !restBound && effect_->endsQuietly()) ++n;
    return std::max(n, 0);
}

void RendererCore::skipQuiet(int n) {
    if (n <= 0 || !effect_) return;
    const int plain = std::min(n, effect_->quietFrames());
    frames_ += static_cast<std::uint64_t>(plain);
    effect_->skipQuiet(plain);
    // presentRest() advances this phase once per frame under the same condition, so skipped frames
    // must do it here or the rest would flash late.
    if (config_.has(Feature::FlashOutsideEffect) && hasRest(effect_->area()))
        for (int i = 0; i < plain; ++i) restPhase_.tick(false);
    // The effect's last frame, as its own tick.
    if (n > plain) tick();
}

bool RendererCore::hasRest(const DotRect& area) const {
    const int rows = fb_.bounds().height;
    return std::clamp(area.top, 0, rows) > 0 || area.bottom() < rows;
}

// A dot flashes when its colour index maps to different colours in the normal and the dark table,
// so the dots themselves need no mark.
bool RendererCore::showsFlashing(const DotRect& area) const {
    const ColourTable& normal = fb_.normalTable();
    const ColourTable& dark = fb_.darkTable();
    const DotRect a = intersect(area, fb_.bounds());
    for (int y = a.top; y < a.bottom(); ++y) {
        const auto row = fb_.dots().row(y).subspan(static_cast<std::size_t>(a.left), static_cast<std::size_t>(a.width));
        for (const std::uint8_t dot : row)
            if (normal[dot] != dark[dot]) return true;
    }
    return false;
}

bool RendererCore::presentRest(const DotRect& area) {
    if (!hasRest(area)) return false;
    const DotRect all = fb_.bounds();
    const DotRect above{0, 0, all.width, std::clamp(area.top, 0, all.height)};
    const DotRect below{0, area.bottom(), all.width, all.height - area.bottom()};
    bool changed = false;
    const bool flashOutside = config_.has(Feature::FlashOutsideEffect);
    // The phase advances before the early return, so it keeps time in frames that present nothing.
    if (flashOutside) changed = restPhase_.tick(false);
    if (!restDirty_ && !changed) return false;
    const ColourTable& table = flashOutside && restPhase_.dark() ? fb_.darkTable() : fb_.normalTable();
    bool presented = false;
    if (!above.empty()) presented |= fb_.present(target_, above, table);
    if (!below.empty()) presented |= fb_.present(target_, below, table);
    restDirty_ = false;
    return presented;
}

// state_ can stay as it is, since clearing loaded_ makes beginPage() overwrite it. The dots are
// cleared before the present, and as that covers the whole display, restDirty_ can be false
// afterwards. The frame and page counters run on.
void RendererCore::reset() {
    effect_.reset();
    flashLooked_ = false;
    loaded_ = false;
    continuation_ = false;
    fb_.flash().setOn();
    restPhase_.setOn();
    fb_.clearAll();
    split_ = fb_.rows();
    autoModes_.restart();
    fb_.present(target_, fb_.bounds(), fb_.normalTable());
    lastArea_ = fb_.bounds();
    restDirty_ = false;
}

}  // namespace vexil::sim
