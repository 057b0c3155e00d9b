/*
 * Hands out picture ids by counting the known names, so an id depends on arrival order and
 * numbering restarts after clear().
 */
#include "vexilsim/model/picture_directory.h"

namespace vexil::sim {

std::optional<std::uint16_t> PictureDirectory::idFor(std::string_view name) {
    if (auto known = find(name)) return known;
    if (names_.size() >= kMaxPictureNames) return std::nullopt;
    // The cast cannot wrap: at most 65280 names are held, so the last id is 256 + 65279 = 65535.
    const auto id = static_cast<std::uint16_t>(kFirstNamedPictureId + names_.size());
    names_.emplace(std::string(name), id);
    return id;
}

std::optional<std::uint16_t> PictureDirectory::find(std::string_view name) const {
    auto it = names_.find(name);
    if (it == names_.end()) return std::nullopt;
    return it->second;
}

void PictureDirectory::clear() {
    names_.clear();
    flashing_.clear();
}

}  // namespace vexil::sim
