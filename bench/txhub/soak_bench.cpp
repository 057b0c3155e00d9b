// A soak of the Communications Manager: one `txhub --headless` takes a job
// every INTERVAL_MS (default 500) for MINUTES (default 30) while a
// `vexilsim --headless` sign listens on the wire (loopback TCP). The jobs
// are a mix: two of three go to the sign and through; every third goes to a
// site whose port nobody listens on, fails and is recorded in resubmit.ini,
// and is submitted again to the sign three jobs later (the failed jobs'
// numbers come from a pool of 20, as an operator's resubmissions reuse
// them). A number is not handed over again while the hub still holds it:
// that job then goes to the sign under a new number, so no job is ever
// queued twice.
//
// Every 10 s it samples the hub's resident memory and open descriptors, the
// sizes of resubmit.ini and the queue journal, the jobs queued (the
// journal's lines) and the jobs drained (handed over and no longer queued).
// After the first third of the run (at most 5 minutes) it fits a line
// through each and prints its slope per hour, the rise the line makes over
// the fitted time and whether that is flat: a rise counts as growth when it
// is beyond the quantity's allowance and beyond the samples' own scatter
// (the slope more than three of its standard errors).
//
// Every job that reaches the sign ends with the run's 500 ms pause and the
// clock packet, which no site or job setting leaves out (error checking,
// with its own pause, is off), so a hub drains about three jobs of this mix
// a second, two when nearly all go to the sign: the default interval offers
// two. At a shorter interval the queue grows by the jobs the hub cannot
// take yet; the benchmark then reports an overload with the rates offered
// and drained, and counts the memory and journal that grow with the backlog
// as the backlog's, not as a leak.
//
//   txhub_soak_bench [MINUTES] [INTERVAL_MS]
//
// Exit status: 0 all flat, 1 something grows at a rate the hub keeps up with
// (or the hub died), 3 overload. Started by hand, not by CTest.
#include <algorithm>
#include <cmath>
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

// The job numbers the journal lists (the hub's queue, the active job first).
std::vector<int> queuedJobs(const std::filesystem::path& journal) {
    std::ifstream file(journal);
    std::vector<int> jobs;
    std::string line;
    while (std::getline(file, line))
        if (!line.empty()) jobs.push_back(std::atoi(line.c_str()));
    return jobs;
}

bool holds(const std::vector<int>& jobs, int job) { return std::find(jobs.begin(), jobs.end(), job) != jobs.end(); }

// A least-squares line through samples: its slope (per unit of x), the rise
// it makes from the first x to the last, and whether that is growth.
struct Trend {
    double slope = 0;
    double rise = 0;
    bool grows = false;
};

// Growth is a rise beyond `allowance` that the scatter of the samples does
// not explain (slope above three standard errors; a line through samples
// that all lie on it counts by the allowance alone).
Trend trend(const std::vector<double>& x, const std::vector<double>& y, double allowance) {
    Trend t;
    const std::size_t n = x.size();
    if (n < 3) return t;
    double mx = 0, my = 0;
    for (std::size_t i = 0; i < n; ++i) {
        mx += x[i];
        my += y[i];
    }
    mx /= static_cast<double>(n);
    my /= static_cast<double>(n);
    double sxx = 0, sxy = 0;
    for (std::size_t i = 0; i < n; ++i) {
        sxx += (x[i] - mx) * (x[i] - mx);
        sxy += (x[i] - mx) * (y[i] - my);
    }
    if (sxx == 0) return t;
    t.slope = sxy / sxx;
    double residuals = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const double r = y[i] - (my + t.slope * (x[i] - mx));
        residuals += r * r;
    }
    const double error = std::sqrt(residuals / static_cast<double>(n - 2) / sxx);
    t.rise = t.slope * (x.back() - x.front());
    t.grows = t.rise > allowance && (error == 0 || t.slope > 3 * error);
    return t;
}

// One sampled quantity: its samples after the warm-up, and the rise over
// the fitted time that is still flat.
struct Series {
    const char* name;
    const char* unit;
    double allowance;
    bool followsBacklog;  ///< grows with the queue when the hub falls behind
    std::vector<double> values;
};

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
    const long intervalMs = argc > 2 ? std::atol(argv[2]) : 500;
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
    const auto journalPath = box.home / "queue.journal";

    const auto begin = Clock::now();
    const auto end = begin + std::chrono::duration<double, std::ratio<60>>(minutes);
    const double warmUp = std::min(300.0, minutes * 60.0 / 3.0);
    std::vector<double> t, handedAt;
    Series rss{"resident memory", "KiB", 1024, true, {}};
    Series fds{"descriptors", "fds", 2, false, {}};
    Series resubmit{"resubmit.ini", "B", 1024, false, {}};
    Series journal{"queue journal", "B", 1024, true, {}};
    Series queue{"jobs queued", "jobs", 10, true, {}};
    Series drained{"jobs drained", "jobs", 0, false, {}};
    auto next = begin;
    auto nextSample = begin;
    int job = 1000, failed = 0, k = 0, starting = 0, handed = 0, renumbered = 0;
    std::vector<int> toResubmit;
    const std::string packet = "\x01Z00\x02"
                               "AAsoak\x04";
    while (Clock::now() < end) {
        const int which = k++ % 3;
        const auto inHub = queuedJobs(journalPath);
        std::string text;
        const int pooled = 900 + failed % 20;
        if (which == 1 && !holds(inHub, pooled) && !holds(toResubmit, pooled)) {
            ++failed;
            box.jobFile(pooled, "m.ezt", packet);
            text = submission(pooled, "Dead");
            toResubmit.push_back(pooled);
        } else if (which == 2 && !toResubmit.empty() && !holds(inHub, toResubmit.front())) {
            const int again = toResubmit.front();
            toResubmit.erase(toResubmit.begin());
            box.jobFile(again, "m.ezt", packet);
            text = submission(again, "Sign");
        } else {
            if (which != 0) ++renumbered;
            box.jobFile(++job, "m.ezt", packet);
            text = submission(job, "Sign");
        }
        // The second starts hand over while the next ones start; at most 50
        // wait at once for a hub that is slow to take them.
        box.startTxhub({text});
        ++starting;
        while (starting > 0 && ::waitpid(-1, nullptr, starting >= 50 ? 0 : WNOHANG) > 0) {
            --starting;
            ++handed;
        }

        const auto now = Clock::now();
        if (now >= nextSample) {
            const double at = std::chrono::duration<double>(now - begin).count();
            const double r = residentKiB(hub), f = descriptors(hub);
            const double s = fileSize(box.home / "resubmit.ini"), j = fileSize(journalPath);
            const double q = static_cast<double>(queuedJobs(journalPath).size());
            const double d = handed - q;
            std::printf("%7.0f s  rss %8.0f KiB  fds %4.0f  resubmit.ini %7.0f B  journal %7.0f B  queued %5.0f  "
                        "drained %6.0f\n",
                        at, r, f, s, j, q, d);
            std::fflush(stdout);
            if (at >= warmUp) {
                t.push_back(at);
                handedAt.push_back(handed);
                rss.values.push_back(r);
                fds.values.push_back(f);
                resubmit.values.push_back(s);
                journal.values.push_back(j);
                queue.values.push_back(q);
                drained.values.push_back(d);
            }
            nextSample += 10s;
        }
        next += std::chrono::milliseconds(intervalMs);
        std::this_thread::sleep_until(next);
    }
    while (starting > 0 && ::waitpid(-1, nullptr, 0) > 0) {
        --starting;
        ++handed;
    }
    const bool hubAlive = ::kill(hub, 0) == 0;
    const std::size_t queuedAtEnd = queuedJobs(journalPath).size();
    stop(hub);
    stop(sign);

    std::printf("jobs handed over: %d, one every %ld ms (%d to the dead site, %d under a new number while the hub "
                "held theirs); still queued at the end: %zu; hub alive at the end: %s\n",
                handed, intervalMs, failed, renumbered, queuedAtEnd, hubAlive ? "yes" : "no");

    // Rates in jobs a second over the fitted time.
    const double offered = trend(t, handedAt, 0).slope;
    const double drainRate = trend(t, drained.values, 0).slope;
    std::vector<double> hours;
    for (double s : t) hours.push_back(s / 3600.0);
    const bool overload = trend(hours, queue.values, queue.allowance).grows;
    std::printf("offered %.2f jobs/s, drained %.2f jobs/s from %.0f s to %.0f s: %s\n", offered, drainRate,
                t.empty() ? 0.0 : t.front(), t.empty() ? 0.0 : t.back(),
                overload ? "OVERLOAD: more is offered than the hub drains, so the queue grows (a backlog, not a leak)"
                         : "the hub keeps up");
    std::printf("  %-16s %16s %14s %18s  %s\n", "", "slope", "rise", "allowed rise", "");
    bool leak = false;
    for (const Series* series : {&rss, &fds, &resubmit, &journal, &queue}) {
        const Trend line = trend(hours, series->values, series->allowance);
        const char* verdict = "flat";
        if (line.grows && series->followsBacklog && overload) verdict = "grows with the backlog (overload)";
        else if (line.grows) {
            verdict = "GROWS";
            leak = true;
        }
        char perHour[40], rise[40], allowed[40];
        std::snprintf(perHour, sizeof perHour, "%+.1f %s/h", line.slope, series->unit);
        std::snprintf(rise, sizeof rise, "%+.1f %s", line.rise, series->unit);
        std::snprintf(allowed, sizeof allowed, "%.0f %s", series->allowance, series->unit);
        std::printf("  %-16s %16s %14s %18s  %s\n", series->name, perHour, rise, allowed, verdict);
    }
    if (!hubAlive || leak) return 1;
    return overload ? 3 : 0;
}
