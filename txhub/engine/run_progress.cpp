#include "txhub/engine/run_progress.h"

#include <cstdio>

namespace vexil::txhub {

std::string elapsedText(long seconds) {
    if (seconds < 0) seconds = 0;
    char text[32];
    std::snprintf(text, sizeof text, "%ld:%02ld:%02ld", seconds / 3600, seconds / 60 % 60, seconds % 60);
    return text;
}

std::string percentText(long sent, long size) {
    if (size <= 0 || sent <= 0) return "0%";
    const long long percent = static_cast<long long>(sent) * 100 / size;
    return std::to_string(percent) + "%";
}

long bytesShown(long counted, long stillQueued) {
    const long shown = counted - (stillQueued > 0 ? stillQueued : 0);
    return shown > 0 ? shown : 0;
}

}  // namespace vexil::txhub
