// A message port served on a thread of its own, as another program's window
// would be: it records every message and answers with a fixed result.
#pragma once

#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/message_port.h"
#include "platform/poll_loop.h"

namespace vexil::txhub::test {

class PortReceiver {
public:
    explicit PortReceiver(std::string className, std::int64_t reply = 1) : reply_(reply) {
        std::promise<bool> registered;
        auto ready = registered.get_future();
        thread_ = std::thread([this, className, &registered] {
            auto port = MessagePort::registerClass(className, loop_, [this](const PortMessage& m) {
                std::lock_guard lock(mutex_);
                messages_.push_back(m);
                return reply_;
            });
            registered.set_value(port != nullptr);
            if (port) loop_.run();
        });
        ok_ = ready.get();
    }
    ~PortReceiver() {
        loop_.post([this] { loop_.quit(0); });
        thread_.join();
    }
    PortReceiver(const PortReceiver&) = delete;
    PortReceiver& operator=(const PortReceiver&) = delete;

    bool registered() const { return ok_; }
    std::vector<PortMessage> messages() {
        std::lock_guard lock(mutex_);
        return messages_;
    }

private:
    std::int64_t reply_;
    PollLoop loop_;
    std::thread thread_;
    std::mutex mutex_;
    std::vector<PortMessage> messages_;
    bool ok_ = false;
};

}  // namespace vexil::txhub::test
