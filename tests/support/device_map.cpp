/*
 * Holds the name-to-device table in memory and writes it out whole after each change, so that the
 * file follows entries_.
 */
#include "tests/support/device_map.h"

#include <fstream>

namespace vexil::test_support {

DeviceMap::DeviceMap() : dir_("vexil-ports"), file_(dir_ / "ports.ini") {
    // Index 0 becomes COM1, mapped to no-device-COM1 in the folder; the file is written before
    // VEXIL_PORTS names it.
    for (int i = 0; i < 16; ++i) entries_[comName(i)] = missing(i);
    write();
    env_.set("VEXIL_PORTS", file_.string());
}

void DeviceMap::map(const std::string& name, const std::string& device) {
    entries_[name] = device;
    write();
}

void DeviceMap::map(int portIndex, const std::string& device) { map(comName(portIndex), device); }

std::string DeviceMap::missing(int portIndex) const { return (dir_ / ("no-device-" + comName(portIndex))).string(); }

void DeviceMap::write() const {
    std::ofstream out(file_, std::ios::trunc);
    out << "[Ports]\n";
    for (const auto& [name, device] : entries_) out << name << "=" << device << "\n";
}

}  // namespace vexil::test_support
