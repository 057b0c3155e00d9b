#include "platform/virtual_loop.h"

#include <limits>

namespace vexil {

int VirtualLoop::sleep(std::vector<pollfd>& pfds, TickMs until) {
    int n = ::poll(pfds.data(), pfds.size(), 0);
    if (n > 0) return n;
    const TickMs now = clock_.ticks();
    if (until <= now) return 0;
    if (until == std::numeric_limits<TickMs>::max()) {
        // Nothing is due in virtual time: only another thread can end this.
        n = ::poll(pfds.data(), pfds.size(), -1);
        return n > 0 ? n : 0;
    }
    // pfds[0] is the wake descriptor; with nothing else to watch the grace is moot.
    if (graceMs_ > 0 && pfds.size() > 1) {
        n = ::poll(pfds.data(), pfds.size(), graceMs_);
        if (n > 0) return n;
    }
    clock_.advance(until - now);
    return 0;
}

}  // namespace vexil
