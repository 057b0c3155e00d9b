// The five serial setting classes of the control: a value, a fixed table of
// valid values (shared, constant, process-wide data) and a default.
//
// Matching is exact: strings by length and bytes, case-sensitive (a lower-case
// "com1" or "COM01" is no entry); the stop-bit values by floating equality.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace vexil::str {

template <class Entry, class Value = Entry>
class TableSetting {
public:
    using Table = std::span<const Entry>;

    /// `initial` when it is an entry of `table`, else `fallback`.
    TableSetting(Table table, Entry fallback, const Value& initial)
        : table_(table), value_(contains(table, initial) ? initial : Value(fallback)) {}

    /// Stores `v` and returns true when it equals an entry; else false, value unchanged.
    bool set(const Value& v) {
        if (!contains(table_, v)) return false;
        value_ = v;
        return true;
    }
    const Value& get() const { return value_; }
    Table table() const { return table_; }

private:
    static bool contains(Table table, const Value& v) {
        for (const Entry& e : table)
            if (Value(e) == v) return true;
        return false;
    }

    Table table_;
    Value value_;
};

inline constexpr std::array<std::string_view, 16> kComPorts = {"COM1",  "COM2",  "COM3",  "COM4",  "COM5",  "COM6",
                                                               "COM7",  "COM8",  "COM9",  "COM10", "COM11", "COM12",
                                                               "COM13", "COM14", "COM15", "COM16"};
inline constexpr std::array<std::int32_t, 16> kBaudRates = {110,   300,   600,   1200,  2400,  4800,   9600,   14400,
                                                            19200, 28800, 38400, 56000, 57600, 115200, 128000, 256000};
inline constexpr std::array<std::string_view, 5> kParities = {"Even", "Odd", "None", "Mark", "Space"};
inline constexpr std::array<std::int16_t, 5> kDataBits = {4, 5, 6, 7, 8};
inline constexpr std::array<float, 3> kStopBits = {1.0f, 1.5f, 2.0f};

class ComPortSetting : public TableSetting<std::string_view, std::string> {
public:
    explicit ComPortSetting(const std::string& initial = "COM1") : TableSetting(kComPorts, "COM1", initial) {}
};

class BaudRateSetting : public TableSetting<std::int32_t> {
public:
    explicit BaudRateSetting(std::int32_t initial = 9600) : TableSetting(kBaudRates, 9600, initial) {}
};

class ParitySetting : public TableSetting<std::string_view, std::string> {
public:
    explicit ParitySetting(const std::string& initial = "None") : TableSetting(kParities, "None", initial) {}
    /// The first character of the value: E, O, N, M or S.
    char letter() const { return get().front(); }
};

class DataBitsSetting : public TableSetting<std::int16_t> {
public:
    explicit DataBitsSetting(std::int16_t initial = 8) : TableSetting(kDataBits, 8, initial) {}
};

class StopBitsSetting : public TableSetting<float> {
public:
    explicit StopBitsSetting(float initial = 1.0f) : TableSetting(kStopBits, 1.0f, initial) {}
};

/// The control's five serial settings; a serial link reads them (not copies)
/// each time it opens.
struct SerialSettings {
    ComPortSetting comPort;
    BaudRateSetting baudRate;
    ParitySetting parity;
    DataBitsSetting dataBits;
    StopBitsSetting stopBits;
};

}  // namespace vexil::str
