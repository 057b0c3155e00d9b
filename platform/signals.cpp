/*
 * Turns signals into ordinary callbacks of the event loop, which are therefore free of the limits
 * on code inside a signal handler.
 */
#include "platform/signals.h"

#include <csignal>

#include <poll.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

namespace vexil {

std::unique_ptr<SignalWatch> SignalWatch::install(EventLoop& loop, std::initializer_list<int> signals,
                                                  std::function<void(int)> onSignal) {
    sigset_t set;
    sigemptyset(&set);
    for (int s : signals) sigaddset(&set, s);
    // Blocking stops the signals' default action and leaves them pending for the descriptor. Only
    // this thread and threads it starts later get the mask.
    if (::pthread_sigmask(SIG_BLOCK, &set, nullptr) != 0) return nullptr;
    const int fd = ::signalfd(-1, &set, SFD_CLOEXEC | SFD_NONBLOCK);
    if (fd < 0) return nullptr;
    std::unique_ptr<SignalWatch> watch(new SignalWatch(loop, fd));
    watch->watch_ = loop.watchFd(fd, POLLIN, [fd, cb = std::move(onSignal)](short) {
        signalfd_siginfo info{};
        // Reads until nothing is pending; the descriptor is non-blocking, so the last read fails
        // instead of waiting.
        while (::read(fd, &info, sizeof info) == static_cast<ssize_t>(sizeof info))
            cb(static_cast<int>(info.ssi_signo));
    });
    return watch;
}

SignalWatch::~SignalWatch() {
    if (watch_) loop_.unwatchFd(watch_);
    ::close(fd_);
}

}  // namespace vexil
