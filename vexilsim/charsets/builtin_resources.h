// The resources compiled into the simulator: the CHARSET tables that the
// build generates from the glyph sources, and the PALETTE resource.
// Internal to the charsets library; others ask resources.h.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vexil::sim::detail {

struct BuiltInResource {
    int id;
    const std::uint8_t* data;  ///< static storage, lives for the whole program
    std::size_t size;
};

/// Generated (charset_tables.cpp in the build folder), sorted by id.
extern const BuiltInResource kCharsetResources[];
extern const std::size_t kCharsetResourceCount;

/// palette_resource.cpp: resource 130.
extern const BuiltInResource kPaletteResource;

}  // namespace vexil::sim::detail
