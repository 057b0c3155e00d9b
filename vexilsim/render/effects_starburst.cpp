// Starburst (24): the page is drawn, then bursts of red and green dots go
// off at positions across the area, one position at a time, in an order
// that alternates around the middle (which side comes first is random).
// Areas under 16 rows get a 10 x 7 burst that switches between two images
// every second frame and shows for 7 frames; taller ones a 16 x 15 burst
// for 9 frames. Then the page's dots come back there, for 5 or 3 frames,
// so every position takes 12 frames.
#include <algorithm>
#include <array>
#include <string_view>
#include <vector>

#include "vexilsim/render/effects_list.h"

namespace vexil::sim {

namespace {

using Pattern = std::array<std::string_view, 15>;

// 'R' red, 'G' green, anything else off.
constexpr Pattern kSmallA = {
    "R...GG...R", ".R..GG..R.", "..R.GG.R..", "GGGGRRGGGG", "..R.GG.R..", ".R..GG..R.", "R...GG...R",
};
constexpr Pattern kSmallB = {
    "....RR....", "..G.RR.G..", "...GRRG...", "RRRRGGRRRR", "...GRRG...", "..G.RR.G..", "....RR....",
};
constexpr Pattern kLarge = {
    "R......GG......R", ".R.....GG.....R.", "..R....GG....R..", "...R...RR...R...", "....R..RR..R....",
    ".....R.GG.R.....", "......RGGR......", "GGGRRGGRRGGRRGGG", "......RGGR......", ".....R.GG.R.....",
    "....R..RR..R....", "...R...RR...R...", "..R....GG....R..", ".R.....GG.....R.", "R......GG......R",
};

constexpr int kSmallWidth = 10, kSmallHeight = 7, kSmallShow = 7, kSmallBack = 5;
constexpr int kLargeWidth = 16, kLargeHeight = 15, kLargeShow = 9, kLargeBack = 3;
constexpr int kSmallAreaLimit = 16;

class Starburst final : public EffectTransition {
public:
    Starburst(FrameBuffer& fb, EffectSetup setup, SeededRandom& random) : EffectTransition(fb, std::move(setup)) {
        small_ = height() < kSmallAreaLimit;
        bw_ = small_ ? kSmallWidth : kLargeWidth;
        bh_ = small_ ? kSmallHeight : kLargeHeight;
        show_ = small_ ? kSmallShow : kLargeShow;
        period_ = show_ + (small_ ? kSmallBack : kLargeBack);
        const int count = std::max(1, width() / bw_);
        const int margin = (width() - count * bw_) / 2;
        // The middle position, then one on each side in turn.
        const int mid = (count - 1) / 2;
        const int side = random.below(2) == 0 ? 1 : -1;
        order_.push_back(margin + mid * bw_);
        for (int d = 1; static_cast<int>(order_.size()) < count; ++d) {
            for (int sign : {side, -side}) {
                const int p = mid + sign * d;
                if (p >= 0 && p < count) order_.push_back(margin + p * bw_);
            }
        }
    }

protected:
    bool advance(int frame) override {
        if (frame == 1) {
            drawPage();
            return order_.empty();
        }
        const int f = frame - 2;
        const int j = f / period_;
        const int phase = f % period_;
        if (j >= static_cast<int>(order_.size())) return true;
        const int x = order_[static_cast<std::size_t>(j)];
        const int y = (height() - bh_) / 2;
        if (phase < show_) {
            const Pattern& p = small_ ? (((phase / 2) % 2 == 0) ? kSmallA : kSmallB) : kLarge;
            drawPattern(p, x, y);
        } else if (phase == show_) {
            copyColumns(x, bw_, x, std::max(y, 0), std::min(bh_, height()));
        }
        return j + 1 == static_cast<int>(order_.size()) && phase + 1 == period_;
    }

private:
    void drawPattern(const Pattern& p, int x, int y) {
        for (int r = 0; r < bh_; ++r) {
            if (y + r < 0 || y + r >= height()) continue;
            const std::string_view line = p[static_cast<std::size_t>(r)];
            for (int c = 0; c < bw_ && c < static_cast<int>(line.size()); ++c) {
                if (x + c < 0 || x + c >= width()) continue;
                const char k = line[static_cast<std::size_t>(c)];
                const std::uint8_t v = k == 'R' ? 11 : k == 'G' ? 12 : kDotOff;
                dots().set(setup_.area.left + x + c, setup_.area.top + y + r, v);
            }
        }
    }

    bool small_ = true;
    int bw_ = kSmallWidth, bh_ = kSmallHeight, show_ = kSmallShow, period_ = 12;
    std::vector<int> order_;  // left columns of the positions, in firing order
};

}  // namespace

std::unique_ptr<EffectTransition> makeStarburst(FrameBuffer& fb, EffectSetup s, SeededRandom& random) {
    return std::make_unique<Starburst>(fb, std::move(s), random);
}

}  // namespace vexil::sim
