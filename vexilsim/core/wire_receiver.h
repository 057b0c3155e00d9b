// WireReceiver: cuts the byte stream of one sign line (a TCP connection, a
// serial device, a pseudo-terminal) into packets, as a sign's receiver does.
//
// Between packets everything is passed over: the zero bytes that writers
// put ahead of a packet to synchronise the line, and any other garbage. A
// packet starts at SOH in one of the three notations (the raw byte 0x01,
// "_01", or "]!"); that start fixes the notation of the whole packet. It
// ends at its EOT in that notation (0x04 raw; "_04"; "]$" or "_04"), or,
// in a notation, at a raw EOT byte. A start of packet seen inside a packet
// (a raw SOH in any notation, or the notation's own SOH) means the earlier
// packet was cut off: it is dropped and the new one is read.
//
// Reads may split a packet, or its notation's escapes, anywhere; several
// packets may come in one read.
//
// Bounds: a packet longer than the capacity given at construction is not
// kept. The receiver then reports an overflow once and passes over the
// rest of that packet up to its end (or the next start), so a packet
// without end never costs more than the capacity. Nothing else is kept
// between reads but the few bytes of an escape cut by a read.
//
// Not thread-safe: one thread feeds it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "signproto/notation.h"

namespace vexil::sim {

/// What a sign accepts in one packet before it reports its buffer full.
inline constexpr std::size_t kDefaultWirePacketCapacity = std::size_t{4} << 20;

/// One packet as it came, from its start of header to its end of packet
/// (both included), still in its notation.
struct WirePacket {
    std::string bytes;
    signproto::Notation notation = signproto::Notation::Raw;
};

class WireReceiver {
public:
    using PacketHandler = std::function<void(WirePacket&&)>;
    using OverflowHandler = std::function<void()>;

    /// `onPacket` gets every complete packet, in stream order; `onOverflow`
    /// (may be empty) is called once for each packet longer than `capacity`
    /// bytes. Both run inside feed().
    WireReceiver(PacketHandler onPacket, OverflowHandler onOverflow = {},
                 std::size_t capacity = kDefaultWirePacketCapacity);

    /// Reads the next bytes of the stream.
    void feed(std::string_view bytes);

    /// Bytes held now: the packet being read and a cut escape.
    std::size_t buffered() const { return packet_.size() + pending_.size(); }
    /// Whether a packet has begun and not ended yet.
    bool inPacket() const { return state_ != State::Hunting; }
    std::size_t capacity() const { return capacity_; }

private:
    enum class State { Hunting, Reading, Skipping };
    enum class Mark { None, Start, End, Literal, NeedMore };
    struct Step {
        Mark mark = Mark::None;
        signproto::Notation notation = signproto::Notation::Raw;
        std::size_t length = 1;
    };

    /// Classifies the bytes at the front of `at` for the current state.
    Step look(std::string_view at) const;
    void begin(signproto::Notation n, std::string_view marker);
    void append(std::string_view bytes);
    void finish(std::string_view marker);

    PacketHandler onPacket_;
    OverflowHandler onOverflow_;
    std::size_t capacity_;
    State state_ = State::Hunting;
    signproto::Notation notation_ = signproto::Notation::Raw;
    std::string packet_;
    std::string pending_;  // an escape cut by the end of a read
};

}  // namespace vexil::sim
