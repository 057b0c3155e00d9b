/*
 * Applies the packets of a line to the simulated sign and works out what the sign answers.
 * inspectPacket first reads the whole packet without touching the sign, gathering flags and an
 * ordered list of steps. WireSign::handle then decides whether the packet counts, runs the steps
 * against the status and the clock, and hands the packet's bytes to the core when they store
 * something. Because of this split, a bad checksum in the last command still stops the first one.
 */
#include "vexilsim/core/wire_sign.h"

#include "signproto/control.h"
#include "signproto/packet_scanner.h"

namespace vexil::sim {

namespace {

using signproto::Notation;
using Action = PacketInspection::Action;

/// Value of the address characters, or -1 when they are not two hex digits.
int addressValue(const signproto::AddressEntry& e) {
    const int high = signproto::hexValue(static_cast<std::uint8_t>(e.address[0]));
    const int low = signproto::hexValue(static_cast<std::uint8_t>(e.address[1]));
    // The characters 0A give 0 * 16 + 10 = 10.
    return (high < 0 || low < 0) ? -1 : high * 16 + low;
}

/// `n` decimal digits of `body` from `at`, or -1.
int digits(std::string_view body, std::size_t at, std::size_t n) {
    if (at + n > body.size()) return -1;
    int v = 0;
    for (std::size_t i = at; i < at + n; ++i) {
        if (body[i] < '0' || body[i] > '9') return -1;
        v = v * 10 + (body[i] - '0');
    }
    return v;
}

/// One command (code and payload, decoded) into the inspection.
void inspectCommand(std::string_view body, PacketInspection& out) {
    if (body.empty()) {
        out.illegal = true;
        return;
    }
    switch (body[0]) {
    case signproto::kCmdText:
        out.storesText = true;
        out.storesSomething = true;
        return;
    case signproto::kCmdString:
    case signproto::kCmdPicture:
    case signproto::kCmdNamedPicture: out.storesSomething = true; return;
    case signproto::kCmdReadSpecial:
        if (body.size() >= 2 && body[1] == signproto::kSfStatus) out.steps.push_back({Action::ReadStatus});
        else out.illegal = true;
        return;
    case signproto::kCmdSpecial: break;
    default: out.illegal = true; return;
    }
    if (body.size() < 2) {
        out.illegal = true;
        return;
    }
    switch (body[1]) {
    case signproto::kSfClearErrors: out.steps.push_back({Action::ClearErrors}); break;
    case signproto::kSfMemoryConfig: out.memoryConfig = true; break;
    case signproto::kSfTimeFormat:
        if (body.size() >= 3 && (body[2] == 'M' || body[2] == 'S'))
            out.steps.push_back({Action::TimeFormat, body[2] == 'M'});
        else out.illegal = true;
        break;
    case signproto::kSfTimeOfDay: {
        // The digits follow the two code characters: 1430 at positions 2 to 5 gives hour 14 and
        // minute 30. A short body or a character that is no digit gives -1, which the range test
        // below turns into an illegal command.
        const int hour = digits(body, 2, 2), minute = digits(body, 4, 2);
        if (hour < 0 || hour > 23 || minute < 0 || minute > 59) out.illegal = true;
        else out.steps.push_back({Action::TimeOfDay, hour, minute});
        break;
    }
    case signproto::kSfDayOfWeek:
        if (body.size() < 3 || body[2] < '1' || body[2] > '7') out.illegal = true;
        break;
    case signproto::kSfDate: {
        const int month = digits(body, 2, 2), day = digits(body, 4, 2), year = digits(body, 6, 2);
        // Only ranges are tested, so month 02 with day 31 passes here; the clock has the last word
        // when the step runs.
        if (month < 1 || month > 12 || day < 1 || day > 31 || year < 0) out.illegal = true;
        else out.steps.push_back({Action::Date, month, day, year});
        break;
    }
    default:
        // Run sequences and the other settings of a sign's memory: taken
        // and passed over.
        break;
    }
}

}  // namespace

// Without a configured address the sign takes every entry of a fitting type, even one whose
// address is not hex digits. With address 5, entries 05 and 00 match, while 06 does not, nor does
// one that gives -1.
bool addressedTo(const signproto::AddressEntry& entry, const SignIdentity& identity) {
    const bool typeOk = !identity.type || entry.type == *identity.type || entry.type == signproto::kAllTypes;
    if (!typeOk) return false;
    if (!identity.address) return true;
    const int address = addressValue(entry);
    return address == 0 || address == *identity.address;
}

PacketInspection inspectPacket(std::string_view packet, Notation notation) {
    PacketInspection out;
    out.signs = signproto::readAddressList(packet);
    signproto::scanPacket(packet, notation, [&out](const signproto::ScannedCommand& cmd) {
        inspectCommand(cmd.body, out);
        if (!cmd.checksumHolds) out.badChecksum = true;
    });
    return out;
}

WireSign::WireSign(SimulatorCore& core, SignClock& clock, SignIdentity identity)
    : core_(core), clock_(clock), identity_(identity) {}

std::string WireSign::handle(const WirePacket& packet) {
    const PacketInspection seen = inspectPacket(packet.bytes, packet.notation);
    // A packet with no address list reaches only a sign that has neither a type nor an address
    // set; otherwise one matching entry is enough.
    bool forMe = seen.signs.empty() && !identity_.type && !identity_.address;
    for (const auto& sign : seen.signs) forMe = forMe || addressedTo(sign, identity_);
    if (!forMe) return {};
    // Only the error condition remains of such a packet: no step runs, nothing is stored or
    // counted in taken_, and there is no answer.
    if (seen.badChecksum) {
        status_.set(signproto::StatusCondition::ChecksumError);
        return {};
    }
    ++taken_;
    // An illegal command does not stop the others in its packet. The condition is set ahead of the
    // steps, so a status read in the same packet already sees it and a clear there covers it too.
    if (seen.illegal) status_.set(signproto::StatusCondition::IllegalCommand);

    std::string answer;
    // Steps run in packet order: a status read ahead of a clear answers with the old status, one
    // behind it with the cleared status.
    for (const auto& step : seen.steps) {
        switch (step.action) {
        case Action::ClearErrors: status_.clear(); break;
        case Action::ReadStatus: answer += statusAnswer(status_.answerByte()); break;
        case Action::TimeFormat:
            if (onTimeFormat_) onTimeFormat_(step.a != 0);
            break;
        case Action::TimeOfDay: clock_.setTimeOfDay(step.a, step.b); break;
        case Action::Date:
            if (!clock_.setDate(step.a, step.b, step.c)) status_.set(signproto::StatusCondition::IllegalCommand);
            break;
        }
    }

    // A memory configuration outranks a text in the same packet: the whole packet goes to replace,
    // and add is not called as well.
    if (seen.memoryConfig) {
        core_.replace(packet.bytes);
    } else if (seen.storesText) {
        // A new text restarts the display, as on a sign, without clearing.
        Renderer* renderer = core_.renderer();
        if (renderer) renderer->pauseForReplace();
        core_.add(packet.bytes);
        if (renderer) renderer->resumeAfterReplace();
    } else if (seen.storesSomething) {
        core_.add(packet.bytes);
    }
    return answer;
}

}  // namespace vexil::sim
