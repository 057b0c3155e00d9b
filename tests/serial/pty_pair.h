// Real pseudo-terminals for the serial tests, named in a private device map.
//
// A PtyPair is one openpty() pair: the test (or a peer) holds the master side
// and plays the far end of the line; the library opens the slave by its path
// through the device map, exactly as it would open a serial device. The pair
// keeps a slave descriptor of its own open, so the master never sees a
// hang-up between the library's opens.
//
// What a pseudo-terminal cannot show: modem lines (CTS, DSR, RI, CD, DTR,
// RTS), line errors (overrun, parity, framing), a real break, parity and
// data-bit settings, and bytes still waiting to go out (always 0). Tests say
// so where it matters instead of faking those.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <string_view>

namespace serial_test {

class PtyPair {
public:
    PtyPair();
    ~PtyPair();
    PtyPair(const PtyPair&) = delete;
    PtyPair& operator=(const PtyPair&) = delete;

    int master() const { return master_; }
    /// The slave's own descriptor of the pair (for reading back line settings).
    int slave() const { return slave_; }
    const std::string& slavePath() const { return slavePath_; }

    /// Writes `bytes` to the line (as the far end sending them).
    void send(std::string_view bytes) const;
    /// Reads what the library sent so far, waiting up to `graceMs` real
    /// milliseconds for the first byte and then until the line is quiet.
    std::string received(int graceMs = 200) const;
    /// Closes the master side and the pair's slave descriptor: the line hangs
    /// up as a device that was unplugged.
    void hangUp();

private:
    int master_ = -1;
    int slave_ = -1;
    std::string slavePath_;
};

/// A private device map: a temporary folder with a ports.ini, named by
/// VEXIL_PORTS for as long as the object lives. Every name COM1-COM16 starts
/// out mapped to a missing file in that folder, so no test ever reaches the
/// machine's own serial devices.
class DeviceMap {
public:
    DeviceMap();
    ~DeviceMap();
    DeviceMap(const DeviceMap&) = delete;
    DeviceMap& operator=(const DeviceMap&) = delete;

    /// Maps "COM<portIndex+1>" to `device`.
    void map(int portIndex, const std::string& device);
    const std::filesystem::path& folder() const { return folder_; }
    /// The missing file that an unmapped port index names.
    std::string missing(int portIndex) const;

private:
    void write() const;

    std::filesystem::path folder_;
    std::map<int, std::string> entries_;
};

} // namespace serial_test
