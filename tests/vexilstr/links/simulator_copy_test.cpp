// The simulator copy against real message ports in a private runtime
// folder: a look that found no simulator is kept only until the folder
// changes, so a simulator that starts, leaves and starts again between
// packets gets exactly the packets sent while it ran.
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/message_port.h"
#include "platform/poll_loop.h"
#include "tests/support/files.h"
#include "tests/support/scoped_env.h"
#include "vexilstr/links/system_links.h"

namespace vexil::str {
namespace {

// The simulator's class served on a thread of its own; it keeps each packet.
class Simulator {
public:
    Simulator() {
        std::promise<bool> ready;
        auto registered = ready.get_future();
        thread_ = std::thread([this, &ready] {
            auto port = MessagePort::registerClass(kSimulatorClass, loop_, [this](const PortMessage& m) {
                std::lock_guard lock(mutex_);
                packets_.push_back(m.data);
                return std::int64_t{1};
            });
            ready.set_value(port != nullptr);
            if (port) loop_.run();
        });
        EXPECT_TRUE(registered.get());
    }
    ~Simulator() {
        loop_.post([this] { loop_.quit(0); });
        thread_.join();
    }
    std::vector<std::string> packets() {
        std::lock_guard lock(mutex_);
        return packets_;
    }

private:
    PollLoop loop_;
    std::thread thread_;
    std::mutex mutex_;
    std::vector<std::string> packets_;
};

TEST(SimulatorCopy, ASimulatorThatStartsLeavesAndStartsAgainGetsWhatWasSentWhileItRan) {
    test_support::TempDir runtime("vxc", "/tmp");
    test_support::ScopedEnv env;
    env.set("XDG_RUNTIME_DIR", runtime.path().string());
    SimulatorCopy copy;
    copy.deliver("none yet");
    copy.deliver("still none");
    {
        Simulator first;
        copy.deliver("one");
        copy.deliver("two");
        EXPECT_EQ(first.packets(), (std::vector<std::string>{"one", "two"}));
    }
    copy.deliver("gone");
    Simulator second;
    copy.deliver("three");
    EXPECT_EQ(second.packets(), (std::vector<std::string>{"three"}));

    // Another runtime folder is another set of classes.
    test_support::TempDir other("vxc", "/tmp");
    env.set("XDG_RUNTIME_DIR", other.path().string());
    copy.deliver("elsewhere");
    EXPECT_EQ(second.packets(), (std::vector<std::string>{"three"}));
}

}  // namespace
}  // namespace vexil::str
