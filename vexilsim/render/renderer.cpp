/*
 * Passes each public call on to a RendererCore and decides who may advance it. While thread_
 * exists, the EffectsThread drives the core through the private FrameStepper overrides, and tick()
 * and skipQuietFrames() return at once; otherwise the caller steps it. A pause belongs to the
 * thread when there is one and to pausedWithoutThread_ when not, and start() moves it from the
 * second to the first.
 */
#include "vexilsim/render/renderer.h"

#include <algorithm>

#include "vexilsim/render/renderer_core.h"

namespace vexil::sim {

Renderer::Renderer(const SignDisplay& display, RendererOptions options)
    : core_(std::make_unique<RendererCore>(display, options)) {}

// The thread steps this object through its overrides, so it ends here, before members such as
// beforeReset_ are destroyed.
Renderer::~Renderer() { stop(); }

const DisplayConfig& Renderer::config() const { return core_->config(); }
int Renderer::zoom() const { return core_->zoom(); }
int Renderer::screenWidth() const { return core_->frameBuffer().screen().width; }
int Renderer::screenHeight() const { return core_->frameBuffer().screen().height; }

void Renderer::start() {
    if (thread_) return;
    // FrameStepper is a private base, so the conversion has to be made in a member; inside
    // std::make_unique it would not compile.
    FrameStepper& stepper = *this;
    thread_ = std::make_unique<EffectsThread>(stepper);
    if (pausedWithoutThread_) {
        // A pause begun without the thread carries over to it.
        thread_->pause();
        pausedWithoutThread_ = false;
    }
}

void Renderer::stop() { thread_.reset(); }

void Renderer::pauseForReplace() {
    if (thread_) {
        thread_->pause();
        return;
    }
    if (pausedWithoutThread_) return;
    // The flag is still false while the hook runs, so a skipQuietFrames() call from it still takes
    // effect. Once the flag is set, such a call returns without counting anything.
    if (beforeReset_) beforeReset_();
    core_->reset();
    pausedWithoutThread_ = true;
}

void Renderer::resumeAfterReplace() {
    if (thread_) thread_->resume();
    pausedWithoutThread_ = false;
}

bool Renderer::paused() const { return thread_ ? thread_->paused() : pausedWithoutThread_; }

std::uint64_t Renderer::threadCpuTimeNs() const { return thread_ ? thread_->cpuTimeNs() : 0; }
std::uint64_t Renderer::threadTicks() const { return thread_ ? thread_->ticks() : 0; }
std::uint64_t Renderer::presentedFrames() const { return core_->presentedFrames(); }

void Renderer::setTwentyFourHourClock(bool on) { core_->setTwentyFourHourClock(on); }
bool Renderer::twentyFourHourClock() const { return core_->twentyFourHourClock(); }

void Renderer::tick() {
    if (thread_ || pausedWithoutThread_) return;
    core_->tick();
}

int Renderer::quietFrames() const { return thread_ || pausedWithoutThread_ ? 0 : core_->quietFrames(); }

void Renderer::skipQuietFrames(int n) {
    if (thread_ || pausedWithoutThread_) return;
    // The core does not check the upper limit itself: with 5 quiet frames and n = 8, 5 are run.
    core_->skipQuiet(std::min(n, core_->quietFrames()));
}

void Renderer::stepFrame() { core_->tick(); }
void Renderer::resetForReplace() { core_->reset(); }
int Renderer::quietFramesAhead() { return core_->quietFrames(); }
void Renderer::skipQuiet(int n) { core_->skipQuiet(n); }

const FrameBuffer& Renderer::frameBuffer() const { return core_->frameBuffer(); }
std::uint64_t Renderer::frameCount() const { return core_->frames(); }
std::uint64_t Renderer::pageCount() const { return core_->pages(); }
int Renderer::currentMode() const { return core_->currentMode(); }
DotRect Renderer::currentArea() const { return core_->currentArea(); }
int Renderer::splitHeight() const { return core_->splitHeight(); }
const AutoModeList& Renderer::autoModes() const { return core_->autoModes(); }

}  // namespace vexil::sim
