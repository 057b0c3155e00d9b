// The pass number that each test message carries, for the operator to read
// on the signs: no digits at first, then 1, 2, ... 999, 0, 1, ...
#pragma once

#include <optional>
#include <string>

namespace vexil::probe {

class PassNumber {
public:
    static constexpr int kHighest = 999;

    PassNumber() = default;
    /// A number already under way (0-999), or none for the first pass.
    explicit PassNumber(std::optional<int> value) : value_(value) {}

    /// The digits as they go out: "" before the first advance, else decimal.
    std::string text() const { return value_ ? std::to_string(*value_) : std::string(); }
    std::optional<int> value() const { return value_; }

    /// After a pass that was sent: up by one, and past 999 back to 0.
    void advance() { value_ = (!value_ || *value_ >= kHighest) ? (value_ ? 0 : 1) : *value_ + 1; }

private:
    std::optional<int> value_;
};

}  // namespace vexil::probe
