// A soak of the Communications Manager: one `txhub --headless` takes a job
// every INTERVAL_MS (default 100) for MINUTES (default 30) while a `vexilsim --headless` sign
// listens on the wire (loopback TCP). The jobs are a mix: two of three go to
// the sign and through; every third goes to a site whose port nobody
// listens on, fails and is recorded in resubmit.ini, and is submitted again
// to the sign three jobs later (the failed jobs' numbers come from a pool of
// 20, as an operator's resubmissions reuse them).
//
// Every 10 s it samples the hub's resident memory and open descriptors and
// the sizes of resubmit.ini and the queue journal. After the first third of
// the run (at most 5 minutes) it fits a line through the samples and prints
// each as a slope per hour: flat is the good result. Every job to the sign
// ends with the clock packet after its pause, so a hub takes a few jobs a
// second at most: at a shorter interval the queue (and with it the journal)
// grows by the jobs it cannot take yet, which the line of queued jobs at the
// end shows.
//
//   txhub_soak_bench [MINUTES] [INTERVAL_MS]
//
// Started by hand, not by CTest.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>

#include "bench_support.h"

namespace {

using namespace std::chrono_literals;
using vexil::txhub::bench::Clock;
using vexil::txhub::bench::Sandbox;
using vexil::txhub::bench::startProgram;

// A loopback port free a moment ago (bound with port 0, then closed).
std::uint16_t freePort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t n = sizeof a;
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n);
    ::close(fd);
    return ntohs(a.sin_port);
}

double residentKiB(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::atof(line.c_str() + 6);
    return 0;
}

double descriptors(pid_t pid) {
    std::error_code ec;
    double n = 0;
    for (auto it = std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ec);
         !ec && it != std::filesystem::directory_iterator(); it.increment(ec))
        ++n;
    return n;
}

double fileSize(const std::filesystem::path& p) {
    std::error_code ec;
    const auto n = std::filesystem::file_size(p, ec);
    return ec ? 0 : static_cast<double>(n);
}

// The least-squares slope of y over x.
double slope(const std::vector<double>& x, const std::vector<double>& y) {
    const double n = static_cast<double>(x.size());
    if (n < 2) return 0;
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (std::size_t i = 0; i < x.size(); ++i) {
        sx += x[i];
        sy += y[i];
        sxx += x[i] * x[i];
        sxy += x[i] * y[i];
    }
    const double d = n * sxx - sx * sx;
    return d == 0 ? 0 : (n * sxy - sx * sy) / d;
}

// SIGTERM, and SIGKILL when it has not ended 10 s later (a hub with jobs
// queued keeps them and goes on with its run).
void stop(pid_t pid) {
    ::kill(pid, SIGTERM);
    for (int i = 0; i < 100; ++i) {
        if (::waitpid(pid, nullptr, WNOHANG) == pid) return;
        std::this_thread::sleep_for(100ms);
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
}

std::string submission(int job, const char* site) {
    return std::to_string(job) + " \"Soak\" \"" + site + "\" \"127.0.0.1\" 0 0 0 0";
}

}  // namespace

int main(int argc, char** argv) {
    const double minutes = argc > 1 ? std::atof(argv[1]) : 30.0;
    const long intervalMs = argc > 2 ? std::atol(argv[2]) : 100;
    if (minutes <= 0 || intervalMs <= 0) {
        std::fprintf(stderr, "usage: txhub_soak_bench [MINUTES] [INTERVAL_MS]\n");
        return 2;
    }
    // No desktop: errorbox, started for each failure, only prints (the
    // simulator runs without a window).
    ::unsetenv("DISPLAY");
    ::unsetenv("WAYLAND_DISPLAY");
    ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
    Sandbox box;
    const std::uint16_t signPort = freePort();
    const std::uint16_t deadPort = freePort();
    box.site("[Sign]\r\nTCPIP=1\r\nIPPort=" + std::to_string(signPort) +
             "\r\n\r\n[Dead]\r\nTCPIP=1\r\nIPPort=" + std::to_string(deadPort) + "\r\n");
    const auto bin = Sandbox::program().parent_path();
    const pid_t sign = startProgram({(bin / "vexilsim").string(), "--headless", "--listen",
                                     "127.0.0.1:" + std::to_string(signPort), "-class", "SoakSign"});
    const pid_t hub = box.startTxhub({"--headless"});
    if (!box.waitForMainPort(10s)) {
        std::fprintf(stderr, "txhub did not come up\n");
        ::kill(hub, SIGKILL);
        ::kill(sign, SIGKILL);
        return 1;
    }

    const auto begin = Clock::now();
    const auto end = begin + std::chrono::duration<double, std::ratio<60>>(minutes);
    const double warmUp = std::min(300.0, minutes * 60.0 / 3.0);
    std::vector<double> t, rss, fds, resubmit, journal;
    auto next = begin;
    auto nextSample = begin;
    int job = 1000, failed = 0, k = 0, starting = 0;
    std::vector<int> toResubmit;
    const std::string packet = "\x01Z00\x02"
                               "AAsoak\x04";
    while (Clock::now() < end) {
        const int which = k++ % 3;
        std::string text;
        if (which == 1) {
            const int pooled = 900 + failed++ % 20;
            box.jobFile(pooled, "m.ezt", packet);
            text = submission(pooled, "Dead");
            toResubmit.push_back(pooled);
        } else if (which == 2 && !toResubmit.empty()) {
            const int again = toResubmit.front();
            toResubmit.erase(toResubmit.begin());
            box.jobFile(again, "m.ezt", packet);
            text = submission(again, "Sign");
        } else {
            box.jobFile(++job, "m.ezt", packet);
            text = submission(job, "Sign");
        }
        // The second starts hand over while the next ones start; at most 50
        // wait at once for a hub that is slow to take them.
        box.startTxhub({text});
        ++starting;
        while (starting > 0 && ::waitpid(-1, nullptr, starting >= 50 ? 0 : WNOHANG) > 0) --starting;

        const auto now = Clock::now();
        if (now >= nextSample) {
            const double at = std::chrono::duration<double>(now - begin).count();
            const double r = residentKiB(hub), f = descriptors(hub);
            const double s = fileSize(box.home / "resubmit.ini"), j = fileSize(box.home / "queue.journal");
            std::printf("%7.0f s  rss %8.0f KiB  fds %4.0f  resubmit.ini %7.0f B  journal %7.0f B\n", at, r, f, s, j);
            std::fflush(stdout);
            if (at >= warmUp) {
                t.push_back(at / 3600.0);
                rss.push_back(r);
                fds.push_back(f);
                resubmit.push_back(s);
                journal.push_back(j);
            }
            nextSample += 10s;
        }
        next += std::chrono::milliseconds(intervalMs);
        std::this_thread::sleep_until(next);
    }
    while (starting > 0 && ::waitpid(-1, nullptr, 0) > 0) --starting;
    const bool hubAlive = ::kill(hub, 0) == 0;
    std::size_t queued = 0;
    {
        std::ifstream journalFile(box.home / "queue.journal");
        std::string line;
        while (std::getline(journalFile, line)) ++queued;
    }
    stop(hub);
    stop(sign);

    std::printf("jobs handed over: %d, one every %ld ms (%d to the dead site); still queued at the end: %zu; hub "
                "alive at the end: %s\n",
                k, intervalMs, failed, queued, hubAlive ? "yes" : "no");
    std::printf("slopes per hour after the first %.0f s:\n", warmUp);
    std::printf("  resident memory  %+10.1f KiB/h\n", slope(t, rss));
    std::printf("  descriptors      %+10.2f /h\n", slope(t, fds));
    std::printf("  resubmit.ini     %+10.1f B/h\n", slope(t, resubmit));
    std::printf("  queue journal    %+10.1f B/h\n", slope(t, journal));
    return hubAlive ? 0 : 1;
}
