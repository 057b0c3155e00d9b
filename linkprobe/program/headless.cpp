#include "linkprobe/program/headless.h"

namespace vexil::probe {

HeadlessRun::HeadlessRun(EventLoop& loop, Setup setup, std::optional<unsigned> passes, std::ostream& out,
                         std::ostream& err)
    : loop_(loop), setup_(std::move(setup)), passes_(passes), out_(out), err_(err), tester_(loop, *this) {}

int HeadlessRun::run() {
    tester_.start();
    return loop_.run();
}

void HeadlessRun::stop() {
    tester_.close();
    loop_.quit(0);
}

void HeadlessRun::showMessage(const Message& message) {
    err_ << "linkprobe: " << message.title << ": " << message.text << std::endl;
    // Every message of the tester comes with its stop.
    tester_.close();
    loop_.quit(1);
}

void HeadlessRun::passSent(const PassReport& report) {
    out_ << completeText(report) << std::endl;
    if (passes_ && ++sent_ >= *passes_) stop();
}

}  // namespace vexil::probe
