#include "txhub/jobs/send_window.h"

#include "txhub/jobs/submission.h"

namespace vexil::txhub {

bool isDue(std::string_view startHour, std::string_view stopHour, int hour) {
    // Wide enough for the lowest value atoi gives: an hour of INT_MIN minus 1.
    long long s = static_cast<long long>(atoiField(startHour)) - 1;
    long long t = static_cast<long long>(atoiField(stopHour)) - 1;
    if (s < 0) s = 23;
    if (t < 0) t = 23;
    if (s == t) return true;
    // Walk the hours from now on: meeting the hour before the start first
    // means the window has not opened yet.
    int h = ((hour % 24) + 24) % 24;
    for (int step = 0; step < 24; ++step) {
        if (h == s) return false;
        if (h == t) return true;
        h = (h + 1) % 24;
    }
    return true;
}

}  // namespace vexil::txhub
