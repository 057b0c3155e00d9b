// A vexilsim.ini of arbitrary bytes, read as the simulator reads it: the
// display catalogue and a display made from each of its entries, the saved
// display of a start-up, the clock and zoom settings. A display that comes
// out has a size and colours the simulator can show; a display's text form,
// read again, is the same display.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/support/fuzz_input.h"
#include "vexilsim/core/command_line.h"
#include "vexilsim/model/display_catalogue.h"
#include "vexilsim/model/settings_keys.h"

using vexil::fuzz::check;

namespace {

void checkRoundTrip(const vexil::sim::DisplayConfig& d) {
    if (const auto text = vexil::sim::formatDisplayConfig(d)) {
        const auto again = vexil::sim::parseDisplayConfig(*text);
        check(again && *again == d);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vexil::sim;
    const std::string_view text = vexil::fuzz::asText(data, size);
    const auto file = vexil::fuzz::scratchFolder() / "vexilsim.ini";
    vexil::fuzz::writeFile(file, text);
    const vexil::ProfileFile settings(file);

    const DisplayCatalogue catalogue = DisplayCatalogue::read(settings);
    check(static_cast<int>(catalogue.entries().size()) <= catalogue.keyCount());
    for (const CatalogueEntry& e : catalogue.entries()) {
        check(e.key >= 1 && e.key <= catalogue.keyCount());
        (void)catalogue.find(e.head.name);
        for (const DisplayChoice choice : {DisplayChoice{32, 16, ColourChoice::Three},
                                           DisplayChoice{13, 2, ColourChoice::Single}, DisplayChoice{-1, 0}}) {
            const DisplayChoiceResult made = makeDisplay(e, choice);
            check(made.config.has_value() == made.error.empty());
            if (made.config) checkRoundTrip(*made.config);
        }
    }

    const std::string cmdInfo = settings.getString(kSettingsSection, kKeyCmdInfo);
    const DisplayConfig start = startupDisplay(CommandLine::parse({}), cmdInfo);
    check(start.columns >= 1 && start.rows >= 1 && start.colours >= 1 && start.colours <= 8);
    checkRoundTrip(start);
    (void)settings.getInt(kSettingsSection, kKeyTwentyFourHour, 0);
    (void)settings.getInt(kSettingsSection, kKeyZoom, kDefaultZoom);

    if (const auto parsed = parseDisplayConfig(text)) checkRoundTrip(*parsed);
    (void)parseDisplayConfigHead(text);
    return 0;
}
