// StringUpdateControl: the control's own logic, without the object layer.
// The object shell (vexilstr/control_object_*.cpp) turns each Result into an
// HRESULT with the thread's error information, and forwards the events to
// its connection point and advise sinks.
//
// Results: Ok (S_OK), Refused (S_FALSE: a sink refused an edit),
// InvalidArgument (E_INVALIDARG), Failed (E_FAIL), Unexpected (E_UNEXPECTED),
// each failure with the string-table id of its text. Every member that the
// control guards catches any exception of its body and reports the member's
// own unhandled-exception text with Unexpected.
//
// Single-threaded, as the control's apartment: the host calls on one thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "vexilstr/control/packet_link.h"
#include "vexilstr/control/settings.h"

namespace vexil::str {

enum class Status { Ok, Refused, InvalidArgument, Failed, Unexpected };

struct Result {
    Status status = Status::Ok;
    int textId = 0;  ///< string-table id of a failure's text
    bool ok() const { return status == Status::Ok; }
    friend bool operator==(const Result&, const Result&) = default;
};

/// Runs `body`; an exception that escapes it gives Unexpected with `textId`.
template <class F>
Result guarded(int textId, F&& body) {
    try {
        return body();
    } catch (...) {
        return Result{Status::Unexpected, textId};
    }
}

/// What the control tells its container and sinks.
class ControlEvents {
public:
    /// Asks every sink whether the property may change; false when one refused.
    virtual bool requestEdit(std::int32_t dispid) = 0;
    virtual void changed(std::int32_t dispid) = 0;
    /// The control's picture changed (redraw).
    virtual void viewChanged() = 0;
    /// The control's data changed (data advise sinks).
    virtual void dataChanged() = 0;

protected:
    ~ControlEvents() = default;
};

/// Makes the links that Initialize installs.
class LinkFactory {
public:
    /// A closed serial link that reads `settings` at each open.
    virtual std::unique_ptr<PacketLink> makeSerialLink(const SerialSettings& settings) = 0;
    /// A closed TCP/IP link to `address` (host name or dotted IPv4), `port`.
    virtual std::unique_ptr<PacketLink> makeTcpLink(std::string address, std::uint16_t port) = 0;

protected:
    ~LinkFactory() = default;
};

/// Hands a packet to the on-screen simulator when one runs (never starts it).
class SimulatorOutlet {
public:
    virtual void deliver(std::string_view packet) = 0;

protected:
    ~SimulatorOutlet() = default;
};

/// The control's extent: 32 x 32 pixels at 96 dots an inch, in HIMETRIC.
inline constexpr std::int32_t kExtentHimetric = 847;

class StringUpdateControl {
public:
    /// `links`, `simulator` and `events` (may be null) must outlive the control.
    StringUpdateControl(LinkFactory& links, SimulatorOutlet& simulator, ControlEvents* events = nullptr);
    /// Closes an open link and destroys it.
    ~StringUpdateControl();
    StringUpdateControl(const StringUpdateControl&) = delete;
    StringUpdateControl& operator=(const StringUpdateControl&) = delete;

    void setEvents(ControlEvents* events) { events_ = events; }

    bool Enabled() const { return enabled_; }
    /// Asks the sinks first (Refused when one refuses); marks the control dirty.
    Result setEnabled(bool on);

    std::int16_t ConnectMode() const { return connectMode_; }
    Result setConnectMode(std::int16_t mode);

    /// nullopt while unset or set to null.
    const std::optional<std::u16string>& NetworkAddress() const { return networkAddress_; }
    Result setNetworkAddress(std::optional<std::u16string_view> address);

    std::int16_t NetworkPort() const { return networkPort_; }
    Result setNetworkPort(std::int16_t port);

    /// The narrow (Windows-1252) values as stored.
    const std::string& SerialComPort() const { return serial_.comPort.get(); }
    /// A null string is Unexpected (text 144); others convert, then must match.
    Result setSerialComPort(std::optional<std::u16string_view> name);

    std::int32_t SerialBaudRate() const { return serial_.baudRate.get(); }
    Result setSerialBaudRate(std::int32_t baud);

    const std::string& SerialParity() const { return serial_.parity.get(); }
    Result setSerialParity(std::optional<std::u16string_view> parity);

    std::int16_t SerialDataBits() const { return serial_.dataBits.get(); }
    Result setSerialDataBits(std::int16_t bits);

    float SerialStopBits() const { return serial_.stopBits.get(); }
    Result setSerialStopBits(float bits);

    std::int16_t SignAddress() const { return signAddress_; }
    Result setSignAddress(std::int16_t address);

    /// Replaces the link by a new, closed one for the connect mode.
    Result Initialize();
    /// Checks the arguments, copies the packet to the simulator, and sends it
    /// over the link (opening it when closed). A failed send closes the link.
    Result UpdateString(std::optional<std::u16string_view> label, std::optional<std::u16string_view> text,
                        std::int16_t colour, std::int16_t flash);

    bool isDirty() const { return dirty_; }
    void setDirty(bool dirty) { dirty_ = dirty; }

    /// The link Initialize made, or null.
    PacketLink* link() const { return link_.get(); }
    const SerialSettings& serialSettings() const { return serial_; }

private:
    void notify(std::int32_t dispid);

    LinkFactory& links_;
    SimulatorOutlet& simulator_;
    ControlEvents* events_;

    bool enabled_ = true;
    std::int16_t connectMode_ = 0;
    std::optional<std::u16string> networkAddress_;
    std::int16_t networkPort_ = 3001;
    SerialSettings serial_;
    std::int16_t signAddress_ = 0;
    std::unique_ptr<PacketLink> link_;
    bool dirty_ = false;
};

/// The ANSI code page (Windows-1252) form of a wide string as the control
/// converts its arguments: up to the first NUL, unmappable characters as '?',
/// a null string as "".
std::string ansiText(std::optional<std::u16string_view> text);

}  // namespace vexil::str
