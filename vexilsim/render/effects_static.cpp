// The display modes that show the page at once and last a fixed number of
// frames: hold (1), flash (3), twinkle (17) and colour cycle (25).
#include <algorithm>
#include <array>

#include "vexilsim/render/effects_list.h"

namespace vexil::sim {

namespace {

constexpr int kEmptyHoldFrames = 25;
constexpr int kEmptyFlashFrames = 150;
constexpr int kShortTwinkleFrames = 100;
constexpr int kShortestColourCycle = 200;

class Hold final : public EffectTransition {
public:
    using EffectTransition::EffectTransition;

protected:
    Timing timing() const override { return Timing::Fixed; }
    int total() const override { return setup_.firstLineEmpty ? kEmptyHoldFrames : setup_.hold; }
    bool drawsFirstFrameOnly() const override { return true; }
    bool advance(int frame) override {
        // A page with an empty first line leaves the area as it was.
        if (frame == 1 && !setup_.firstLineEmpty) drawPage();
        return false;
    }
};

class Flash final : public EffectTransition {
public:
    using EffectTransition::EffectTransition;

protected:
    Timing timing() const override { return Timing::Fixed; }
    int total() const override { return setup_.firstLineEmpty ? kEmptyFlashFrames : setup_.hold; }
    bool drawsFirstFrameOnly() const override { return true; }
    bool advance(int frame) override {
        if (frame != 1) return false;
        if (!setup_.firstLineEmpty) {
            drawPage();  // the text's own flashing attribute makes it flash
            return false;
        }
        // No text: what the area already shows starts to flash.
        const DotRect a = intersect(setup_.area, fb_.bounds());
        for (int y = a.top; y < a.bottom(); ++y) {
            auto row = dots().row(y);
            for (int x = a.left; x < a.right(); ++x) {
                std::uint8_t& d = row[static_cast<std::size_t>(x)];
                if (d >= kDotOff && d <= 18) d = static_cast<std::uint8_t>(d + kDotFlashingBit);
            }
        }
        return false;
    }
};

// Each frame the page (or, for an empty first line, the area's content
// when the effect began), then every fourth dot of each row off, starting
// in row r at column t[(p + r) mod 4], p moving on every second frame. The
// last frame leaves the page whole.
class Twinkle final : public EffectTransition {
public:
    Twinkle(FrameBuffer& fb, EffectSetup setup) : EffectTransition(fb, std::move(setup)) {
        if (setup_.firstLineEmpty) {
            const DotRect& a = setup_.area;
            setup_.page = DotImage(a.width, a.height);
            setup_.page.copyFrom(fb_.dots(), a, 0, 0);
        }
    }

protected:
    Timing timing() const override { return Timing::Fixed; }
    int total() const override {
        return (setup_.hold == 1 || setup_.firstLineEmpty) ? kShortTwinkleFrames : setup_.hold;
    }
    bool advance(int frame) override {
        static constexpr std::array<int, 4> kStart = {0, 3, 2, 1};
        drawPage();
        if (frame >= total()) return false;
        const int p = (frame - 1) / 2;
        for (int r = 0; r < height(); ++r) {
            auto row = dots().row(setup_.area.top + r);
            if (row.empty()) continue;
            for (int c = kStart[static_cast<std::size_t>((p + r) % 4)]; c < width(); c += 4)
                row[static_cast<std::size_t>(setup_.area.left + c)] = kDotOff;
        }
        return false;
    }
};

// Every 4 frames the page again, with the lit dots of row i in colour
// t[(s + i) mod 8] while i is below a limit that starts at a quarter of
// the hold length and drops by one per redraw (s = redraws so far).
class ColourCycle final : public EffectTransition {
public:
    using EffectTransition::EffectTransition;

protected:
    Timing timing() const override { return Timing::Fixed; }
    int total() const override { return std::max(setup_.hold, kShortestColourCycle); }
    bool advance(int frame) override {
        static constexpr std::array<std::uint8_t, 8> kCycle = {11, 14, 13, 12, 15, 16, 17, 18};
        if ((frame - 1) % 4 != 0) return false;
        const int s = (frame - 1) / 4;
        drawPage();
        const int limit = std::min(total() / 4 - s, height());
        for (int i = 0; i < limit; ++i) {
            auto row = dots().row(setup_.area.top + i);
            if (row.empty()) continue;
            const std::uint8_t c = kCycle[static_cast<std::size_t>((s + i) % 8)];
            for (int x = 0; x < width(); ++x) {
                std::uint8_t& d = row[static_cast<std::size_t>(setup_.area.left + x)];
                if (isLitDot(d)) d = static_cast<std::uint8_t>(c | (d & kDotFlashingBit));
            }
        }
        return false;
    }
};

}  // namespace

std::unique_ptr<EffectTransition> makeHold(FrameBuffer& fb, EffectSetup s) {
    return std::make_unique<Hold>(fb, std::move(s));
}
std::unique_ptr<EffectTransition> makeFlash(FrameBuffer& fb, EffectSetup s) {
    return std::make_unique<Flash>(fb, std::move(s));
}
std::unique_ptr<EffectTransition> makeTwinkle(FrameBuffer& fb, EffectSetup s) {
    return std::make_unique<Twinkle>(fb, std::move(s));
}
std::unique_ptr<EffectTransition> makeColourCycle(FrameBuffer& fb, EffectSetup s) {
    return std::make_unique<ColourCycle>(fb, std::move(s));
}

}  // namespace vexil::sim
