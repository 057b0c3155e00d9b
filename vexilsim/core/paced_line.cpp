#include "vexilsim/core/paced_line.h"

#include <algorithm>
#include <utility>

namespace vexil::sim {

namespace {

constexpr std::uint64_t kBitsPerByte = 10;

}  // namespace

PacedLine::PacedLine(vexil::EventLoop& loop, std::uint32_t baud, Deliver deliver, Drained drained)
    : loop_(loop),
      baud_(std::max<std::uint32_t>(baud, 1)),
      slice_(std::max<std::size_t>(1, static_cast<std::size_t>(std::uint64_t{baud_} * kSliceMs / 1000 / kBitsPerByte))),
      deliver_(std::move(deliver)),
      drained_(std::move(drained)),
      alive_(std::make_shared<bool>(true)) {}

PacedLine::~PacedLine() {
    *alive_ = false;
    if (timer_) loop_.stopTimer(timer_);
}

std::uint64_t PacedLine::lineMicros(std::size_t bytes, std::uint32_t baud) {
    const std::uint64_t rate = std::max<std::uint32_t>(baud, 1);
    return (std::uint64_t{bytes} * kBitsPerByte * 1'000'000 + rate - 1) / rate;
}

void PacedLine::push(std::string_view bytes) {
    if (bytes.empty()) return;
    queue_.append(bytes);
    if (inFlight_ == 0) startSlice();
}

void PacedLine::startSlice() {
    inFlight_ = std::min(slice_, queue_.size());
    const std::uint64_t nowUs = loop_.clock().ticks() * 1000;
    // Following the slice that just came out, the line has been busy all
    // along: the stream goes on, timed from its start so that no rounding
    // adds up. A line that fell more than a slice behind starts from now.
    const bool keepsOn = following_ && nowUs <= freeAtUs_ + lineMicros(slice_, baud_);
    if (!keepsOn) {
        streamStartUs_ = std::max(nowUs, freeAtUs_);
        streamBytes_ = 0;
    }
    streamBytes_ += inFlight_;
    freeAtUs_ = streamStartUs_ + lineMicros(streamBytes_, baud_);
    const TickMs waitMs = freeAtUs_ > nowUs ? (freeAtUs_ - nowUs + 999) / 1000 : 1;
    timer_ = loop_.startTimer(waitMs, [this] { sliceDone(); });
}

void PacedLine::sliceDone() {
    loop_.stopTimer(timer_);
    timer_ = 0;
    const std::string out = queue_.substr(0, inFlight_);
    queue_.erase(0, inFlight_);
    inFlight_ = 0;
    const std::shared_ptr<bool> alive = alive_;
    following_ = true;
    deliver_(out);
    if (!*alive) return;
    if (queue_.empty() && drained_) {
        drained_();
        if (!*alive) return;
    }
    if (inFlight_ == 0 && !queue_.empty()) startSlice();
    following_ = false;
}

}  // namespace vexil::sim
