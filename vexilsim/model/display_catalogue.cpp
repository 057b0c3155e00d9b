#include "vexilsim/model/display_catalogue.h"

#include <cstdio>

namespace vexil::sim {

namespace {

bool sameNameIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

// The entry's masks: its full text form, or the default display's masks
// where the entry stops after the colours.
void takeMasks(const CatalogueEntry& entry, DisplayConfig& out) {
    const DisplayConfig fallback = defaultDisplayConfig();
    if (auto full = parseDisplayConfig(entry.text)) {
        out.modeMask = full->modeMask;
        out.featureMask = full->featureMask;
        out.fontMask = full->fontMask;
    } else {
        out.modeMask = fallback.modeMask;
        out.featureMask = fallback.featureMask;
        out.fontMask = fallback.fontMask;
    }
}

bool stepsWithin(int v, int step, int max) { return v > 0 && v % step == 0 && v <= max; }

int colourCount(ColourChoice c) {
    switch (c) {
    case ColourChoice::Single: return 1;
    case ColourChoice::Three: return 3;
    case ColourChoice::Eight: return 8;
    }
    return 3;
}

std::string customName(const char* kind, int a, int b, ColourChoice c) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "VexilVision %s%dx%d-%d", kind, a, b, c == ColourChoice::Single ? 1 : 3);
    return buf;
}

}  // namespace

CatalogueEntryKind CatalogueEntry::kind() const {
    if (head.columns > 0) return head.rows > 0 ? CatalogueEntryKind::FixedModel : CatalogueEntryKind::Unusable;
    if (head.rows != 0) return CatalogueEntryKind::Unusable;
    return head.columns == 0 ? CatalogueEntryKind::FullMatrixTemplate : CatalogueEntryKind::CharacterMatrixTemplate;
}

DisplayCatalogue DisplayCatalogue::read(const vexil::ProfileFile& settings) {
    DisplayCatalogue cat;
    for (int n = 1;; ++n) {
        std::string value = settings.getString(kDisplaysSection, catalogueKey(n));
        if (value.empty()) break;
        cat.keyCount_ = n;
        if (auto head = parseDisplayConfigHead(value)) {
            cat.entries_.push_back(CatalogueEntry{n, std::move(value), std::move(*head)});
        }
    }
    return cat;
}

std::optional<std::size_t> DisplayCatalogue::find(std::string_view name) const {
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        if (sameNameIgnoringCase(entries_[i].head.name, name)) return i;
    }
    return std::nullopt;
}

DisplayChoiceResult makeDisplay(const CatalogueEntry& entry, const DisplayChoice& choice) {
    DisplayChoiceResult r;
    DisplayConfig c = entry.head;
    takeMasks(entry, c);
    switch (entry.kind()) {
    case CatalogueEntryKind::FixedModel: r.config = std::move(c); return r;
    case CatalogueEntryKind::FullMatrixTemplate:
        if (!stepsWithin(choice.first, kFullMatrixColumnStep, kFullMatrixMaxColumns) ||
            !stepsWithin(choice.second, kFullMatrixRowStep, kFullMatrixMaxRows)) {
            r.error = kFullMatrixSizeMessage;
            r.focusFirstField = true;
            return r;
        }
        c.columns = choice.first;
        c.rows = choice.second;
        c.colours = colourCount(choice.colours);
        c.name = customName("FM", choice.first, choice.second, choice.colours);
        r.config = std::move(c);
        return r;
    case CatalogueEntryKind::CharacterMatrixTemplate:
        if (!stepsWithin(choice.first, kCharMatrixCharStep, kCharMatrixMaxChars) ||
            !stepsWithin(choice.second, kCharMatrixLineStep, kCharMatrixMaxLines)) {
            r.error = kCharMatrixSizeMessage;
            r.focusFirstField = true;
            return r;
        }
        c.columns = choice.first * kCharMatrixDotsPerChar;
        c.rows = choice.second * kCharMatrixDotsPerLine;
        c.colours = colourCount(choice.colours);
        c.name = customName("CM", choice.first, choice.second, choice.colours);
        r.config = std::move(c);
        return r;
    case CatalogueEntryKind::Unusable: break;
    }
    r.error = unusableEntryMessage(entry.head.name);
    return r;
}

ApplyResult applyDisplay(vexil::ProfileFile& settings, const DisplayConfig& config) {
    ApplyResult r;
    auto text = formatDisplayConfig(config, &r.error);
    if (!text) return r;
    r.text = *text;
    const std::string extended = (config.featureMask & static_cast<std::uint32_t>(Feature::NamedPictures)) ? "1" : "0";
    r.settingsWritten = settings.writeString(kSettingsSection, kExtendedMemKey, extended);
    bool failed = false;
    r.appended = appendToCatalogue(settings, config, &failed);
    if (failed) r.settingsWritten = false;
    return r;
}

bool appendToCatalogue(vexil::ProfileFile& settings, const DisplayConfig& config, bool* failed) {
    const auto text = formatDisplayConfig(config);
    if (!text) return false;
    const DisplayCatalogue cat = DisplayCatalogue::read(settings);
    if (cat.find(config.name)) return false;
    if (settings.writeString(kDisplaysSection, catalogueKey(cat.keyCount() + 1), *text)) return true;
    if (failed) *failed = true;
    return false;
}

DisplayCatalogue DisplayCatalogue::readOrSeed(vexil::ProfileFile& settings) {
    DisplayCatalogue cat = read(settings);
    if (!cat.empty()) return cat;
    for (const DisplayConfig& d : starterDisplays()) {
        bool failed = false;
        appendToCatalogue(settings, d, &failed);
        if (failed) break;
    }
    return read(settings);
}

const std::vector<DisplayConfig>& starterDisplays() {
    // Masks: every mode but colour cycle, the usual features and sets on the
    // one- and three-colour models; everything on the eight-colour ones.
    // A character-matrix template has a font mask below 16.
    static const std::vector<DisplayConfig> displays = [] {
        std::vector<DisplayConfig> d;
        d.push_back(defaultDisplayConfig());
        d.push_back({"Custom Full Matrix", 0, 0, 3, 0x3FFF, 0x3FF, 0x77});
        d.push_back({"Custom Character Matrix", -1, 0, 1, 0x3FFF, 0x3FF, 0x0F});
        d.push_back({"Vexil Mono 80x7", 80, 7, 1, 0x3FFF, 0x3FF, 0x77});
        d.push_back({"Vexil Mono 96x16", 96, 16, 1, 0x3FFF, 0x3FF, 0x77});
        d.push_back({"Vexil Mono 160x16", 160, 16, 1, 0x3FFF, 0x3FF, 0x77});
        d.push_back({"Vexil Tri 96x8", 96, 8, 3, 0x3FFF, 0x3FF, 0x77});
        d.push_back({"Vexil Tri 160x16", 160, 16, 3, 0x3FFF, 0x3FF, 0x77});
        d.push_back({"Vexil Tri 160x32", 160, 32, 3, 0x3FFF, 0x7FF, 0x77});
        d.push_back({"Vexil Tri 208x64", 208, 64, 3, 0x3FFF, 0x7FF, 0x77});
        d.push_back({"Vexil Colour 128x32", 128, 32, 8, 0x7FFF, 0x7FFF, 0x77});
        d.push_back({"Vexil Colour 192x64", 192, 64, 8, 0x7FFF, 0x7FFF, 0x77});
        d.push_back({"Vexil Colour 288x96", 288, 96, 8, 0x7FFF, 0x7FFF, 0x77});
        return d;
    }();
    return displays;
}

}  // namespace vexil::sim
