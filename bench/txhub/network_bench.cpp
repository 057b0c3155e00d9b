// A network of simulated signs to measure the Communications Manager on:
// SIGNS `vexilsim --headless --line-rate 9600` (default 250), each on a
// loopback address of its own (127.0.1.1, 127.0.1.2, ...: Linux answers all
// of 127/8 on lo) and one port, a site each in locbook.ini of a private home,
// and one 2 KB job with its error check to every sign through the real
// `txhub --headless --exit-when-idle`:
//
//   - sequentially (Parallel Links 1): on a sample of the signs (default 10),
//     whose per-job times give the slowest single job and, multiplied out,
//     the whole network's time (labelled as extrapolated); --full sends to
//     every sign (about 250 x 3 s, over twelve minutes);
//   - in parallel (Parallel Links = SIGNS), every sign at once.
//
// It prints both times, the ratio of the parallel time to the slowest single
// job, txhub's peak memory (VmHWM, from wait4) in each run and its growth
// per active link, txhub's processor share while its links wait on their
// signs, the simulators' own memory and processor use, and the goals:
// parallel <= 1.5 x the slowest single job, <= 64 KiB more memory per active
// link, < 5% of a core while the links wait. A txhub that refuses
// --parallel-links is told apart and named; its parallel run is not made.
//
//   txhub_network_bench [--signs N] [--sample M | --full] [--rounds R]
//                       [--rate BAUD] [--bytes B] [--port P] [--txhub PATH]
//
// Started by hand, not by CTest. The simulators come from the folder of the
// txhub used.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include "bench_support.h"
#include "platform/message_port.h"
#include "txhub/jobs/commands.h"

namespace {

using namespace std::chrono_literals;
using vexil::txhub::bench::Clock;
using vexil::txhub::bench::Sandbox;
using vexil::txhub::bench::startProgram;

struct Settings {
    int signs = 250;
    int sample = 10;
    bool full = false;
    int rounds = 1;
    std::uint32_t rate = 9600;
    std::size_t bytes = 2048;
    std::uint16_t port = 0;
    std::string txhub;
};

double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

std::string address(int sign) { return "127.0.1." + std::to_string(sign); }

/// A port free on the first sign's address a moment ago.
std::uint16_t freePort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    ::inet_pton(AF_INET, address(1).c_str(), &a.sin_addr);
    socklen_t n = sizeof a;
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n);
    ::close(fd);
    return ntohs(a.sin_port);
}

bool accepts(const std::string& host, std::uint16_t port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    ::inet_pton(AF_INET, host.c_str(), &a.sin_addr);
    const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    ::close(fd);
    return ok;
}

/// Processor time of a process so far (user and system), in seconds; -1
/// when it is gone.
double cpuSeconds(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text;
    if (!std::getline(stat, text)) return -1;
    // The fields after the command's closing parenthesis; utime and stime
    // are the 12th and 13th of them.
    std::istringstream rest(text.substr(text.rfind(')') + 2));
    std::string field;
    double user = 0, system = 0;
    for (int i = 1; i <= 13 && rest >> field; ++i) {
        if (i == 12) user = std::atof(field.c_str());
        if (i == 13) system = std::atof(field.c_str());
    }
    return (user + system) / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

/// A "Key:   N kB" line of a /proc file, in KiB (0 when missing).
double procKiB(const std::string& file, const char* key) {
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(key, 0) == 0) return std::atof(line.c_str() + std::strlen(key));
    return 0;
}

std::string loadAverage() {
    std::ifstream in("/proc/loadavg");
    std::string a, b, c;
    in >> a >> b >> c;
    return a + " " + b + " " + c;
}

/// Whether the txhub at `path` takes --parallel-links; `said` gets what
/// it answered when it does not.
bool knowsParallelLinks(const std::string& path, std::string& said) {
    const std::string command = "'" + path + "' --parallel-links 1 --version 2>&1";
    FILE* out = ::popen(command.c_str(), "r");
    if (!out) return false;
    char line[512];
    if (std::fgets(line, sizeof line, out)) said = line;
    while (std::fgets(line, sizeof line, out)) {}
    const int status = ::pclose(out);
    if (!said.empty() && said.back() == '\n') said.pop_back();
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

/// The simulated signs, each a process of its own.
class Network {
public:
    Network(const std::filesystem::path& bin, const Settings& s) : port_(s.port ? s.port : freePort()) {
        for (int sign = 1; sign <= s.signs; ++sign)
            pids_.push_back(startProgram({(bin / "vexilsim").string(), "--headless", "--listen",
                                          address(sign) + ":" + std::to_string(port_), "--line-rate",
                                          std::to_string(s.rate), "-class", "NetSign" + std::to_string(sign)}));
    }
    ~Network() {
        for (const pid_t pid : pids_) ::kill(pid, SIGTERM);
        for (const pid_t pid : pids_) ::waitpid(pid, nullptr, 0);
    }
    /// Waits until every sign takes connections; the ones that do not.
    std::vector<int> waitReady(std::chrono::seconds limit) const {
        const auto end = Clock::now() + limit;
        std::vector<int> waiting;
        for (int sign = 1; sign <= static_cast<int>(pids_.size()); ++sign) waiting.push_back(sign);
        while (!waiting.empty() && Clock::now() < end) {
            std::erase_if(waiting, [&](int sign) { return accepts(address(sign), port_); });
            if (!waiting.empty()) std::this_thread::sleep_for(50ms);
        }
        return waiting;
    }
    std::uint16_t port() const { return port_; }
    double cpuSeconds() const {
        double total = 0;
        for (const pid_t pid : pids_) total += std::max(0.0, ::cpuSeconds(pid));
        return total;
    }
    /// Proportional and resident set sizes of all signs together, in KiB.
    std::pair<double, double> memoryKiB() const {
        double pss = 0, rss = 0;
        for (const pid_t pid : pids_) {
            pss += procKiB("/proc/" + std::to_string(pid) + "/smaps_rollup", "Pss:");
            rss += procKiB("/proc/" + std::to_string(pid) + "/status", "VmRSS:");
        }
        return {pss, rss};
    }
    std::size_t size() const { return pids_.size(); }

private:
    std::uint16_t port_;
    std::vector<pid_t> pids_;
};

/// What one run of the hub gave.
struct Run {
    bool ok = false;
    std::string fault;
    double total = 0;          ///< s, from the hub's start to the last job gone
    std::vector<double> jobs;  ///< s, each job (sequential: gap between jobs gone)
    double peakKiB = 0;        ///< the hub's VmHWM
    double waitShare = -1;     ///< processor share of a core while the links wait
    double simCpu = 0;         ///< the signs' processor seconds over the run
    double handOver = 0;       ///< s, from the hub's start to the last submission taken
    double firstDone = 0;      ///< s, from the hub's start to the first job gone
    std::vector<double> done;  ///< s, from the hub's start to each job gone, in order
};

/// One job to each of signs 1..`count` through one txhub, with
/// `parallelLinks` (0: no option given).
Run runHub(const Sandbox& box, const Settings& s, const Network& net, const std::string& txhub, int count,
           int parallelLinks, int& nextJob) {
    Run run;
    std::string packet = "\x01Z00\x02"
                         "AA";
    const std::size_t textBytes = s.bytes > packet.size() + 1 ? s.bytes - packet.size() - 1 : 1;
    for (std::size_t i = 0; i < textBytes; ++i) packet += static_cast<char>('A' + i % 26);
    packet += '\x04';
    std::vector<int> jobs;
    std::vector<std::string> submissions;
    for (int sign = 1; sign <= count; ++sign) {
        const int job = nextJob++;
        box.jobFile(job, "m.ezt", packet);
        jobs.push_back(job);
        submissions.push_back(std::to_string(job) + " \"Net\" \"Sign" + std::to_string(sign) + "\" \"" + address(sign) +
                              "\" 1 0 0 0");
    }
    std::vector<std::string> args{txhub, "--home", box.home.path().string(), "--headless", "--exit-when-idle"};
    if (parallelLinks > 0) {
        args.push_back("--parallel-links");
        args.push_back(std::to_string(parallelLinks));
    }
    args.push_back(submissions.front());

    const double simCpuBefore = net.cpuSeconds();
    const auto start = Clock::now();
    const pid_t hub = startProgram(args);
    if (!box.waitForMainPort(20s)) {
        run.fault = "txhub did not come up";
        ::kill(hub, SIGKILL);
        ::waitpid(hub, nullptr, 0);
        return run;
    }
    for (std::size_t i = 1; i < submissions.size(); ++i)
        if (vexil::sendCopyData(vexil::txhub::kMainClassName, vexil::txhub::kHandOverWParam, 0, submissions[i]) != 1)
            run.fault = "txhub refused submission " + std::to_string(jobs[i]);
    const auto handedOver = Clock::now();

    // The jobs' folders as they go, and the hub's processor time as it runs.
    std::vector<std::optional<Clock::time_point>> gone(jobs.size());
    std::vector<std::pair<Clock::time_point, double>> cpu;
    std::size_t left = jobs.size();
    int status = 0;
    rusage usage{};
    const auto limit = start + std::chrono::seconds(60 + 10 * count);
    for (;;) {
        const auto now = Clock::now();
        if (const double c = cpuSeconds(hub); c >= 0) cpu.emplace_back(now, c);
        for (std::size_t i = 0; i < jobs.size(); ++i)
            if (!gone[i] && !std::filesystem::exists(box.home / std::to_string(jobs[i]))) {
                gone[i] = now;
                --left;
            }
        if (::wait4(hub, &status, WNOHANG, &usage) == hub) break;
        if (now > limit) {
            run.fault = "txhub had not ended after " + std::to_string(seconds(now - start)) + " s";
            ::kill(hub, SIGKILL);
            ::wait4(hub, &status, 0, &usage);
            break;
        }
        std::this_thread::sleep_for(5ms);
    }
    run.simCpu = net.cpuSeconds() - simCpuBefore;
    run.peakKiB = static_cast<double>(usage.ru_maxrss);
    if (left > 0 && run.fault.empty())
        run.fault = std::to_string(left) + " of " + std::to_string(jobs.size()) + " jobs did not go through";
    if (run.fault.empty() && !(WIFEXITED(status) && WEXITSTATUS(status) == 0))
        run.fault = "txhub ended with status " + std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1);
    if (!run.fault.empty()) return run;

    std::vector<Clock::time_point> ends;
    for (const auto& g : gone) ends.push_back(*g);
    std::sort(ends.begin(), ends.end());
    run.total = seconds(ends.back() - start);
    run.handOver = seconds(handedOver - start);
    run.firstDone = seconds(ends.front() - start);
    for (const auto& at : ends) run.done.push_back(seconds(at - start));
    for (std::size_t i = 0; i < ends.size(); ++i) run.jobs.push_back(seconds(ends[i] - (i ? ends[i - 1] : start)));
    // While the links wait: from 200 ms after the last submission was handed
    // over to 50 ms before the first job was done, every link has its job
    // on the wire and waits on its sign.
    const auto from = handedOver + 200ms, to = ends.front() - 50ms;
    const auto first = std::find_if(cpu.begin(), cpu.end(), [&](const auto& p) { return p.first >= from; });
    const auto last = std::find_if(cpu.begin(), cpu.end(), [&](const auto& p) { return p.first >= to; });
    if (first != cpu.end() && last != cpu.end() && last->first - first->first >= 500ms)
        run.waitShare = (last->second - first->second) / seconds(last->first - first->first);
    run.ok = true;
    return run;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : (v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2);
}

/// "M UNIT (LOW-HIGH)" of `v` times `scale`.
std::string spread(const std::vector<double>& v, const char* unit, double scale = 1) {
    char b[128];
    const auto [lo, hi] = std::minmax_element(v.begin(), v.end());
    std::snprintf(b, sizeof b, "%.2f%s (%.2f-%.2f)", median(v) * scale, unit, *lo * scale, *hi * scale);
    return b;
}

const char* verdict(bool met) { return met ? "met" : "NOT MET"; }

int usage(const char* why) {
    if (why) std::fprintf(stderr, "txhub_network_bench: %s\n", why);
    std::fprintf(stderr, "usage: txhub_network_bench [--signs N] [--sample M | --full] [--rounds R] [--rate BAUD]\n"
                         "                           [--bytes B] [--port P] [--txhub PATH]\n"
                         "  --signs N    simulated signs on 127.0.1.1-127.0.1.N (1-250, default 250)\n"
                         "  --sample M   signs sent to one after another (default 10), the rest extrapolated\n"
                         "  --full       send to every sign one after another (about 3 s each at 9600)\n"
                         "  --rounds R   sequential and parallel runs in turn, R times (default 1)\n"
                         "  --rate BAUD  the signs' line rate (default 9600)\n"
                         "  --bytes B    the job file's size (default 2048)\n"
                         "  --port P     the signs' port on each address (default: one free now)\n"
                         "  --txhub PATH the txhub to measure (default: the one beside this program)\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    Settings s;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto value = [&](long lo, long hi, long& out) {
            if (i + 1 >= argc) return false;
            char* end = nullptr;
            out = std::strtol(argv[++i], &end, 10);
            return *end == '\0' && out >= lo && out <= hi;
        };
        long v = 0;
        if (a == "--full") s.full = true;
        else if (a == "--txhub" && i + 1 < argc) s.txhub = argv[++i];
        else if (a == "--signs" && value(1, 250, v)) s.signs = static_cast<int>(v);
        else if (a == "--sample" && value(1, 250, v)) s.sample = static_cast<int>(v);
        else if (a == "--rounds" && value(1, 100, v)) s.rounds = static_cast<int>(v);
        else if (a == "--rate" && value(50, 4'000'000, v)) s.rate = static_cast<std::uint32_t>(v);
        else if (a == "--bytes" && value(16, 1 << 20, v)) s.bytes = static_cast<std::size_t>(v);
        else if (a == "--port" && value(1, 65535, v)) s.port = static_cast<std::uint16_t>(v);
        else if (a == "--help" || a == "-h") return usage(nullptr);
        else if (a.rfind("--", 0) == 0 && a != "--full")
            return usage(("'" + a + "' needs a value in its range, or is unknown").c_str());
        else return usage(("cannot take '" + a + "'").c_str());
    }
    const int sequential = s.full ? s.signs : std::min(s.sample, s.signs);
    const std::string txhub = s.txhub.empty() ? Sandbox::program().string() : s.txhub;
    const auto bin = std::filesystem::path(txhub).parent_path();

    // No desktop and no error box: a failure is counted, not shown.
    ::unsetenv("DISPLAY");
    ::unsetenv("WAYLAND_DISPLAY");
    ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
    ::setenv("TXHUB_ERRORBOX", "", 1);
    // Each sign is a process with a listening socket and a message port.
    rlimit files{};
    ::getrlimit(RLIMIT_NOFILE, &files);
    files.rlim_cur = files.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &files);

    std::string said;
    const bool parallelKnown = knowsParallelLinks(txhub, said);

    Sandbox box;
    std::printf("network: %d simulated signs at %u baud on %s-%s, one %zu-byte job each with its error check\n",
                s.signs, s.rate, address(1).c_str(), address(s.signs).c_str(), s.bytes);
    std::printf("machine: %ld processors, load average %s at the start\n", ::sysconf(_SC_NPROCESSORS_ONLN),
                loadAverage().c_str());
    if (!parallelKnown)
        std::printf("NOTE: this txhub refuses --parallel-links (\"%s\"): it sends one job at a time; the parallel "
                    "run is not made and its goals are not measured\n",
                    said.c_str());
    std::fflush(stdout);

    const auto startingSigns = Clock::now();
    Network net(bin, s);
    std::string sites;
    for (int sign = 1; sign <= s.signs; ++sign)
        sites += "[Sign" + std::to_string(sign) + "]\r\nTCPIP=1\r\nIPPort=" + std::to_string(net.port()) + "\r\n\r\n";
    box.site(sites);
    if (const auto missing = net.waitReady(60s); !missing.empty()) {
        std::printf("%zu signs did not come up (the first: %s:%u)\n", missing.size(), address(missing[0]).c_str(),
                    net.port());
        return 1;
    }
    const auto [idlePss, idleRss] = net.memoryKiB();
    std::printf("signs up on port %u in %.1f s: %.0f KiB proportional (%.0f KiB resident) each, %.1f MiB "
                "proportional together\n",
                net.port(), seconds(Clock::now() - startingSigns), idlePss / s.signs, idleRss / s.signs,
                idlePss / 1024);
    std::fflush(stdout);

    std::vector<double> seqJob, seqSlowest, seqPeak, seqShare, seqSimCpu, seqTotal, parTotal, parRatio, parPeak,
        parShare, parSimCpu;
    int nextJob = 1000;
    for (int round = 1; round <= s.rounds; ++round) {
        const Run seq = runHub(box, s, net, txhub, sequential, parallelKnown ? 1 : 0, nextJob);
        if (!seq.ok) {
            std::printf("round %d, sequential: %s\n", round, seq.fault.c_str());
            return 1;
        }
        const double slowest = *std::max_element(seq.jobs.begin(), seq.jobs.end());
        seqJob.push_back(median(seq.jobs));
        seqSlowest.push_back(slowest);
        seqPeak.push_back(seq.peakKiB);
        if (seq.waitShare >= 0) seqShare.push_back(seq.waitShare);
        seqSimCpu.push_back(seq.simCpu / seq.total);
        seqTotal.push_back(seq.total);
        std::printf("round %d, sequential: %d jobs in %.2f s, each %s, peak %.0f KiB\n", round, sequential, seq.total,
                    spread(seq.jobs, " s median").c_str(), seq.peakKiB);
        std::fflush(stdout);
        if (!parallelKnown) continue;
        const Run par = runHub(box, s, net, txhub, s.signs, s.signs, nextJob);
        if (!par.ok) {
            std::printf("round %d, parallel: %s\n", round, par.fault.c_str());
            return 1;
        }
        parTotal.push_back(par.total);
        parRatio.push_back(par.total / slowest);
        parPeak.push_back(par.peakKiB);
        if (par.waitShare >= 0) parShare.push_back(par.waitShare);
        parSimCpu.push_back(par.simCpu / par.total);
        std::printf("round %d, parallel: %d jobs in %.2f s (%.2f x the slowest single job), peak %.0f KiB; all "
                    "submissions taken after %.2f s, the first job done after %.2f s\n",
                    round, s.signs, par.total, par.total / slowest, par.peakKiB, par.handOver, par.firstDone);
        // How the jobs ended over time: links that overlap end together.
        std::printf("  jobs done by:");
        for (int tenth = 1; tenth <= 10; ++tenth)
            std::printf(" %d%% %.1f s%s", tenth * 10,
                        par.done[std::max<std::size_t>(1, par.done.size() * tenth / 10) - 1], tenth < 10 ? "," : "\n");
        std::fflush(stdout);
    }

    std::printf("\nresults (medians of %d round%s, with the lowest and highest):\n", s.rounds, s.rounds > 1 ? "s" : "");
    std::printf("  sequential, Parallel Links 1: slowest single job %s\n", spread(seqSlowest, " s").c_str());
    const double wholeSequential = median(seqJob) * s.signs;
    if (sequential == s.signs)
        std::printf("    the whole network one after another: measured, %s\n", spread(seqTotal, " s").c_str());
    else
        std::printf("    the whole network one after another: EXTRAPOLATED from %d of %d signs, %.0f s (%.1f min)\n",
                    sequential, s.signs, wholeSequential, wholeSequential / 60);
    if (!seqShare.empty())
        std::printf("    txhub's processor share while its one link waits: %.2f%% of a core\n", median(seqShare) * 100);
    std::printf("    the signs' own processor use meanwhile (one busy, the others idle): %.3f cores together\n",
                median(seqSimCpu));
    if (!parallelKnown) {
        std::printf("  parallel: not measured, this txhub refuses --parallel-links\n");
        std::printf("load average at the end: %s\n", loadAverage().c_str());
        return 3;
    }
    const double ratio = median(parRatio);
    const double growth = s.signs > 1 ? (median(parPeak) - median(seqPeak)) / (s.signs - 1) : 0;
    std::printf("  parallel, Parallel Links %d: %s for all %d signs\n", s.signs, spread(parTotal, " s").c_str(),
                s.signs);
    std::printf("    over the slowest single job: %s   goal <= 1.5: %s\n", spread(parRatio, "").c_str(),
                verdict(ratio <= 1.5));
    std::printf("  txhub peak memory (VmHWM): %.0f KiB with one link, %.0f KiB with %d: %+.1f KiB per active link   "
                "goal <= 64 KiB: %s\n",
                median(seqPeak), median(parPeak), s.signs, growth, verdict(growth <= 64));
    if (parShare.empty()) {
        std::printf("  txhub processor share while %d links wait: window too short to measure\n", s.signs);
    } else {
        std::printf("  txhub processor share while %d links wait: %s of a core   goal < 5%%: %s\n", s.signs,
                    spread(parShare, "%", 100).c_str(), verdict(median(parShare) < 0.05));
    }
    std::printf("  the signs' own processor use over the parallel run: %.2f cores together (%.2f%% of a core "
                "each)\n",
                median(parSimCpu), median(parSimCpu) * 100 / s.signs);
    std::printf("load average at the end: %s\n", loadAverage().c_str());
    const bool met = ratio <= 1.5 && growth <= 64 && !parShare.empty() && median(parShare) < 0.05;
    return met ? 0 : 1;
}
