// Figures the benchmarks print from their own samples.
#pragma once

#include <algorithm>
#include <chrono>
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

namespace vexil::bench {

/// The ratio of two timings taken in turn within one run: the median of the
/// per-round ratios and their spread (lowest and highest).
struct PairedRatio {
    double median = 0.0;
    double low = 0.0;
    double high = 0.0;
    double subjectSeconds = 0.0;    ///< the subject's median time
    double referenceSeconds = 0.0;  ///< the reference's median time
};

/// Times `subject` and `reference` alternately for `rounds` rounds (each
/// call is one sample, in seconds of the steady clock) and gives the ratios
/// subject / reference, so that the machine's drift in a run touches both.
template <class Subject, class Reference>
PairedRatio pairedRatio(int rounds, Subject&& subject, Reference&& reference) {
    std::vector<double> ratios, subjects, references;
    for (int i = 0; i < rounds; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        subject();
        const auto t1 = std::chrono::steady_clock::now();
        reference();
        const auto t2 = std::chrono::steady_clock::now();
        const double b = std::chrono::duration<double>(t2 - t1).count();
        const double a = std::chrono::duration<double>(t1 - t0).count();
        subjects.push_back(a);
        references.push_back(b);
        if (b > 0) ratios.push_back(a / b);
    }
    PairedRatio r;
    if (ratios.empty()) return r;
    r.median = median(ratios);
    r.subjectSeconds = median(subjects);
    r.referenceSeconds = median(references);
    r.low = *std::min_element(ratios.begin(), ratios.end());
    r.high = *std::max_element(ratios.begin(), ratios.end());
    return r;
}

}  // namespace vexil::bench
