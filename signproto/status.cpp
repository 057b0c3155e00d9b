/*
 * Reduces a sign's answer to its status byte and lists the conditions set in it, which
 * decodeStatus() does only for a non-zero byte.
 */
#include "signproto/status.h"

namespace vexil::signproto {

std::uint8_t statusByte(std::string_view answer) {
    const std::size_t e = answer.find('E');
    // Also covers an answer cut short: "E*" has size 2, and 0 + 2 >= 2 gives 0.
    if (e == std::string_view::npos || e + 2 >= answer.size()) return 0;
    return static_cast<std::uint8_t>(answer[e + 2]);
}

std::vector<StatusCondition> statusConditions(std::uint8_t status) {
    std::vector<StatusCondition> out;
    for (StatusCondition c : kStatusConditionOrder) {
        if (status & static_cast<std::uint8_t>(c)) out.push_back(c);
    }
    return out;
}

SignStatus decodeStatus(std::string_view answer) {
    SignStatus s;
    s.status = statusByte(answer);
    s.responded = s.status != 0;
    if (s.responded) s.conditions = statusConditions(s.status);
    return s;
}

}  // namespace vexil::signproto
