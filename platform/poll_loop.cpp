#include "platform/poll_loop.h"

#include <cerrno>
#include <limits>

namespace vexil {

int PollLoop::sleep(std::vector<pollfd>& pfds, TickMs until) {
    int timeout = -1;
    if (until != std::numeric_limits<TickMs>::max()) {
        const TickMs now = clock_.ticks();
        const TickMs left = until > now ? until - now : 0;
        timeout = left > static_cast<TickMs>(std::numeric_limits<int>::max()) ? std::numeric_limits<int>::max()
                                                                              : static_cast<int>(left);
    }
    const int n = ::poll(pfds.data(), pfds.size(), timeout);
    if (n < 0) return 0;  // EINTR: the caller looks at the clock and goes round again
    return n;
}

}  // namespace vexil
