#include "vexilstr/links/system_links.h"

#include "platform/message_port.h"
#include "vexilstr/links/serial_packet_link.h"
#include "vexilstr/links/tcp_packet_link.h"

namespace vexil::str {

std::unique_ptr<PacketLink> SystemLinks::makeSerialLink(const SerialSettings& settings) {
    return std::make_unique<SerialPacketLink>(settings, loop_);
}

std::unique_ptr<PacketLink> SystemLinks::makeTcpLink(std::string address, std::uint16_t port) {
    return std::make_unique<TcpPacketLink>(std::move(address), port, loop_);
}

void SimulatorCopy::deliver(std::string_view packet) { sendCopyData(kSimulatorClass, 0, kSimulatorAddCode, packet); }

}  // namespace vexil::str
