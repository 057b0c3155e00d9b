// Figures the benchmarks print from their own samples.
#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

namespace vexil::bench {

/// The middle sample (the upper one of an even count); 0 without samples.
inline double median(std::vector<double> values) {
    if (values.empty()) return 0.0;
    const auto mid = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
    std::nth_element(values.begin(), mid, values.end());
    return *mid;
}

}  // namespace vexil::bench
