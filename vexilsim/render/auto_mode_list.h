// AutoModeList: the modes that the automatic mode plays in turn, built for
// a display from its mode mask. The full list, in groups that each need one
// mode-mask bit (capabilities.h):
//   23; 10, 11; 19; 20; 9, 8, 4, 5; 24; 14, 15, 14, 15; 22; 19; 25;
//   13, 12, 13, 12; 21; 17, 17; 22; 25; 10, 11; 18; 20, 20
// A group whose bit is clear is left out. next() wraps at the end; an empty
// list gives hold. restart() goes back to the beginning (a code-586 payload
// does so).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vexil::sim {

class AutoModeList {
public:
    explicit AutoModeList(std::uint32_t modeMask = 0);

    /// The next mode number (1-25), moving on; 1 (hold) when empty.
    int next();
    void restart() { position_ = 0; }

    const std::vector<int>& modes() const { return modes_; }
    std::size_t position() const { return position_; }

private:
    std::vector<int> modes_;
    std::size_t position_ = 0;
};

}  // namespace vexil::sim
