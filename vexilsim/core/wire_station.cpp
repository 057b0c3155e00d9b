#include "vexilsim/core/wire_station.h"

namespace vexil::sim {

std::unique_ptr<WireStation> WireStation::open(vexil::EventLoop& loop, SimulatorCore& core, SignClock& clock,
                                               const WireOptions& options, std::ostream& notes, std::string* error) {
    std::unique_ptr<WireStation> station(new WireStation(core, clock, options.identity));
    std::vector<std::string> opened;
    for (const ListenAddress& address : options.listen) {
        WireListener::Limits limits;
        limits.lineRate = options.lineRate;
        auto listener = WireListener::open(loop, station->sign_, address, limits, error);
        if (!listener) return nullptr;
        opened.push_back("listening on " + listener->boundText());
        station->listeners_.push_back(std::move(listener));
    }
    auto closedNote = [&notes](const std::string& why) { notes << "serial line closed: " << why << std::endl; };
    for (const std::string& device : options.serial) {
        auto line = WireSerialLine::openDevice(loop, station->sign_, device, options.baud, error);
        if (!line) return nullptr;
        line->setClosedHandler(closedNote);
        line->setLineRate(options.lineRate);
        opened.push_back("serial line " + device + " at " + std::to_string(options.baud) + " baud");
        station->lines_.push_back(std::move(line));
    }
    for (const std::string& link : options.pty) {
        auto line = WireSerialLine::openPty(loop, station->sign_, link, error);
        if (!line) return nullptr;
        line->setClosedHandler(closedNote);
        line->setLineRate(options.lineRate);
        opened.push_back("serial line " + line->devicePath() + " at " + link);
        station->lines_.push_back(std::move(line));
    }
    if (options.lineRate != 0) opened.push_back("paced at " + std::to_string(options.lineRate) + " baud");
    for (const std::string& note : opened) notes << note << '\n';
    notes.flush();
    return station;
}

}  // namespace vexil::sim
