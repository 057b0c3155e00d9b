// The command line of the vexilstr host.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace vexil::str::host {

inline constexpr const char* kUsage =
    "usage: vexilstr [--serial COMn] [--baud N] [--parity P] [--data-bits N] [--stop-bits N]\n"
    "                [--tcp HOST:PORT] [--address N] [--label L] [--color 1|2|3] [--flash]\n"
    "                [--load FILE] [--save FILE] TEXT\n"
    "       vexilstr --help | --version\n";
/// The first words of --version, before the version number.
inline constexpr const char* kVersionName = "vexilstr (VexilNET string update control host)";

struct Options {
    std::optional<std::string> serial;
    std::optional<long> baud;
    std::optional<std::string> parity;
    std::optional<long> dataBits;
    std::optional<float> stopBits;
    std::optional<std::string> tcpHost;
    std::optional<long> tcpPort;
    std::optional<long> address;
    std::string label = "A";
    long colour = 1;
    bool flash = false;
    std::optional<std::string> load;
    std::optional<std::string> save;
    std::optional<std::string> text;
};

/// Parses `args` (without the program name); nullopt with the reason in
/// `error` for an unknown flag, a missing or malformed value, or no TEXT
/// (TEXT may be left out only with --save).
std::optional<Options> parseOptions(const std::vector<std::string>& args, std::string& error);

}  // namespace vexil::str::host
