// Sending 1 MiB of job data through TcpClient (non-blocking socket, waits on
// the event loop) and through a plain blocking send() loop, each to a
// loopback sink that reads and drops everything. The ratio of the two
// bytes-per-second figures is the client's overhead.
#include "ports/tcp/tcp_client.h"

#include "platform/poll_loop.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr std::size_t kPayload = 1u << 20;

// Accepts connections on 127.0.0.1 (a port the system picks) and drops what they send.
class DiscardSink {
public:
    DiscardSink() {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd_, 4) != 0)
            throw std::runtime_error("sink");
        socklen_t len = sizeof addr;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
        thread_ = std::jthread([this](std::stop_token stop) { run(stop); });
    }
    ~DiscardSink() {
        thread_.request_stop();
        thread_.join();
        ::close(fd_);
    }
    std::uint16_t port() const { return port_; }

private:
    void run(std::stop_token stop) {
        std::vector<int> conns;
        std::vector<char> buf(1 << 16);
        while (!stop.stop_requested()) {
            std::vector<pollfd> pfds{{fd_, POLLIN, 0}};
            for (int c : conns) pfds.push_back({c, POLLIN, 0});
            if (::poll(pfds.data(), pfds.size(), 20) <= 0) continue;
            if (pfds[0].revents) conns.push_back(::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC));
            for (std::size_t i = 1; i < pfds.size(); ++i)
                if (pfds[i].revents) (void)::recv(pfds[i].fd, buf.data(), buf.size(), 0);
        }
        for (int c : conns) ::close(c);
    }

    int fd_ = -1;
    std::uint16_t port_ = 0;
    std::jthread thread_;
};

std::string payload() {
    std::string text(kPayload, ' ');
    for (std::size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char>('A' + i % 26);
    return text;
}

void BM_TcpClientSendText(benchmark::State& state) {
    DiscardSink sink;
    const std::string text = payload();
    vexil::PollLoop loop;
    vexil::ports::TcpClient client("127.0.0.1", loop);
    client.create();
    client.setPort(sink.port());
    if (!client.sendText("")) {
        state.SkipWithError("cannot connect");
        return;
    }
    for (auto _ : state)
        if (!client.sendText(text)) state.SkipWithError("send failed");
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kPayload));
    client.close();
}
BENCHMARK(BM_TcpClientSendText)->Unit(benchmark::kMillisecond);

void BM_PlainSend(benchmark::State& state) {
    DiscardSink sink;
    const std::string text = payload();
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(sink.port());
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        state.SkipWithError("cannot connect");
        ::close(fd);
        return;
    }
    for (auto _ : state) {
        std::size_t sent = 0;
        while (sent < text.size()) {
            const ssize_t n = ::send(fd, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) {
                state.SkipWithError("send failed");
                break;
            }
            sent += static_cast<std::size_t>(n);
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kPayload));
    ::close(fd);
}
BENCHMARK(BM_PlainSend)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
