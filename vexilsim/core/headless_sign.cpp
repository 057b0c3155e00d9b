#include "vexilsim/core/headless_sign.h"

#include "vexilsim/render/dot_dump.h"

namespace vexil::sim {

HeadlessSign::HeadlessSign(vexil::EventLoop& loop, const DisplayConfig& config, int zoom, vexil::ProfileFile settings,
                           const vexil::Clock* clock, bool twentyFourHour)
    : loop_(loop), core_(config, std::move(settings)) {
    core_.setClock(clock);
    core_.setTwentyFourHourClock(twentyFourHour);
    // No screen to fit: the room is as large as the display can be.
    core_.applySizing(config, zoom, ScreenRoom{1 << 30, 1 << 30}, /*threaded=*/false);
    timer_ = loop_.startTimer(kHeadlessFrameMs, [this] {
        if (Renderer* r = core_.renderer()) r->tick();
    });
}

HeadlessSign::~HeadlessSign() {
    if (timer_) loop_.stopTimer(timer_);
}

std::string HeadlessSign::dots() const {
    auto& core = const_cast<SimulatorCore&>(core_);
    const Renderer* r = core.renderer();
    return r ? dumpDots(r->frameBuffer(), r->frameCount()) : std::string();
}

std::uint64_t HeadlessSign::frames() const {
    const Renderer* r = const_cast<SimulatorCore&>(core_).renderer();
    return r ? r->frameCount() : 0;
}

}  // namespace vexil::sim
