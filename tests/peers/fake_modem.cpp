#include <algorithm>
#include <cctype>
#include <cerrno>

#include <poll.h>
#include <unistd.h>

#include "sign_peers.h"

namespace vexil::test_peers {

struct FakeModem::Impl {
    EventLoop* loop = nullptr;
    EventLoop::Id watch = 0;
    std::vector<EventLoop::Id> timers;

    // Line state; the loop's thread only.
    bool echo = true;
    std::string line;
    std::size_t pluses = 0;
    std::size_t carried = 0;
    int call = 0;

    mutable std::mutex mutex;
    DialResult dial = DialResult::Connect;
    std::string dialText;
    bool mute = false;
    bool keepEcho = false;
    TickMs dialDelay = 0;
    std::size_t dropAfter = 0;  // 0: never
    std::vector<std::string> commands;
    int dials = 0;
    int hangUps = 0;
    int escapes = 0;
    std::atomic<bool> online{false};
};

FakeModem::FakeModem(FakeSign& sign) : sign_(sign), impl_(std::make_unique<Impl>()) {}

FakeModem::~FakeModem() { detach(); }

void FakeModem::attach(EventLoop& loop) {
    impl_->loop = &loop;
    impl_->watch = loop.watchFd(pty_.master(), POLLIN, [this](short) {
        char buf[4096];
        while (true) {
            const ssize_t n = ::read(pty_.master(), buf, sizeof buf);
            if (n <= 0) break;
            onBytes(std::string_view(buf, static_cast<std::size_t>(n)));
        }
    });
}

void FakeModem::detach() {
    Impl& m = *impl_;
    if (!m.loop) return;
    for (EventLoop::Id t : m.timers) m.loop->stopTimer(t);
    m.timers.clear();
    if (m.watch) m.loop->unwatchFd(m.watch);
    m.watch = 0;
    m.loop = nullptr;
}

void FakeModem::setDialResult(DialResult result) {
    std::lock_guard lock(impl_->mutex);
    impl_->dial = result;
}

void FakeModem::setDialReplyText(std::string text) {
    std::lock_guard lock(impl_->mutex);
    impl_->dialText = std::move(text);
}

void FakeModem::setMuteCommands(bool mute) {
    std::lock_guard lock(impl_->mutex);
    impl_->mute = mute;
}

void FakeModem::setKeepEcho(bool keep) {
    std::lock_guard lock(impl_->mutex);
    impl_->keepEcho = keep;
}

void FakeModem::setDialDelay(TickMs ms) {
    std::lock_guard lock(impl_->mutex);
    impl_->dialDelay = ms;
}

void FakeModem::dropCarrierAfter(std::size_t bytes) {
    std::lock_guard lock(impl_->mutex);
    impl_->dropAfter = bytes;
}

std::vector<std::string> FakeModem::commands() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->commands;
}

int FakeModem::dials() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->dials;
}

int FakeModem::hangUps() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->hangUps;
}

int FakeModem::escapes() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->escapes;
}

bool FakeModem::online() const { return impl_->online; }

void FakeModem::onBytes(std::string_view bytes) {
    Impl& m = *impl_;
    std::string data;  // for the sign, in data mode
    std::string echo;  // back to the engine, in command mode
    const ReplyWriter toLine = [this](std::string_view b) {
        if (impl_->online) pty_.send(b);
    };
    auto flushData = [&] {
        if (!data.empty()) sign_.feed(data, toLine, m.loop ? m.loop->clock().ticks() : 0);
        data.clear();
    };
    for (char c : bytes) {
        if (m.online) {
            std::size_t dropAfter;
            {
                std::lock_guard lock(m.mutex);
                dropAfter = m.dropAfter;
            }
            if (c == '+') {
                // Held back until it is known whether "+++" escapes.
                if (++m.pluses == 3) {
                    flushData();
                    m.pluses = 0;
                    m.online = false;
                    {
                        std::lock_guard lock(m.mutex);
                        ++m.escapes;
                    }
                    pty_.send("\r\nOK\r\n");
                }
                continue;
            }
            data.append(m.pluses, '+');
            m.pluses = 0;
            data += c;
            if (dropAfter != 0 && ++m.carried >= dropAfter) {
                flushData();
                m.online = false;
                pty_.send("\r\nNO CARRIER\r\n");
            }
            continue;
        }
        bool echoing;
        {
            std::lock_guard lock(m.mutex);
            echoing = m.echo || m.keepEcho;
        }
        if (echoing) echo += c;
        if (c == '\r') {
            if (!echo.empty()) pty_.send(echo);
            echo.clear();
            std::string text = m.line;
            m.line.clear();
            command(text);
        } else if (c != '\n') {
            m.line += c;
        }
    }
    flushData();  // a "+" or "++" at the end stays held for the next burst
    if (!echo.empty()) pty_.send(echo);
}

void FakeModem::command(const std::string& text) {
    Impl& m = *impl_;
    // What stands before the "AT" (a stray "+++" of a modem already offline)
    // is not part of the command.
    std::string upper(text);
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](unsigned char ch) { return static_cast<char>(std::toupper(ch)); });
    const std::size_t at = upper.rfind("AT");
    if (at == std::string::npos) return;
    const std::string cmd = upper.substr(at);

    std::unique_lock lock(m.mutex);
    m.commands.push_back(text.substr(at));
    const bool mute = m.mute;
    if (cmd.rfind("ATD", 0) == 0) {
        ++m.dials;
        const DialResult result = m.dial;
        std::string reply = m.dialText;
        const TickMs delay = m.dialDelay;
        lock.unlock();
        if (result == DialResult::Nothing && reply.empty()) return;
        if (reply.empty()) {
            switch (result) {
            case DialResult::Connect: reply = "CONNECT 9600"; break;
            case DialResult::Busy: reply = "BUSY"; break;
            case DialResult::NoCarrier: reply = "NO CARRIER"; break;
            case DialResult::NoAnswer: reply = "NO ANSWER"; break;
            case DialResult::Nothing: break;
            }
        }
        const bool connects = reply.find("CONNECT") != std::string::npos;
        auto answer = [this, reply, connects] {
            pty_.send("\r\n" + reply + "\r\n");
            if (connects) {
                impl_->carried = 0;
                impl_->pluses = 0;
                sign_.newConnection(++impl_->call);
                impl_->online = true;
            }
        };
        if (delay == 0 || !m.loop) {
            answer();
        } else {
            auto id = std::make_shared<EventLoop::Id>(0);
            *id = m.loop->startTimer(delay, [this, answer, id] {
                impl_->loop->stopTimer(*id);
                auto& t = impl_->timers;
                t.erase(std::remove(t.begin(), t.end(), *id), t.end());
                answer();
            });
            m.timers.push_back(*id);
        }
        return;
    }
    if (cmd == "ATZ" || cmd == "ATE1") m.echo = true;
    if (cmd == "ATE0") m.echo = false;
    if (cmd == "ATH" || cmd == "ATH0") ++m.hangUps;
    lock.unlock();
    if (cmd == "ATH" || cmd == "ATH0") m.online = false;
    if (!mute) pty_.send("\r\nOK\r\n");
}

}  // namespace vexil::test_peers
