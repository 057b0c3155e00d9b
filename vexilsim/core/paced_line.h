// PacedLine: one direction of a serial line of a given speed, for a
// simulated sign that is to be as slow as a real one. A byte takes ten bit
// times on the line (start bit, eight data bits, stop bit), so a line of
// BAUD bits per second carries BAUD / 10 bytes a second.
//
// Bytes handed to the line come out in slices of at most sliceBytes() (the
// bytes the line carries in kSliceMs), each when the line would have carried
// its last byte: a slice of n bytes put on an idle line at t comes out at
// t + n * 10 / BAUD seconds. A slice put on the line as the one before it
// comes out (from the delivery or drained handler) follows it without a gap,
// so a steady stream keeps the line's rate over any length and the loop's
// millisecond ticks add no drift. A line that fell behind by more than a
// slice (a busy machine) starts afresh from now: it never sends faster than
// the line to catch up.
//
// The waits are timers of the event loop; nothing sleeps. The handlers may
// destroy the line.
//
// Belongs to the thread of its loop.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/event_loop.h"

namespace vexil::sim {

class PacedLine {
public:
    /// Gets each slice when the line has carried it.
    using Deliver = std::function<void(std::string_view bytes)>;
    /// Called after a delivery that left nothing on the line.
    using Drained = std::function<void()>;

    /// The line time of one slice.
    static constexpr TickMs kSliceMs = 16;

    /// A line of `baud` bits per second (not 0) on `loop`, which must
    /// outlive it.
    PacedLine(vexil::EventLoop& loop, std::uint32_t baud, Deliver deliver, Drained drained = {});
    ~PacedLine();
    PacedLine(const PacedLine&) = delete;
    PacedLine& operator=(const PacedLine&) = delete;

    /// Puts `bytes` on the line behind what is on it already.
    void push(std::string_view bytes);
    /// Bytes on the line, not delivered yet.
    std::size_t pending() const { return queue_.size(); }
    bool idle() const { return queue_.empty(); }
    /// The most bytes one slice holds (at least one).
    std::size_t sliceBytes() const { return slice_; }

    /// Microseconds that `bytes` bytes take on a line of `baud` (rounded up).
    static std::uint64_t lineMicros(std::size_t bytes, std::uint32_t baud);

private:
    void startSlice();
    void sliceDone();

    vexil::EventLoop& loop_;
    std::uint32_t baud_;
    std::size_t slice_;
    Deliver deliver_;
    Drained drained_;
    std::string queue_;                // bytes on the line; the first inFlight_ of them in the slice being carried
    std::size_t inFlight_ = 0;         // 0: no slice is being carried
    std::uint64_t freeAtUs_ = 0;       // when the line has carried what it took, in microseconds of the loop's clock
    std::uint64_t streamStartUs_ = 0;  // when the line's present stream began
    std::uint64_t streamBytes_ = 0;    // bytes of it so far
    bool following_ = false;           // a slice came out just now: the next one follows it
    vexil::EventLoop::Id timer_ = 0;
    std::shared_ptr<bool> alive_;  // false once the line is destroyed (a handler may destroy it)
};

}  // namespace vexil::sim
