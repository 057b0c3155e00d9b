// SeededRandom: the renderer's random numbers (automatic colour, the
// starburst and sparkle choices). A fixed seed gives the same sequence on
// every machine and standard library, so the preview program and the tests
// can replay a run exactly. Not thread-safe; each renderer has its own.
#pragma once

#include <cstdint>

namespace vexil::sim {

class SeededRandom {
public:
    explicit SeededRandom(std::uint64_t seed = 0) { reseed(seed); }

    void reseed(std::uint64_t seed) { state_ = seed; }

    /// splitmix64: the next 64 random bits.
    std::uint64_t next() {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }

    /// A value in 0 .. n - 1 (0 when n <= 0).
    int below(int n) {
        if (n <= 0) return 0;
        return static_cast<int>(next() % static_cast<std::uint64_t>(n));
    }

private:
    std::uint64_t state_ = 0;
};

}  // namespace vexil::sim
