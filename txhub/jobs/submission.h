// The submission text: one line that names a job and where it goes.
//
//   <job> "<site>" "<profile>" "<address>" <error check> <start> <stop> <sign type>
//
// The parser moves by the fixed separators: a field starts a fixed number of
// characters after the end of the one before it (one blank and a quote before
// the site; quote, blank, quote before the profile and the address; quote and
// blank before the error check; one blank before each later field), whatever
// those characters are, and it ends at its terminator (blank or quote). A
// quote inside a quoted field ends it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vexil::txhub {

struct Submission {
    std::string jobNumber;   ///< field 1, up to the first blank
    std::string siteName;    ///< field 2
    std::string profile;     ///< field 3: the section of locbook.ini ("Driver Name")
    std::string address;     ///< field 4: phone number, print queue, IP address or CAP code
    std::string errorCheck;  ///< field 5, decimal
    std::string startHour;   ///< field 6
    std::string stopHour;    ///< field 7
    std::string signType;    ///< field 8, the rest of the text
    /// How many fields were found, 0-8. A field that would start at or past the end
    /// of the text is missing (empty), and so is every field after it. A field
    /// whose terminator is missing runs to the end of the text.
    int fieldsFound = 0;
    /// True when the three quoted fields were all found and each ended at its
    /// closing quote.
    bool quotedFieldsClosed = false;
};

/// Splits `text` into its fields. Never reads outside `text`; a short or
/// malformed text yields the fields it holds and empty ones after them.
Submission parseSubmission(std::string_view text);

/// The C library's atoi over a field: optional blanks and sign, then the
/// leading digits; 0 when there are none. Saturates instead of overflowing.
int atoiField(std::string_view text);

/// The job number when `text` is a plain decimal number that can name a job
/// folder: digits only, no leading zero (except "0" itself), at most
/// 2147483647. Anything else (a sign, blanks, a path) gives nullopt.
std::optional<int> parseJobNumber(std::string_view text);

}  // namespace vexil::txhub
