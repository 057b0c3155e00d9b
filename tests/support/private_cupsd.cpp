/*
 * Runs a cupsd of the test's own, with its configuration, spool, logs and socket in one temporary
 * folder, and talks to it over IPP. start() tries startOnce() up to three times; each try writes
 * the configuration, spawns the daemon and polls until it answers. The folder is made once and
 * shared by the tries, while the port is new each time. addRawQueue() and jobName() connect
 * through socketPath_, so they need a successful start() first. pid_ is positive just while there
 * is a child to stop and reap.
 */
#include "tests/support/private_cupsd.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cups/cups.h>

#include "tests/support/loopback_peer.h"

extern char** environ;

namespace vexil::test_support {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// Lets a unique_ptr close the connection on every return path.
struct HttpCloser {
    void operator()(http_t* http) const { httpClose(http); }
};

// Probes with a real IPP request, because an open port alone does not show that the daemon is
// serving. The connection attempt is limited to 1000 ms. cupsDoRequest frees the request itself,
// so just the response is deleted here.
bool answers(const std::string& host, int port) {
    http_t* http = httpConnect2(host.c_str(), port, nullptr, AF_UNSPEC, HTTP_ENCRYPTION_NEVER, 1, 1000, nullptr);
    if (http == nullptr) return false;
    ipp_t* request = ippNewRequest(IPP_OP_CUPS_GET_PRINTERS);
    ipp_t* response = cupsDoRequest(http, request, "/");
    // Any IPP answer will do: with no queues yet it is "not found".
    const bool ok = response != nullptr;
    ippDelete(response);
    httpClose(http);
    return ok;
}

}  // namespace

PrivateCupsd::~PrivateCupsd() {
    stop();
    if (!dir_.empty()) {
        std::error_code ec;
        // The variable's presence is what counts: even an empty value keeps the folder, so the
        // logs can be read after the test.
        if (!std::getenv("NETOUT_KEEP_CUPSD")) fs::remove_all(dir_, ec);
    }
}

bool PrivateCupsd::installed() { return ::access(kCupsdPath, X_OK) == 0; }

std::string PrivateCupsd::logTail() const {
    std::string text;
    // A log that cannot be opened adds its heading and no text, so this also works after a very
    // early failure.
    for (const char* name : {"log/cupsd.out", "log/error_log"}) {
        std::ifstream in(dir_ / name);
        std::stringstream ss;
        ss << in.rdbuf();
        std::string all = ss.str();
        // Keeps the last 2000 bytes: a log of 5000 bytes is shown from offset 3000.
        if (all.size() > 2000) all = all.substr(all.size() - 2000);
        text += std::string("\n--- ") + name + " ---\n" + all;
    }
    return text;
}

bool PrivateCupsd::start(std::string* error) {
    // The port is picked by binding port 0 and handed to cupsd after it was
    // released; if another program takes it meanwhile, try a fresh one.
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (startOnce(error)) return true;
        // Ends a daemon that was started but did not answer, so that the next try does not leave
        // two running. The folder stays and is used again.
        stop();
    }
    return false;
}

bool PrivateCupsd::startOnce(std::string* error) {
    if (dir_.empty()) {
        std::string tmpl = (fs::temp_directory_path() / "netout-cupsd-XXXXXX").string();
        if (::mkdtemp(tmpl.data()) == nullptr) {
            if (error) *error = "mkdtemp failed";
            return false;
        }
        dir_ = tmpl;
        // cupsd runs its backends as lp: they must be able to enter.
        ::chmod(dir_.c_str(), 0755);
        for (const char* sub : {"spool", "tmp", "cache", "state", "log"}) fs::create_directories(dir_ / sub);
        ::chmod((dir_ / "tmp").c_str(), 01777);
    }
    port_ = unusedPort();
    socketPath_ = (dir_ / "cups.sock").string();
    // A socket file left by an earlier try would be in the way of the new daemon's bind.
    fs::remove(socketPath_);
    const fs::path oldLog = dir_ / "log" / "error_log";
    // The error log starts afresh with each try, so logTail() shows messages of the current one;
    // cupsd.out is opened for appending and keeps the earlier output.
    fs::remove(oldLog);

    {
        std::ofstream conf(dir_ / "cupsd.conf");
        // Two listeners: the socket serves this class's own requests, the TCP port serves clients
        // that connect by number. MaxLogSize 0 turns log rotation off, so error_log stays one
        // file.
        conf << "Listen " << socketPath_ << "\n"
             << "Listen 127.0.0.1:" << port_ << "\n"
             << "Browsing No\nBrowseLocalProtocols none\nDefaultAuthType None\nWebInterface No\n"
             << "LogLevel debug\nMaxLogSize 0\n"
             << "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
             << "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n";
        std::ofstream files(dir_ / "cups-files.conf");
        // Only root can switch to another user; otherwise the daemon runs as the test's own user
        // and the lines are left out.
        if (::geteuid() == 0) files << "User lp\nGroup lp\n";
        files << "ServerRoot " << dir_.string() << "\n"
              << "RequestRoot " << (dir_ / "spool").string() << "\n"
              << "TempDir " << (dir_ / "tmp").string() << "\n"
              << "CacheDir " << (dir_ / "cache").string() << "\n"
              << "StateDir " << (dir_ / "state").string() << "\n"
              << "ErrorLog " << (dir_ / "log" / "error_log").string() << "\n"
              << "AccessLog " << (dir_ / "log" / "access_log").string() << "\n"
              << "PageLog " << (dir_ / "log" / "page_log").string() << "\n"
              << "Printcap " << (dir_ / "printcap").string() << "\n"
              << "FileDevice Yes\n";
    }

    const std::string confPath = (dir_ / "cupsd.conf").string();
    const std::string filesPath = (dir_ / "cups-files.conf").string();
    const std::string outPath = (dir_ / "log" / "cupsd.out").string();
    // -f keeps cupsd in the foreground. Otherwise it would detach, and pid_ would name a parent
    // that ends at once instead of the daemon to watch and stop.
    std::vector<std::string> args{kCupsdPath, "-f", "-c", confPath, "-s", filesPath};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    // File actions run in the order they were added: descriptor 1 must already be the log file
    // when 2 is made a copy of it.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = -1;
    const int rc = ::posix_spawn(&pid, kCupsdPath, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns the error number itself, so the message is made from rc and not from
    // errno.
    if (rc != 0) {
        if (error) *error = std::string("cannot start cupsd: ") + std::strerror(rc);
        return false;
    }
    pid_ = pid;

    const auto until = std::chrono::steady_clock::now() + 30s;
    while (std::chrono::steady_clock::now() < until) {
        int status = 0;
        // Notices a daemon that gave up, for example because its port was taken, without waiting
        // out the 30 s. It is reaped by this call, so pid_ is cleared to keep stop() from
        // signalling a pid that is no longer ours.
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            if (error) *error = "cupsd ended at start" + logTail();
            return false;
        }
        // Both listeners have to answer before the start counts as done.
        if (answers(socketPath_, 0) && answers("127.0.0.1", port_)) return true;
        std::this_thread::sleep_for(50ms);
    }
    // The daemon is still running here and pid_ is kept, so that stop() can end it.
    if (error) *error = "cupsd did not answer within 30 s" + logTail();
    return false;
}

void PrivateCupsd::stop() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    // SIGTERM gives cupsd 10 s to shut down in order; after that SIGKILL ends it, and the blocking
    // waitpid reaps it.
    const auto until = std::chrono::steady_clock::now() + 10s;
    int status = 0;
    while (::waitpid(pid_, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() >= until) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, &status, 0);
            break;
        }
        std::this_thread::sleep_for(20ms);
    }
    // Makes a second call do nothing, as when the destructor runs after an explicit stop().
    pid_ = -1;
}

bool PrivateCupsd::addRawQueue(const std::string& name, const std::string& deviceUri, std::string* error) {
    std::unique_ptr<http_t, HttpCloser> http(
        httpConnect2(socketPath_.c_str(), 0, nullptr, AF_UNSPEC, HTTP_ENCRYPTION_NEVER, 1, 30000, nullptr));
    if (!http) {
        if (error) *error = "cannot reach the private cupsd";
        return false;
    }
    char uri[HTTP_MAX_URI];
    // Builds the URI with the queue name encoded, so a space in it becomes %20.
    httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", 0, "/printers/%s",
                     name.c_str());
    ipp_t* request = ippNewRequest(IPP_OP_CUPS_ADD_MODIFY_PRINTER);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
    ippAddString(request, IPP_TAG_PRINTER, IPP_TAG_URI, "device-uri", nullptr, deviceUri.c_str());
    // A new CUPS queue starts out stopped and refusing jobs; this attribute and the next make it
    // usable at once.
    ippAddBoolean(request, IPP_TAG_PRINTER, "printer-is-accepting-jobs", 1);
    ippAddInteger(request, IPP_TAG_PRINTER, IPP_TAG_ENUM, "printer-state", IPP_PSTATE_IDLE);
    // The response holds nothing needed here and is freed at once; the outcome is read from
    // cupsLastError().
    ippDelete(cupsDoRequest(http.get(), request, "/admin/"));
    // IPP success codes run from 0 to 2 (ok-conflicting), so a larger value is a failure.
    if (cupsLastError() > IPP_STATUS_OK_CONFLICTING) {
        if (error) *error = std::string("adding queue ") + name + ": " + cupsLastErrorString() + logTail();
        return false;
    }
    return true;
}

// Returns an empty string when the daemon cannot be reached or the answer has no job-name.
std::string PrivateCupsd::jobName(int jobId) {
    std::unique_ptr<http_t, HttpCloser> http(
        httpConnect2(socketPath_.c_str(), 0, nullptr, AF_UNSPEC, HTTP_ENCRYPTION_NEVER, 1, 30000, nullptr));
    if (!http) return {};
    char uri[HTTP_MAX_URI];
    httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", 0, "/jobs/%d", jobId);
    ipp_t* request = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr, uri);
    // The job's name is shown to its owner only.
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr, "job-name");
    ipp_t* response = cupsDoRequest(http.get(), request, "/");
    std::string name;
    // The text belongs to the response, so it is copied into name before ippDelete. With a null
    // response, ippFindAttribute finds nothing and name stays empty.
    if (ipp_attribute_t* attr = ippFindAttribute(response, "job-name", IPP_TAG_NAME))
        name = ippGetString(attr, 0, nullptr);
    ippDelete(response);
    return name;
}

}  // namespace vexil::test_support
