// Holding SIGPIPE back from the calling thread around a write that cannot
// ask for MSG_NOSIGNAL (a device that is a pipe, a sendfile to a socket):
// a reader that has gone then gives EPIPE, which is reported, rather than a
// signal that ends the program.
#pragma once

#include <signal.h>

namespace vexil::ports {

/// While it lives, SIGPIPE is blocked in this thread. A SIGPIPE that the
/// writes raised meanwhile is taken off again when it goes; one that was
/// pending before stays.
class PipeSignalHold {
public:
    PipeSignalHold();
    ~PipeSignalHold();
    PipeSignalHold(const PipeSignalHold&) = delete;
    PipeSignalHold& operator=(const PipeSignalHold&) = delete;

private:
    sigset_t pipe_{};
    sigset_t old_{};
    bool wasPending_ = false;
    bool held_ = false;
};

}  // namespace vexil::ports
