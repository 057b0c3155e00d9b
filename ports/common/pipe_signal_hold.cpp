/*
 * Blocks SIGPIPE for a scope, noting first whether one was already pending, since the destructor
 * may drain only those that came later.
 */
#include "ports/common/pipe_signal_hold.h"

#include <ctime>

#include <pthread.h>

namespace vexil::ports {

PipeSignalHold::PipeSignalHold() {
    sigemptyset(&pipe_);
    sigaddset(&pipe_, SIGPIPE);
    sigset_t pending;
    sigemptyset(&pending);
    wasPending_ = ::sigpending(&pending) == 0 && sigismember(&pending, SIGPIPE) == 1;
    held_ = ::pthread_sigmask(SIG_BLOCK, &pipe_, &old_) == 0;
}

PipeSignalHold::~PipeSignalHold() {
    if (!held_) return;
    if (!wasPending_) {
        const timespec none{0, 0};
        // Drained before the mask is restored, as unblocking would deliver a pending one.
        while (::sigtimedwait(&pipe_, nullptr, &none) == SIGPIPE) {}
    }
    ::pthread_sigmask(SIG_SETMASK, &old_, nullptr);
}

}  // namespace vexil::ports
