/*
 * Looks up a resource among tables built into the program and returns a view of their bytes
 * without copying them.
 */
#include "vexilsim/charsets/resources.h"

#include "vexilsim/charsets/builtin_resources.h"

namespace vexil::sim {

std::span<const std::uint8_t> findResource(std::string_view type, int id) {
    if (type == kCharsetResourceType) {
        // A linear scan in table order: the first entry with the id wins.
        for (std::size_t i = 0; i < detail::kCharsetResourceCount; ++i) {
            const detail::BuiltInResource& r = detail::kCharsetResources[i];
            if (r.id == id) return {r.data, r.size};
        }
        return {};
    }
    if (type == kPaletteResourceType && id == detail::kPaletteResource.id)
        return {detail::kPaletteResource.data, detail::kPaletteResource.size};
    return {};
}

}  // namespace vexil::sim
