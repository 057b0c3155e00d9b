// A print server of the test's own: cupsd started in the foreground from a
// temporary folder with its own configuration, listening on a local socket
// in that folder and on 127.0.0.1 at a port the system picked, and stopped
// by its process id. Everything it keeps lives in that folder, which is
// open to the "lp" user that cupsd runs its backends as. The folder is
// removed with the object, unless NETOUT_KEEP_CUPSD is set (to read its log).
#pragma once

#include <filesystem>
#include <string>

#include <sys/types.h>

namespace vexil::test_support {

inline constexpr const char* kCupsdPath = "/usr/sbin/cupsd";

class PrivateCupsd {
public:
    PrivateCupsd() = default;
    ~PrivateCupsd();
    PrivateCupsd(const PrivateCupsd&) = delete;
    PrivateCupsd& operator=(const PrivateCupsd&) = delete;

    static bool installed();

    /// Starts the server and waits (up to 30 s) until it answers on both
    /// listeners. False, with the reason and the end of its log, on failure.
    bool start(std::string* error);
    /// Stops the server (SIGTERM, SIGKILL after 10 s) and reaps it.
    void stop();
    bool running() const { return pid_ > 0; }

    const std::string& socketPath() const { return socketPath_; }
    int port() const { return port_; }
    const std::filesystem::path& folder() const { return dir_; }

    /// Adds a raw queue (no filters, no driver) sending to `deviceUri`,
    /// enabled and accepting jobs.
    bool addRawQueue(const std::string& name, const std::string& deviceUri, std::string* error);
    /// The name of job `jobId`, as the server keeps it; empty when unknown.
    std::string jobName(int jobId);

private:
    bool startOnce(std::string* error);
    std::string logTail() const;

    std::filesystem::path dir_;
    std::string socketPath_;
    int port_ = 0;
    pid_t pid_ = -1;
};

}  // namespace vexil::test_support
