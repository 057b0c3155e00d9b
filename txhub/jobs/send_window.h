// The hourly send window of a job.
#pragma once

#include <string_view>

namespace vexil::txhub {

/// True when a job with `startHour` and `stopHour` (decimal texts, hours
/// 0-23 of local time) may be sent in hour `hour` (0-23). Due from the start
/// hour up to, not including, the stop hour, wrapping past midnight; equal
/// hours (or both empty) mean no restriction; a stop of 24 means midnight.
bool isDue(std::string_view startHour, std::string_view stopHour, int hour);

}  // namespace vexil::txhub
