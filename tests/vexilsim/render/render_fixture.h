// A simulated sign for the renderer's tests: a SignDisplay fed with text
// packets, a fixed virtual clock, a seeded Renderer ticked by hand, and a
// ScreenCopy of what it presents. dots() is the same dump that
// `vexilsim-render --dots` prints.
#pragma once

#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "signproto/packet_writer.h"
#include "tests/support/calendar.h"
#include "vexilsim/model/display_config.h"
#include "vexilsim/model/sign_display.h"
#include "vexilsim/render/dot_dump.h"
#include "vexilsim/render/renderer.h"
#include "vexilsim/render/screen_copy.h"

namespace vexil::sim::testing {

/// Local time `y-m-d h:mi:00` as the clock's wall time.
using vexil::test_support::localTime;

/// A raw packet of text file `label` holding `text`.
inline std::string textPacket(const std::string& text, char label = 'A') {
    return signproto::writePacket(signproto::Notation::Raw, 'Z', "00", {std::string("A") + label + text});
}

inline DisplayConfig display(const std::string& text) {
    auto c = parseDisplayConfig(text);
    return c ? *c : defaultDisplayConfig();
}

class Sim {
public:
    explicit Sim(const std::string& payload, DisplayConfig config = defaultDisplayConfig(), int zoom = 0,
                 std::uint64_t seed = 1)
        : display_(std::move(config)), clock_(localTime(2004, 1, 3, 13, 5)) {
        display_.parsePayload(payload);
        make(zoom, seed);
    }

    void make(int zoom, std::uint64_t seed = 1) {
        renderer_.reset();
        copy_.reset();
        RendererOptions o;
        o.zoom = zoom;
        o.clock = &clock_;
        o.seed = seed;
        // The screen copy needs the renderer's sizes: make it from a probe.
        {
            Renderer probe(display_, o);
            copy_ = std::make_unique<ScreenCopy>(probe.screenWidth(), probe.screenHeight());
        }
        o.target = copy_.get();
        renderer_ = std::make_unique<Renderer>(display_, o);
    }

    void tick(int frames = 1) {
        for (int i = 0; i < frames; ++i) renderer_->tick();
    }
    /// Ticks until a new page starts (at most `limit` frames); returns the
    /// frames ticked, the first frame of the new page included.
    int tickToNextPage(int limit = 100000) {
        const auto pages = renderer_->pageCount();
        for (int n = 1; n <= limit; ++n) {
            renderer_->tick();
            if (renderer_->pageCount() != pages) return n;
        }
        return -1;
    }

    std::string dots() const { return dumpDots(renderer_->frameBuffer(), renderer_->frameCount()); }
    /// The dot rows only, without the heading.
    std::string rows() const {
        return dumpDotRows(renderer_->frameBuffer().dots(), renderer_->frameBuffer().columns());
    }
    /// The rows from `top`, `count` of them.
    std::vector<std::string> rowList() const {
        std::vector<std::string> out;
        const std::string all = rows();
        std::size_t at = 0;
        while (at < all.size()) {
            const auto nl = all.find('\n', at);
            out.push_back(all.substr(at, nl - at));
            at = nl + 1;
        }
        return out;
    }

    SignDisplay& signs() { return display_; }
    vexil::VirtualClock& clock() { return clock_; }
    Renderer& renderer() { return *renderer_; }
    ScreenCopy& screen() { return *copy_; }

private:
    SignDisplay display_;
    vexil::VirtualClock clock_;
    std::unique_ptr<ScreenCopy> copy_;
    std::unique_ptr<Renderer> renderer_;
};

}  // namespace vexil::sim::testing
