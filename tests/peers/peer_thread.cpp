#include <future>

#include "sign_peers.h"

namespace vexil::test_peers {

PeerThread::PeerThread() : thread_([this] { loop_.run(); }) {}

PeerThread::~PeerThread() {
    // Peers are detached on their own thread while the loop still runs;
    // afterwards their destructors find nothing attached.
    call([this] {
        for (FakeSign* sign : signs_) sign->detach();
        for (FakeModem* modem : modems_) modem->detach();
    });
    loop_.post([this] { loop_.quit(0); });
    loop_.wake();
    thread_.join();
}

void PeerThread::call(const std::function<void()>& fn) {
    std::promise<void> done;
    auto finished = done.get_future();
    loop_.post([&] {
        fn();
        done.set_value();
    });
    loop_.wake();
    finished.wait();
}

void PeerThread::attach(FakeSign& sign) {
    call([&] {
        sign.attach(loop_);
        signs_.push_back(&sign);
    });
}

void PeerThread::attach(FakeModem& modem) {
    call([&] {
        modem.attach(loop_);
        modems_.push_back(&modem);
    });
}

}  // namespace vexil::test_peers
