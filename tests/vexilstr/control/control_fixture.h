// A control over recording links, a recording simulator outlet and a
// recording event sink, for the tests of the control's logic.
#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "vexilstr/control/string_update_control.h"

namespace vexil::str::test {

// What happened to the links a factory made, kept after the link has gone.
struct LinkLog {
    // Counts run over the links of one factory together: a link that replaces another adds to the
    // same numbers. An Open that fails is counted too.
    int opens = 0;
    int closes = 0;
    int destroyed = 0;
    std::vector<std::string> sent;
    // The switches are read at the time of the call, so a test can turn a fault on and off while a
    // link is in use.
    bool openFails = false;
    bool sendFails = false;
    bool sendThrows = false;
};

// Holds a reference to its factory's log, so the factory must outlive the link.
class RecordingLink final : public PacketLink {
public:
    explicit RecordingLink(LinkLog& log) : log_(log) {}
    ~RecordingLink() override { ++log_.destroyed; }
    bool Open() override {
        ++log_.opens;
        if (log_.openFails) return false;
        setOpen(true);
        return true;
    }
    void Close() override {
        ++log_.closes;
        setOpen(false);
    }
    bool Send(std::string_view packet) override {
        // The throw is tried before the plain failure, and neither adds to sent, which holds
        // accepted packets only.
        if (log_.sendThrows) throw std::bad_alloc();
        if (log_.sendFails) return false;
        log_.sent.emplace_back(packet);
        return true;
    }

private:
    LinkLog& log_;
};

class RecordingFactory final : public LinkFactory {
public:
    std::unique_ptr<PacketLink> makeSerialLink(const SerialSettings& s) override {
        ++serialMade;
        // Keeps the address, not a copy, so a test can tell whether the control handed over its
        // own settings object.
        lastSettings = &s;
        // The counter has gone up by now, so a call that yields nothing still counts. makeNothing
        // also hides throwOnMake, which makeTcpLink does not look at.
        if (makeNothing) return nullptr;
        if (throwOnMake) throw std::runtime_error("no link");
        return std::make_unique<RecordingLink>(log);
    }
    std::unique_ptr<PacketLink> makeTcpLink(std::string address, std::uint16_t port) override {
        ++tcpMade;
        tcpAddress = std::move(address);
        tcpPort = port;
        if (makeNothing) return nullptr;
        return std::make_unique<RecordingLink>(log);
    }
    LinkLog log;
    int serialMade = 0;
    int tcpMade = 0;
    const SerialSettings* lastSettings = nullptr;
    std::string tcpAddress;
    std::uint16_t tcpPort = 0;
    bool makeNothing = false;
    bool throwOnMake = false;
};

class RecordingSimulator final : public SimulatorOutlet {
public:
    void deliver(std::string_view packet) override { packets.emplace_back(packet); }
    std::vector<std::string> packets;
};

class RecordingEvents final : public ControlEvents {
public:
    bool requestEdit(std::int32_t id) override {
        requests.push_back(id);
        return allowEdit;
    }
    void changed(std::int32_t id) override { changes.push_back(id); }
    void viewChanged() override { ++views; }
    void dataChanged() override { ++data; }
    std::vector<std::int32_t> requests, changes;
    int views = 0, data = 0;
    bool allowEdit = true;
};

struct ControlFixture {
    RecordingFactory links;
    RecordingSimulator simulator;
    RecordingEvents events;
    // Stays last: it is given references to the members above, which must be built before it and
    // destroyed after it.
    StringUpdateControl control{links, simulator, &events};
};

}  // namespace vexil::str::test
