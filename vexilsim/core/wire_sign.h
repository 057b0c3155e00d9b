// WireSign: the simulated sign as the far end of a line. It takes the
// packets that a WireReceiver cut from a stream and does with each what a
// sign does:
//
//   1. Addressing: a packet is for this sign when one sign named in its
//      header (type code and address) matches: the type is the sign's own
//      or 'Z' (every type), and the address is the sign's own or 00
//      (broadcast). A sign without a type or address of its own matches
//      every type or address. Packets for other signs are passed over
//      without a trace.
//   2. Checksums: every command closed by ETX carries four hex digits; they
//      must match the sum of the command's bytes from STX to ETX, taken
//      either decoded or as written in the packet's notation (writers of
//      notation files sum the written text). A mismatch sets the checksum
//      bit of the status register and the whole packet is dropped, as a
//      sign drops a damaged packet. An ETX right before the EOT needs no
//      digits.
//   3. Special functions, in packet order: E4 clears the status register;
//      E'M / E'S set the time format; "E HHMM" the time of day and "E;MMDDYY"
//      the date of the SignClock ("E&d" is checked but the week day follows
//      from the date); F* is answered with the status (sign_status.h).
//      An unknown command code, a read other than F*, and clock data that
//      do not read set the illegal-command bit. Other special functions
//      (memory configuration, run sequences) are accepted; the simulator
//      models no memory layout.
//   4. Storage: the packet goes through the simulator's interpreter as it
//      stands, in its notation, exactly as a copy-data payload does. A
//      packet with a memory configuration (E$) is taken as a replace: a
//      sign's memory is laid out afresh, so every stored file, string and
//      picture goes first. A packet with a text file (A) restarts the
//      display on the new first text file. String files and pictures alone
//      are added while the display plays on (as code 842).
//
// Threads: every member runs on the thread that owns the SimulatorCore
// (the window's or the headless loop's).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "signproto/header.h"
#include "vexilsim/core/sign_clock.h"
#include "vexilsim/core/sign_status.h"
#include "vexilsim/core/simulator_core.h"
#include "vexilsim/core/wire_receiver.h"

namespace vexil::sim {

/// Who the sign is on its network. Empty fields match everything.
struct SignIdentity {
    std::optional<char> type;
    std::optional<int> address;  ///< 1-255 (0 is the broadcast address)
};

/// Whether a sign named in a header reaches a sign of `identity`.
bool addressedTo(const signproto::AddressEntry& entry, const SignIdentity& identity);

/// What one packet asks of a sign (steps 2 and 3 above, without acting).
struct PacketInspection {
    std::vector<signproto::AddressEntry> signs;  ///< from the header
    bool badChecksum = false;
    bool illegal = false;          ///< an unknown command, read or clock data
    bool storesSomething = false;  ///< A, G, I or M
    bool storesText = false;       ///< A
    bool memoryConfig = false;     ///< E$

    /// The special functions in packet order.
    enum class Action { ClearErrors, ReadStatus, TimeFormat, TimeOfDay, Date };
    struct Step {
        Action action;
        int a = 0, b = 0, c = 0;  ///< 24-hour flag; hour, minute; month, day, year
    };
    std::vector<Step> steps;
};

/// Reads `packet` (bytes from its start of header to its end, in
/// `notation`).
PacketInspection inspectPacket(std::string_view packet, signproto::Notation notation);

class WireSign {
public:
    /// Called with the time format of an E'M (true) or E'S (false).
    using TimeFormatHandler = std::function<void(bool twentyFourHour)>;

    /// `core` and `clock` must outlive the sign; `clock` should be the one
    /// the core's renderer reads (SimulatorCore::setClock).
    WireSign(SimulatorCore& core, SignClock& clock, SignIdentity identity = {});

    void setTimeFormatHandler(TimeFormatHandler handler) { onTimeFormat_ = std::move(handler); }

    /// Does what `packet` asks (see above) and returns the bytes to send
    /// back on its line: status answers, or nothing.
    std::string handle(const WirePacket& packet);

    /// A packet was too long for the receive buffer: the buffer-space bit.
    void overflow() { status_.set(signproto::StatusCondition::BufferOverflow); }

    const SignStatusRegister& status() const { return status_; }
    const SignIdentity& identity() const { return identity_; }
    /// Packets acted on (for this sign and undamaged) so far.
    std::uint64_t packetsTaken() const { return taken_; }

private:
    SimulatorCore& core_;
    SignClock& clock_;
    SignIdentity identity_;
    SignStatusRegister status_;
    TimeFormatHandler onTimeFormat_;
    std::uint64_t taken_ = 0;
};

}  // namespace vexil::sim
