#include "vexilsim/core/wire_receiver.h"

#include <algorithm>
#include <utility>

#include "signproto/control.h"

namespace vexil::sim {

namespace {

using signproto::Notation;

/// Packets up to this size grow as strings do; a larger one is given the
/// whole capacity, up to kReservedAtMost.
constexpr std::size_t kSmallPacket = std::size_t{64} << 10;
constexpr std::size_t kReservedAtMost = std::size_t{64} << 20;

/// The byte of "_hh" at the front of `at` (three bytes at least), or -1.
int underscoreByte(std::string_view at) {
    const int high = signproto::hexValue(static_cast<std::uint8_t>(at[1]));
    const int low = signproto::hexValue(static_cast<std::uint8_t>(at[2]));
    return (high < 0 || low < 0) ? -1 : high * 16 + low;
}

}  // namespace

WireReceiver::WireReceiver(PacketHandler onPacket, OverflowHandler onOverflow, std::size_t capacity)
    : onPacket_(std::move(onPacket)), onOverflow_(std::move(onOverflow)), capacity_(capacity) {}

WireReceiver::Step WireReceiver::look(std::string_view at) const {
    const auto first = static_cast<std::uint8_t>(at[0]);
    // A raw SOH or EOT means the same in every notation: a notation packet
    // holds no raw control bytes, so they can only be a writer's own.
    if (first == signproto::kSoh) return {Mark::Start, Notation::Raw, 1};
    if (state_ != State::Hunting && first == signproto::kEot) return {Mark::End, notation_, 1};

    const bool hunting = state_ == State::Hunting;
    if (first == '_' && (hunting || notation_ != Notation::Raw)) {
        if (at.size() < 3) return {Mark::NeedMore};
        const int b = underscoreByte(at);
        if (b == signproto::kSoh) return {Mark::Start, Notation::Underscore, 3};
        if (b == signproto::kEot && !hunting) return {Mark::End, notation_, 3};
        return {Mark::Literal, notation_, b < 0 ? std::size_t{1} : std::size_t{3}};
    }
    if (first == ']' && (hunting || notation_ == Notation::Bracket)) {
        if (at.size() < 2) return {Mark::NeedMore};
        if (at[1] == '!') return {Mark::Start, Notation::Bracket, 2};
        if (at[1] == '$' && !hunting) return {Mark::End, notation_, 2};
        // Hunting, a ']' that starts no packet is one byte of garbage.
        return {Mark::Literal, notation_, hunting ? std::size_t{1} : std::size_t{2}};
    }
    return {Mark::Literal, notation_, 1};
}

void WireReceiver::begin(Notation n, std::string_view marker) {
    // A packet still being read was cut off by this start: it goes.
    packet_.clear();
    notation_ = n;
    state_ = State::Reading;
    append(marker);
}

void WireReceiver::append(std::string_view bytes) {
    if (state_ != State::Reading || bytes.empty()) return;
    if (packet_.size() + bytes.size() > capacity_) {
        // Passed over up to its end: the next packet is read again.
        std::string().swap(packet_);
        state_ = State::Skipping;
        if (onOverflow_) onOverflow_();
        return;
    }
    // A packet past the first reads takes the room of the largest one at
    // once: its pages are touched only as bytes come, and it is not copied
    // through ever larger buffers.
    if (const std::size_t need = packet_.size() + bytes.size(); need > packet_.capacity() && need > kSmallPacket)
        packet_.reserve(std::max(need, std::min(capacity_, kReservedAtMost)));
    packet_.append(bytes);
}

void WireReceiver::finish(std::string_view marker) {
    const bool complete = state_ == State::Reading;
    append(marker);
    const bool kept = complete && state_ == State::Reading;
    state_ = State::Hunting;
    if (!kept) return;
    WirePacket packet{std::exchange(packet_, {}), notation_};
    onPacket_(std::move(packet));
}

void WireReceiver::feed(std::string_view bytes) {
    std::string joined;
    std::string_view data = bytes;
    if (!pending_.empty()) {
        joined = std::exchange(pending_, {});
        joined.append(bytes);
        data = joined;
    }
    std::size_t i = 0;
    std::size_t run = 0;  // start of ordinary bytes not yet appended
    auto flush = [&] {
        if (state_ == State::Reading) append(data.substr(run, i - run));
    };
    while (i < data.size()) {
        if (state_ != State::Hunting && notation_ == Notation::Raw) {
            // Inside a raw packet only SOH and EOT mark anything: the bytes
            // before the next of them are literal, taken in one go.
            const std::size_t stop = i + signproto::findAnyByte(data.substr(i), {signproto::kSoh, signproto::kEot});
            if (stop > i) {
                i = stop;
                continue;
            }
        }
        const Step step = look(data.substr(i));
        if (step.mark == Mark::Literal) {
            i += step.length;
            if (state_ == State::Hunting) run = i;
            continue;
        }
        flush();
        if (step.mark == Mark::NeedMore) {
            pending_.assign(data.substr(i));
            return;
        }
        const std::string_view marker = data.substr(i, step.length);
        i += step.length;
        if (step.mark == Mark::Start) begin(step.notation, marker);
        else finish(marker);
        run = i;
    }
    flush();
}

}  // namespace vexil::sim
