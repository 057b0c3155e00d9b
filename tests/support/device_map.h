// A private device map for tests (library vexil_test_support): a temporary
// folder with a ports.ini, named by VEXIL_PORTS for as long as the object
// lives; the earlier value of VEXIL_PORTS comes back afterwards. COM1-COM16
// start out mapped to a missing file in that folder, so no test ever
// reaches the machine's own serial devices. Every change rewrites the file
// at once ("[Ports]" and one NAME=DEVICE line a port).
#pragma once

#include <filesystem>
#include <map>
#include <string>

#include "tests/support/files.h"
#include "tests/support/scoped_env.h"

namespace vexil::test_support {

class DeviceMap {
public:
    /// Throws std::system_error when the folder cannot be made.
    DeviceMap();
    DeviceMap(const DeviceMap&) = delete;
    DeviceMap& operator=(const DeviceMap&) = delete;

    /// Maps `name` ("COM2", "LPT1") to `device` (a path, or "cups:NAME").
    void map(const std::string& name, const std::string& device);
    /// Maps "COM<portIndex+1>" to `device`.
    void map(int portIndex, const std::string& device);
    /// The missing file that an unmapped COM<portIndex+1> names.
    std::string missing(int portIndex) const;

    const std::filesystem::path& file() const { return file_; }
    const std::filesystem::path& folder() const { return dir_.path(); }

private:
    static std::string comName(int portIndex) { return "COM" + std::to_string(portIndex + 1); }
    void write() const;

    TempDir dir_;  // goes last: after VEXIL_PORTS is back
    std::filesystem::path file_;
    std::map<std::string, std::string> entries_;
    ScopedEnv env_;
};

}  // namespace vexil::test_support
