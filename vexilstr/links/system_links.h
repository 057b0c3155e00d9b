// The links and the simulator outlet that the control uses on this
// platform: serial lines through the serial-port library, TCP/IP through
// the TCP client, and the simulator's message port.
#pragma once

#include <mutex>
#include <string>

#include "platform/event_loop.h"
#include "vexilstr/control/string_update_control.h"

namespace vexil::str {

/// The simulator's class, and the copy-data code of "add this packet".
inline constexpr const char* kSimulatorClass = "NFWVexilSimWnd";
inline constexpr std::uint64_t kSimulatorAddCode = 842;

class SystemLinks final : public LinkFactory {
public:
    /// `loop` carries every wait of the links; it must outlive them.
    explicit SystemLinks(EventLoop& loop) : loop_(loop) {}
    std::unique_ptr<PacketLink> makeSerialLink(const SerialSettings& settings) override;
    std::unique_ptr<PacketLink> makeTcpLink(std::string address, std::uint16_t port) override;

private:
    EventLoop& loop_;
};

/// Copies each packet to a running simulator (copy-data code 842 to the
/// class "NFWVexilSimWnd"); does nothing when none runs, and never starts one.
/// The simulator's answer is not looked at.
///
/// A look that finds no simulator's socket is kept: the message ports'
/// folder is watched (inotify), and the next packets skip the look until
/// something in the folder changes (a program registering or leaving) or
/// the runtime folder in the environment is another one.
class SimulatorCopy final : public SimulatorOutlet {
public:
    SimulatorCopy() = default;
    ~SimulatorCopy();
    SimulatorCopy(const SimulatorCopy&) = delete;
    SimulatorCopy& operator=(const SimulatorCopy&) = delete;
    void deliver(std::string_view packet) override;

private:
    /// False only when the kept look still holds: no simulator.
    bool mayRun();
    /// True when the watched folder saw an event since the last look.
    bool folderChanged();

    std::mutex mutex_;
    bool absent_ = false;     ///< the last look found no socket, and the watch holds
    std::string runtimeDir_;  ///< XDG_RUNTIME_DIR at that look
    int inotify_ = -1;
};

}  // namespace vexil::str
