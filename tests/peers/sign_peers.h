// Test peers of the transmission engine: a fake sign and a fake Hayes modem
// on real pseudo-terminals and loopback sockets (library vexil_test_peers).
//
// Driving: a peer is driven by an event loop. attach(loop) watches its
// descriptors on that loop, and every answer it gives (including a late one)
// is a timer of that loop. Attached to the test's own VirtualLoop, the peer
// runs inside the engine's waits and its delays are virtual time. Run by a
// PeerThread, peers live on a thread of their own with a PollLoop in real
// time, as separate devices would (for tests of the real txhub program).
// attach/detach run on the loop's thread; the accessors (packets(), bytes(),
// commands(), ...) and the setters may be called from any thread.
//
//   Pty        a pseudo-terminal pair: the peer holds the master side, the
//              engine opens the slave by its path through the device map.
//   PortMap    a private device map (VEXIL_PORTS) naming COMn and LPTn.
//   FakeSign   reads packets in any notation (raw, "_01"..., "]!"...) from
//              a pty, from TCP connections on 127.0.0.1 (port picked by the
//              system), or from a modem's data mode, records them, and
//              answers each read-status request with a chosen status byte,
//              late, or not at all.
//   FakeModem  a Hayes modem on a pty: echo (on until ATE0), "OK" to each
//              command, and to the dial CONNECT, BUSY, NO CARRIER or
//              nothing; once connected it carries the line to a FakeSign
//              until "+++" brings it back to command mode.
//
// The sign's answer to a read-status request is, in the request's notation:
//   raw         `zeros` NUL bytes, SOH "000" STX "E*" status EOT
//   underscore  "_01000_02E*" status "_04"
//   bracket     "]!000]\"E*" status "]$"
// with the status byte written as it is (so the engine finds it two bytes
// after the 'E'). The default status 0x40 sets no condition bit: no error.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/event_loop.h"
#include "platform/poll_loop.h"
#include "signproto/notation.h"
#include "tests/support/device_map.h"
#include "tests/support/pty_pair.h"

namespace vexil::test_peers {

/// A pseudo-terminal pair in raw mode (tests/support/pty_pair.h) that sends
/// as a far-end device: send() stops quietly once the line is gone and gives
/// up after about 5 s that nobody reads, so a peer never hangs or throws.
class Pty : public test_support::PtyPair {
public:
    Pty() : PtyPair(SendPolicy::FarEnd) {}
};

/// A private device map in a temporary folder, named by VEXIL_PORTS while
/// the object lives (the earlier value comes back afterwards). COM1-COM16
/// start out mapped to a missing file, so no test reaches a real device.
/// map("COM2", path) or map("LPT1", "cups:NAME"); file(), folder().
using PortMap = test_support::DeviceMap;

/// One packet as the fake sign read it.
struct ReceivedPacket {
    signproto::Notation notation = signproto::Notation::Raw;
    std::string encoded;          ///< from its start (SOH in its notation) to its end (EOT in its notation)
    std::string decoded;          ///< the same bytes decoded (SOH ... EOT)
    std::size_t zerosBefore = 0;  ///< NUL bytes that came right before it
    std::string between;          ///< other bytes since the previous packet (pager header and trailer, junk)
    TickMs tick = 0;              ///< loop time when its end arrived
    int connection = 0;           ///< which link brought it: pty 0; TCP connections 1, 2, ...

    /// The commands of the packet, each the decoded bytes after its STX up to
    /// its ETX or EOT ("E4", "F*", "E'M", "E 0130", "E$AAU...").
    std::vector<std::string> commands() const;
    /// Type code and address of the header ("Z00"); "" when it is short.
    std::string addressText() const;
    bool isClearErrors() const;  ///< one command "E4"
    bool isReadStatus() const;   ///< one command "F*"
    bool isClock() const;        ///< first command "E'"
};

/// A byte sink that the sign answers on.
using ReplyWriter = std::function<void(std::string_view bytes)>;

class FakeSign {
public:
    enum class Transport {
        Pty,   ///< on a pseudo-terminal (slavePath())
        Tcp,   ///< listening on 127.0.0.1 (port()); one connection at a time is read, each in turn
        None,  ///< fed by a FakeModem (or a test) through feed()
    };

    explicit FakeSign(Transport transport);
    ~FakeSign();
    FakeSign(const FakeSign&) = delete;
    FakeSign& operator=(const FakeSign&) = delete;

    /// Starts watching the transport on `loop` (from the loop's thread).
    void attach(EventLoop& loop);
    /// Stops watching, closes TCP connections, drops late answers not sent.
    void detach();

    // How the sign answers a read-status request (any thread).
    void setStatus(std::uint8_t status);      ///< default 0x40: no condition
    void setReplyDelay(TickMs ms);            ///< default 0: at once
    void setSilent(bool silent);              ///< no answer at all
    void setLeadingZeros(std::size_t zeros);  ///< NULs ahead of a raw answer (default 3)
    /// Per-address status: requests for `address` ("01") answer `status`.
    void setStatusFor(const std::string& address, std::uint8_t status);

    /// The pty of a Pty sign (null otherwise).
    Pty* pty() { return pty_.get(); }
    const std::string& slavePath() const;
    /// The TCP port of a Tcp sign (0 otherwise).
    std::uint16_t port() const { return port_; }

    /// Bytes for the sign from a carrier (a modem's data mode); answers go
    /// to `reply`. Runs on the loop's thread.
    void feed(std::string_view bytes, const ReplyWriter& reply, TickMs now);
    /// A new link starts (a modem call, a TCP connection): framing restarts.
    void newConnection(int id);

    // Records (any thread).
    std::vector<ReceivedPacket> packets() const;
    /// Every byte received, in order, over every link.
    std::string bytes() const;
    /// Bytes since the last packet that belong to no packet yet (of the pty,
    /// or of the modem's line). Only on the loop's thread, or while the loop
    /// does not run.
    std::string pending() const;
    std::size_t connections() const;  ///< TCP connections accepted
    void clear();                     ///< forgets packets and bytes
    /// Waits real time, at most `timeout`, until `count` packets were read;
    /// returns the count then.
    std::size_t waitPackets(std::size_t count, std::chrono::milliseconds timeout) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::unique_ptr<Pty> pty_;
    std::uint16_t port_ = 0;
};

class FakeModem {
public:
    enum class DialResult {
        Connect,    ///< "CONNECT 9600", then data mode
        Busy,       ///< "BUSY"
        NoCarrier,  ///< "NO CARRIER"
        NoAnswer,   ///< "NO ANSWER"
        Nothing,    ///< no reply to the dial
    };

    /// A modem on a pty of its own, carrying the line to `sign` once
    /// connected (the sign's Transport should be None). `sign` must outlive
    /// the modem.
    explicit FakeModem(FakeSign& sign);
    ~FakeModem();
    FakeModem(const FakeModem&) = delete;
    FakeModem& operator=(const FakeModem&) = delete;

    void attach(EventLoop& loop);
    void detach();

    const std::string& slavePath() const { return pty_.slavePath(); }
    Pty& pty() { return pty_; }

    // Behaviour (any thread).
    void setDialResult(DialResult result);
    /// The exact reply text sent for the dial, in place of the result's own
    /// (e.g. "busy", "BUSY "); CR LF are added around it.
    void setDialReplyText(std::string text);
    /// No "OK" to the commands (the dial result still comes).
    void setMuteCommands(bool mute);
    /// Keeps echoing commands even after "ATE0" (a modem that ignores it).
    void setKeepEcho(bool keep);
    /// Delay of the dial reply, in the loop's ms (default 0).
    void setDialDelay(TickMs ms);
    /// Drops the carrier during data mode after `bytes` bytes of data:
    /// "NO CARRIER" is sent and the rest is not carried.
    void dropCarrierAfter(std::size_t bytes);

    // Records (any thread).
    std::vector<std::string> commands() const;  ///< command lines without CR, in order ("ATZ", "ATDT9,5551234")
    int dials() const;                          ///< ATD commands received
    int hangUps() const;                        ///< "ATH"/"ATH0" commands received
    int escapes() const;                        ///< "+++" escapes seen in data mode
    bool online() const;                        ///< in data mode

private:
    struct Impl;
    void onBytes(std::string_view bytes);
    void command(const std::string& text);
    Pty pty_;
    FakeSign& sign_;
    std::unique_ptr<Impl> impl_;
};

/// A PollLoop on a thread of its own, in real time, for peers that the test
/// program does not drive itself (tests of the real txhub program). Declare
/// the peers first and the PeerThread after them, so that it goes first: its
/// destructor detaches every peer it attached on its own thread, then stops
/// the loop and joins.
class PeerThread {
public:
    PeerThread();
    ~PeerThread();
    PeerThread(const PeerThread&) = delete;
    PeerThread& operator=(const PeerThread&) = delete;

    /// Runs `fn` on the peer thread and waits for it.
    void call(const std::function<void()>& fn);
    EventLoop& loop() { return loop_; }

    /// attach() a peer on the thread; it is detached there again when the
    /// PeerThread goes.
    void attach(FakeSign& sign);
    void attach(FakeModem& modem);

private:
    PollLoop loop_;
    std::vector<FakeSign*> signs_;
    std::vector<FakeModem*> modems_;
    std::thread thread_;
};

}  // namespace vexil::test_peers
