#include "txhub/jobs/submission.h"

#include <climits>
#include <cstddef>

namespace vexil::txhub {

Submission parseSubmission(std::string_view text) {
    Submission s;
    struct Step {
        std::size_t gap;  ///< separator characters between the end of the previous field and this one
        char stop;        ///< terminator; 0: the field is the rest of the text
        std::string Submission::*field;
    };
    static constexpr Step kSteps[] = {
        {0, ' ', &Submission::jobNumber}, {2, '"', &Submission::siteName},   {3, '"', &Submission::profile},
        {3, '"', &Submission::address},   {2, ' ', &Submission::errorCheck}, {1, ' ', &Submission::startHour},
        {1, ' ', &Submission::stopHour},  {1, 0, &Submission::signType},
    };
    std::size_t end = 0;  // end of the previous field; never past text.size()
    bool unclosed = false;
    for (const Step& step : kSteps) {
        const std::size_t start = end + step.gap;
        if (start >= text.size()) break;  // this field and all after it are missing
        end = step.stop ? text.find(step.stop, start) : std::string_view::npos;
        if (end == std::string_view::npos) end = text.size();
        (s.*step.field).assign(text.substr(start, end - start));
        ++s.fieldsFound;
        if (s.fieldsFound >= 2 && s.fieldsFound <= 4 && end == text.size()) unclosed = true;
    }
    s.quotedFieldsClosed = s.fieldsFound >= 4 && !unclosed;
    return s;
}

int atoiField(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r' ||
                               text[i] == '\f' || text[i] == '\v'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    long long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        if (value > INT_MAX) {
            value = static_cast<long long>(INT_MAX) + 1;
            break;
        }
    }
    if (negative) value = -value;
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}

std::optional<int> parseJobNumber(std::string_view text) {
    if (text.empty() || text.size() > 10) return std::nullopt;
    if (text.size() > 1 && text[0] == '0') return std::nullopt;
    long long value = 0;
    for (char ch : text) {
        if (ch < '0' || ch > '9') return std::nullopt;
        value = value * 10 + (ch - '0');
    }
    if (value > INT_MAX) return std::nullopt;
    return static_cast<int>(value);
}

}  // namespace vexil::txhub
