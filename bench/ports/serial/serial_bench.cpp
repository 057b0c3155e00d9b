// Benchmarks of the serial-port library on a pseudo-terminal:
//  - Write1MiB: 1 MiB in 4096-byte blocks through the library (write capped
//    by the transmit space, the rest resent) and through plain write() on a
//    descriptor of the same device; counter "ratio" = library time / plain
//    time, so 1.0 means no overhead.
//  - ReadCharTimedIdle: one 5-second read-char-timed wait with nothing
//    arriving; counter "cpu_share" = processor time / elapsed time (a share
//    of one core; a spinning wait would show about 1.0).
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include "platform/poll_loop.h"
#include "ports/serial/serial_io.h"
#include "ports/serial/serial_library.h"

namespace {

using namespace vexil::ports::serial;

constexpr std::size_t kTotal = 1 << 20;
constexpr std::size_t kBlock = 4096;

// A pseudo-terminal whose far end reads everything away on a thread, named
// COM1 in a private device map.
class DrainedPty {
public:
    DrainedPty() {
        char name[128] = {};
        if (::openpty(&master_, &slave_, name, nullptr, nullptr) != 0) throw std::runtime_error("openpty");
        path_ = name;
        for (int fd : {master_, slave_}) {
            termios t{};
            ::tcgetattr(fd, &t);
            ::cfmakeraw(&t);
            ::tcsetattr(fd, TCSANOW, &t);
        }
        char folder[] = "/tmp/vexil-serial-bench-XXXXXX";
        if (!::mkdtemp(folder)) throw std::runtime_error("mkdtemp");
        folder_ = folder;
        std::ofstream(folder_ / "ports.ini") << "[Ports]\nCOM1=" << path_ << "\n";
        ::setenv("VEXIL_PORTS", (folder_ / "ports.ini").c_str(), 1);
        reader_ = std::jthread([this](std::stop_token stop) {
            std::vector<char> buf(65536);
            while (!stop.stop_requested()) {
                pollfd p{master_, POLLIN, 0};
                if (::poll(&p, 1, 50) <= 0) continue;
                const ssize_t n = ::read(master_, buf.data(), buf.size());
                if (n > 0) drained_ += static_cast<std::size_t>(n);
            }
        });
    }
    ~DrainedPty() {
        reader_.request_stop();
        reader_.join();
        ::close(master_);
        ::close(slave_);
        ::unsetenv("VEXIL_PORTS");
        std::filesystem::remove_all(folder_);
    }
    const std::string& path() const { return path_; }
    // Waits until the far end has read `total` bytes in all.
    void awaitDrained(std::size_t total) const {
        while (drained_ < total) std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    std::size_t drained() const { return drained_; }

private:
    int master_ = -1;
    int slave_ = -1;
    std::string path_;
    std::filesystem::path folder_;
    std::atomic<std::size_t> drained_{0};
    std::jthread reader_;
};

void waitWritable(int fd) {
    pollfd p{fd, POLLOUT, 0};
    ::poll(&p, 1, 1000);
}

void sendPlain(int fd, const std::vector<std::uint8_t>& data) {
    for (std::size_t off = 0; off < data.size();) {
        const ssize_t n = ::write(fd, data.data() + off, std::min(kBlock, data.size() - off));
        if (n > 0) off += static_cast<std::size_t>(n);
        else waitWritable(fd);
    }
}

void sendLibrary(SerialPort& port, const std::vector<std::uint8_t>& data) {
    for (std::size_t off = 0; off < data.size();) {
        const std::size_t len = std::min(kBlock, data.size() - off);
        const int code = port.write(data.data() + off, len);
        off += static_cast<std::size_t>(port.count());
        if (code == kTransmitFull && port.count() == 0) waitWritable(port.waitDescriptor());
        else if (code < 0 && code != kTransmitFull) throw std::runtime_error("serial write failed");
    }
}

double seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

void Write1MiB(benchmark::State& state) {
    DrainedPty pty;
    setBufferSizes(5000, 5000);
    SerialPortPtr port(openPort(0, 57600, 'N', 8, 1));
    if (port->status() != 0) {
        state.SkipWithError("cannot open the pseudo-terminal");
        return;
    }
    const int plainFd = ::open(pty.path().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    std::vector<std::uint8_t> data(kTotal);
    for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>(i * 7);
    double plainTime = 0, libraryTime = 0;
    std::size_t sent = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        sendPlain(plainFd, data);
        pty.awaitDrained(sent += kTotal);
        auto t1 = std::chrono::steady_clock::now();
        sendLibrary(*port, data);
        pty.awaitDrained(sent += kTotal);
        auto t2 = std::chrono::steady_clock::now();
        plainTime += seconds(t1 - t0);
        libraryTime += seconds(t2 - t1);
    }
    ::close(plainFd);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * 2 * kTotal));
    state.counters["plain_MiB_per_s"] = static_cast<double>(state.iterations()) / plainTime;
    state.counters["library_MiB_per_s"] = static_cast<double>(state.iterations()) / libraryTime;
    state.counters["ratio"] = libraryTime / plainTime;
}
BENCHMARK(Write1MiB)->Unit(benchmark::kMillisecond)->UseRealTime();

double processSeconds() {
    timespec ts{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

void ReadCharTimedIdle(benchmark::State& state) {
    DrainedPty pty;  // nothing is ever sent to the port
    vexil::PollLoop loop;
    SerialPortPtr port(openPort(0, 9600, 'N', 8, 1, &loop));
    if (port->status() != 0) {
        state.SkipWithError("cannot open the pseudo-terminal");
        return;
    }
    double cpu = 0, wall = 0;
    for (auto _ : state) {
        const double c0 = processSeconds();
        const auto t0 = std::chrono::steady_clock::now();
        const int result = readCharTimed(*port, 5000);
        wall += seconds(std::chrono::steady_clock::now() - t0);
        cpu += processSeconds() - c0;
        if (result != kNothingReceived) state.SkipWithError("a byte arrived");
    }
    port.reset();
    // The far end's reader thread wakes every 50 ms; it is counted too.
    state.counters["cpu_share"] = cpu / wall;
}
BENCHMARK(ReadCharTimedIdle)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
