// A profile file of arbitrary bytes, read through the file and through the
// in-memory edit. Whatever the text:
//   - every key that keys() lists reads, through getString, as entries()
//     gives it, and hasKey() finds it;
//   - writing a listed key (and a new one) reads back as written, and leaves
//     every other section reading as before;
//   - a deleted section reads as missing;
//   - the file, changed through update(), holds the edit's text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/support/fuzz_input.h"
#include "platform/profile.h"

using vexil::fuzz::check;

namespace {

using Entries = std::vector<std::pair<std::string, std::string>>;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text = vexil::fuzz::asText(data, size);
    const auto file = vexil::fuzz::scratchFolder() / "profile.ini";
    vexil::fuzz::writeFile(file, text);
    vexil::ProfileFile profile(file);

    const std::vector<std::string> sections = profile.sections();
    std::vector<Entries> before;
    for (const std::string& s : sections) {
        const Entries entries = profile.entries(s);
        const std::vector<std::string> keys = profile.keys(s);
        check(keys.size() == entries.size());
        for (std::size_t i = 0; i < keys.size(); ++i) {
            check(entries[i].first == keys[i]);
            check(profile.hasKey(s, keys[i]));
            check(profile.getString(s, keys[i], "\x01") == entries[i].second);
            const std::string cut = profile.getString(s, keys[i], {}, 5);
            check(cut == entries[i].second.substr(0, 4));
            (void)profile.getInt(s, keys[i], -1);
        }
        before.push_back(entries);
    }

    vexil::ProfileEdit edit{std::string(text)};
    for (std::size_t i = 0; i < sections.size(); ++i) check(edit.entries(sections[i]) == before[i]);
    if (sections.empty()) {
        check(edit.writeString("New", "Key", "value"));
        check(edit.getString("New", "Key") == "value");
        return 0;
    }

    // Changes to the first section of the file; the others read as before.
    // A name read from the file may hold a lone CR, which no write stores.
    const std::string& first = sections[0];
    if (first.find('\r') != std::string::npos) return 0;
    const std::vector<std::string> keys = profile.keys(first);
    if (!keys.empty() && keys.back().find('\r') == std::string::npos) {
        check(edit.writeString(first, keys.back(), "changed"));
        check(edit.getString(first, keys.back()) == "changed");
    }
    check(edit.writeString(first, "FuzzAddedKey", "added value"));
    check(edit.getString(first, "FuzzAddedKey") == "added value");
    for (std::size_t i = 1; i < sections.size(); ++i) {
        check(edit.entries(sections[i]) == before[i]);
    }

    const std::string changed = edit.text();
    check(profile.update([&](vexil::ProfileEdit& e) {
        e = vexil::ProfileEdit(changed);
        return true;
    }));
    check(vexil::fuzz::readFile(file) == changed);

    check(edit.deleteSection(first));
    check(edit.entries(first).empty());
    check(edit.getString(first, "FuzzAddedKey", "gone") == "gone");
    return 0;
}
