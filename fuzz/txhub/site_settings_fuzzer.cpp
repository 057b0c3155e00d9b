// A locbook.ini of arbitrary bytes, read as the Communications Manager reads
// a site's profile (the first section of the file, and one that is missing).
// Whatever the file holds, the settings come out in their ranges: positive
// speeds and packet sizes, a port code of a COM or LPT port, 7 or 8 data
// bits, parity E or N, an IP port in 1-65535, texts of at most 99 bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/support/fuzz_input.h"
#include "txhub/jobs/site_settings.h"

using vexil::fuzz::check;

namespace {

void checkRanges(const vexil::txhub::SiteSettings& s) {
    check(s.baudRate > 0 && s.packetSize > 0 && s.packetDelay >= 0);
    check(s.portCode >= 1 && s.portCode <= 7);
    check(s.dataBits == 7 || s.dataBits == 8);
    check(s.parity == 'E' || s.parity == 'N');
    check(s.ipPort >= 1 && s.ipPort <= 65535);
    for (const std::string* t :
         {&s.modemInitString, &s.carrierPhoneNumber, &s.dialPrefix, &s.pagerHeader, &s.pagerTrailer})
        check(t->size() < vexil::txhub::kSiteValueBuffer);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text = vexil::fuzz::asText(data, size);
    const auto file = vexil::fuzz::scratchFolder() / "locbook.ini";
    vexil::fuzz::writeFile(file, text);
    const vexil::ProfileFile locbook(file);
    const auto sections = locbook.sections();
    if (!sections.empty()) checkRanges(vexil::txhub::readSiteSettings(locbook, sections.front()));
    checkRanges(vexil::txhub::readSiteSettings(locbook, "no such site"));

    // The texts' own readers, over the whole input.
    check(vexil::txhub::decodeHeaderEscapes(text).size() <= text.size());
    const std::string capped = vexil::txhub::replaceCapCode(text, "12345");
    check(capped.size() + 10 >= text.size() + 5 || text.find("[CAP CODE]") == std::string_view::npos);
    (void)vexil::txhub::portCodeFromName(text);
    (void)vexil::txhub::dataBitsFromFormat(text);
    (void)vexil::txhub::parityFromFormat(text);
    return 0;
}
