// A plain HTTP/1.1 client for the console tests: one request (with a body
// when given) per loopback connection ("Connection: close"), and an event
// stream read as it comes.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace vexil::txhub::test {

// Sends one HTTP request over a fresh loopback socket and gathers the answer as raw text. The
// constructor connects and sends, readFor() appends what arrives to text_, and reply() reads on
// until the stream ends, then splits text_ into status, headers and body. An event stream is
// followed with readFor() and text() instead, while http() does a whole exchange in one call.
struct HttpReply {
    int status = 0;
    std::string headers;
    std::string body;
};

class HttpConnection {
public:
    HttpConnection(std::uint16_t port, const std::string& method, const std::string& path,
                   const std::vector<std::string>& headers, const std::string& body = {}) {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(port);
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // ok_ is still false here, so readFor() returns false at once and reply() hands back its
        // default with status 0.
        if (::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) return;
        std::string request = method + " " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n";
        for (const std::string& h : headers) request += h + "\r\n";
        if (!body.empty()) request += "Content-Length: " + std::to_string(body.size()) + "\r\n";
        request += "\r\n" + body;
        ok_ = ::send(fd_, request.data(), request.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(request.size());
    }
    ~HttpConnection() { ::close(fd_); }
    HttpConnection(const HttpConnection&) = delete;
    HttpConnection& operator=(const HttpConnection&) = delete;

    /// Reads what arrives within `ms`; false at the end of the stream.
    bool readFor(std::chrono::milliseconds ms) {
        const auto end = std::chrono::steady_clock::now() + ms;
        while (ok_) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
            // Running out of time returns true, because the stream may still bring more; false
            // means that it ended or failed.
            if (left.count() <= 0) return true;
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) return true;
            char buffer[4096];
            const ssize_t n = ::read(fd_, buffer, sizeof buffer);
            if (n <= 0) return false;
            text_.append(buffer, static_cast<std::size_t>(n));
        }
        return false;
    }
    const std::string& text() const { return text_; }

    HttpReply reply() {
        while (readFor(std::chrono::seconds(10))) {}
        HttpReply r;
        const auto end = text_.find("\r\n\r\n");
        // "HTTP/1.1 " takes nine characters, so the status code sits at 9 to 11 and a shorter text
        // than 12 cannot hold it.
        if (text_.size() < 12 || end == std::string::npos) return r;
        r.status = std::stoi(text_.substr(9, 3));
        r.headers = text_.substr(0, end);
        r.body = text_.substr(end + 4);
        // A chunked body is taken apart.
        if (r.headers.find("chunked") != std::string::npos) {
            std::string plain;
            std::size_t at = 0;
            // Each chunk is a size line in hexadecimal, that many bytes and a line end. For
            // "5\r\nhello\r\n0\r\n\r\n", line is 1, the data starts at 3 and at becomes 1 + 2 + 5
            // + 2 = 10, where size 0 ends the loop.
            while (at < r.body.size()) {
                const auto line = r.body.find("\r\n", at);
                const std::size_t size = std::stoul(r.body.substr(at, line - at), nullptr, 16);
                if (size == 0) break;
                plain += r.body.substr(line + 2, size);
                at = line + 2 + size + 2;
            }
            r.body = plain;
        }
        return r;
    }

private:
    int fd_ = -1;
    bool ok_ = false;
    std::string text_;
};

inline HttpReply http(std::uint16_t port, const std::string& method, const std::string& path,
                      const std::vector<std::string>& headers = {}, const std::string& body = {}) {
    HttpConnection c(port, method, path, headers, body);
    return c.reply();
}

}  // namespace vexil::txhub::test
