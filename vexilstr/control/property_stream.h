// The control's persisted form: the property map in its order, written
// with each property's own type.
//
//   offset  size  field (little-endian)
//   0       2     version word 0x0100
//   2       4     "_cx": extent width, HIMETRIC (raw)
//   6       4     "_cy": extent height, HIMETRIC (raw)
//   10      ...   the ten dispatched properties of kPropertyMap, in order,
//                 each a tagged value: 2-byte type tag, then
//                   VT_BOOL (11)  2 bytes, -1 or 0
//                   VT_I2 (2)     2 bytes
//                   VT_I4 (3)     4 bytes
//                   VT_R4 (4)     4 bytes, IEEE single
//                   VT_BSTR (8)   4-byte count of UTF-16 units
//                                 (0xFFFFFFFF: a null string), then the units
//
// Loading reads the same sequence and puts each value through the
// property's setter, so the setters' checks apply to loaded data. The extent
// values are read and not applied: the control's extent is fixed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "vexilstr/control/string_update_control.h"

namespace vexil::str {

inline constexpr std::uint16_t kPersistVersion = 0x0100;

struct PropertyMapEntry {
    std::string_view name;
    std::int32_t dispid;
    std::uint16_t type;  ///< the value's type tag; 0 for the raw extent values
};

inline constexpr PropertyMapEntry kPropertyMap[] = {
    {"_cx", 0, 0},
    {"_cy", 0, 0},
    {"Enabled", -514, 11},
    {"SignAddress", 11, 2},
    {"ConnectMode", 3, 2},
    {"NetworkAddress", 4, 8},
    {"NetworkPort", 5, 2},
    {"SerialComPort", 6, 8},
    {"SerialBaudRate", 7, 3},
    {"SerialParity", 8, 8},
    {"SerialDataBits", 9, 2},
    {"SerialStopBits", 10, 4},
};

/// The persisted bytes of the control's current values.
std::string saveProperties(const StringUpdateControl& control);

/// Reads exactly `n` bytes into `buffer`; false when the source ends first.
using ByteReader = std::function<bool(void* buffer, std::size_t n)>;

enum class LoadStatus {
    Ok,
    ShortRead,  ///< the source ended inside the data
    BadFormat,  ///< a wrong version word or type tag
    Refused,    ///< a setter refused its value (see `refused`)
};

struct LoadOutcome {
    LoadStatus status = LoadStatus::Ok;
    Result refused;  ///< the refusing setter's result
};

/// Loads the values in map order through the setters. Values before a
/// failure stay set; nothing after it is read. On success the control is clean.
LoadOutcome loadProperties(StringUpdateControl& control, const ByteReader& read);

}  // namespace vexil::str
