/*
 * Checks and stores the control's settings, builds a link to the sign from them, and sends string
 * updates over it. Most setters run the same path inside guarded: check the value, store it, then
 * notify the host. Initialize must come before a send can succeed, but it only creates the link;
 * UpdateString opens it when it is found closed. Each valid update also goes to the simulator,
 * whether or not a sign can be reached.
 */
#include "vexilstr/control/string_update_control.h"

#include <iostream>

#include "platform/cp1252.h"
#include "signproto/packet_writer.h"
#include "vexilstr/control/control_texts.h"
#include "vexilstr/control/string_update_packet.h"

namespace vexil::str {

namespace {

constexpr Result kOk{};

Result fail(Status status, int textId) { return Result{status, textId}; }

// Explicit ASCII ranges keep the answer independent of the locale and well defined for bytes that
// are negative as char.
bool isLabelByte(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

}  // namespace

// Cuts the text at its first NUL, so "AB\0C" gives "AB"; with no NUL, find returns npos and substr
// keeps everything. Null and empty input both give an empty string.
std::string ansiText(std::optional<std::u16string_view> text) {
    if (!text) return {};
    return cp1252::fromUtf16(text->substr(0, text->find(u'\0')), '?');
}

StringUpdateControl::StringUpdateControl(LinkFactory& links, SimulatorOutlet& simulator, ControlEvents* events)
    : links_(links), simulator_(simulator), events_(events) {}

StringUpdateControl::~StringUpdateControl() {
    if (link_ && link_->IsOpen()) link_->Close();
}

void StringUpdateControl::notify(std::int32_t dispid) {
    if (events_) events_->changed(dispid);
}

// Unlike the other setters, this one asks the host first, and a refusal leaves both the value and
// the dirty flag untouched. The value is stored before the events go out, so a handler that reads
// it back sees the new one.
Result StringUpdateControl::setEnabled(bool on) {
    if (events_ && !events_->requestEdit(dispid::kEnabled)) return Result{Status::Refused, 0};
    dirty_ = true;
    enabled_ = on;
    if (events_) {
        events_->changed(dispid::kEnabled);
        events_->viewChanged();
        events_->dataChanged();
    }
    return kOk;
}

// The id given to guarded is the setter's general fault text; a mode other than 0 or 1 is reported
// with its own text and changes nothing.
Result StringUpdateControl::setConnectMode(std::int16_t mode) {
    return guarded(text::kPutConnectMode, [&] {
        if (mode != 0 && mode != 1) return fail(Status::InvalidArgument, text::kBadConnectMode);
        connectMode_ = mode;
        notify(dispid::kConnectMode);
        return kOk;
    });
}

Result StringUpdateControl::setNetworkAddress(std::optional<std::u16string_view> address) {
    return guarded(text::kPutNetworkAddress, [&] {
        // Copies the text, since the view belongs to the caller. Null clears the address, which
        // Initialize later refuses in TCP mode; an empty string is stored as a value and passes
        // that check.
        if (address) networkAddress_ = std::u16string(*address);
        else networkAddress_.reset();
        notify(dispid::kNetworkAddress);
        return kOk;
    });
}

Result StringUpdateControl::setNetworkPort(std::int16_t port) {
    return guarded(text::kPutNetworkPort, [&] {
        networkPort_ = port;
        notify(dispid::kNetworkPort);
        return kOk;
    });
}

Result StringUpdateControl::setSerialComPort(std::optional<std::u16string_view> name) {
    return guarded(text::kPutSerialComPort, [&] {
        // Null gives Unexpected, while a name missing from the table gives InvalidArgument.
        if (!name) return fail(Status::Unexpected, text::kPutSerialComPort);
        // set both checks and stores, so a refused name leaves the old port in place and no
        // notification is sent. The whole view is converted, without the cut at NUL that ansiText
        // makes.
        if (!serial_.comPort.set(cp1252::fromUtf16(*name, '?')))
            return fail(Status::InvalidArgument, text::kBadComPort);
        notify(dispid::kSerialComPort);
        return kOk;
    });
}

Result StringUpdateControl::setSerialBaudRate(std::int32_t baud) {
    return guarded(text::kPutSerialBaudRate, [&] {
        if (!serial_.baudRate.set(baud)) return fail(Status::InvalidArgument, text::kBadBaudRate);
        notify(dispid::kSerialBaudRate);
        return kOk;
    });
}

Result StringUpdateControl::setSerialParity(std::optional<std::u16string_view> parity) {
    return guarded(text::kPutSerialParity, [&] {
        if (!parity) return fail(Status::Unexpected, text::kPutSerialParity);
        if (!serial_.parity.set(cp1252::fromUtf16(*parity, '?')))
            return fail(Status::InvalidArgument, text::kBadParity);
        notify(dispid::kSerialParity);
        return kOk;
    });
}

Result StringUpdateControl::setSerialDataBits(std::int16_t bits) {
    return guarded(text::kPutSerialDataBits, [&] {
        if (!serial_.dataBits.set(bits)) return fail(Status::InvalidArgument, text::kBadDataBits);
        notify(dispid::kSerialDataBits);
        return kOk;
    });
}

Result StringUpdateControl::setSerialStopBits(float bits) {
    return guarded(text::kPutSerialStopBits, [&] {
        // Exact float comparison works here because 1, 1.5 and 2 have exact binary forms.
        if (!serial_.stopBits.set(bits)) return fail(Status::InvalidArgument, text::kBadStopBits);
        notify(dispid::kSerialStopBits);
        return kOk;
    });
}

Result StringUpdateControl::setSignAddress(std::int16_t address) {
    return guarded(text::kPutSignAddress, [&] {
        // Both ends are allowed: 0 and 255 pass, -1 and 256 do not.
        if (address < 0 || address > 255) return fail(Status::InvalidArgument, text::kBadSignAddress);
        signAddress_ = address;
        notify(dispid::kSignAddress);
        return kOk;
    });
}

Result StringUpdateControl::Initialize() {
    return guarded(text::kInitializeFault, [&] {
        // Tested before the old link is touched, so this failure leaves an existing link usable.
        if (connectMode_ != 0 && connectMode_ != 1) return fail(Status::Failed, text::kBadConnectMode);
        // The old link is closed and dropped before the new one is made, so the two never hold the
        // same device at once. If a later step fails, link_ stays null and UpdateString reports
        // kNoSign.
        if (link_ && link_->IsOpen()) link_->Close();
        link_.reset();
        if (connectMode_ == 0) {
            link_ = links_.makeSerialLink(serial_);
        } else {
            if (!networkAddress_) return fail(Status::Unexpected, text::kInitializeFault);
            // The address and port are handed over now, so later changes to them need another
            // Initialize. The cast restores ports above 32767, which arrive as negative 16-bit
            // values: -25536 becomes 40000.
            link_ = links_.makeTcpLink(ansiText(*networkAddress_), static_cast<std::uint16_t>(networkPort_));
        }
        if (!link_) return fail(Status::Unexpected, text::kNoLink);
        return kOk;
    });
}

Result StringUpdateControl::UpdateString(std::optional<std::u16string_view> label,
                                         std::optional<std::u16string_view> text, std::int16_t colour,
                                         std::int16_t flash) {
    return guarded(text::kUpdateStringFault, [&] {
        const std::string narrowLabel = ansiText(label);
        // The empty test must come first, because front() needs at least one byte. Only the
        // label's first byte is checked here: "A-1" passes and "-A1" does not.
        if (narrowLabel.empty() || !isLabelByte(narrowLabel.front()) || colour < 1 || colour > 3 || flash < 0 ||
            flash > 1)
            return fail(Status::InvalidArgument, text::kBadUpdateArgument);
        // Each thread writes its calls' packets into one buffer it keeps.
        struct PacketBuffer {
            signproto::PacketWriter writer{signproto::Notation::Raw};
            std::string bytes;
        };
        // Having one buffer per thread lets the packet be built before the link's lock is taken.
        thread_local PacketBuffer buffer;
        std::string& packet = buffer.bytes;
        StringUpdatePacket::write(buffer.writer, narrowLabel, ansiText(text), signAddress_, colour, flash, packet);
        // Comes before any link test, so the simulator gets the packet even when the sign send
        // then fails.
        simulator_.deliver(packet);
        if (!link_) return fail(Status::Failed, text::kNoSign);

        link_->Lock();
        // Releases the lock on every way out below, including an exception, and covers the open,
        // the send and the close after a failed send.
        struct Unlock {
            PacketLink& link;
            ~Unlock() { link.Unlock(); }
        } unlock{*link_};
        // Open is tried only when the link is closed, so later calls reuse the connection.
        if (!link_->IsOpen() && !link_->Open()) {
            // The error keeps its fixed text; what the operator can act on
            // (a serial device's access, its absence, the program holding
            // it) goes to standard error beside it.
            if (const std::string& cause = link_->lastFailure().detail; !cause.empty())
                std::cerr << "vexilstr: " << cause << std::endl;
            return fail(Status::Failed, text::kNoSign);
        }
        // The packet is not sent again after a failure; the caller gets the error and has to
        // repeat the update.
        if (!link_->Send(packet)) {
            // The device or the connection has gone: the next call opens it afresh.
            link_->Close();
            return fail(Status::Failed, text::kNoSign);
        }
        return kOk;
    });
}

}  // namespace vexil::str
