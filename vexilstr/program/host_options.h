// The command line of the vexilstr host: its options, their help, and the
// one check of every value against the control's own tables before anything
// is opened.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vexil::str::host {

inline constexpr const char* kUsage =
    "usage: vexilstr [--serial PORT] [--baud N] [--parity P] [--data-bits N] [--stop-bits N]\n"
    "                [--tcp HOST:PORT] [--address N] [--label L] [--color 1|2|3] [--flash]\n"
    "                [--load FILE] [--save FILE] TEXT\n"
    "       vexilstr --help | --version\n";

/// The whole of --help: the usage, then what each option takes and its default.
inline constexpr const char* kHelp =
    "Puts TEXT on a message sign as the string file of a label, through the string\n"
    "update control (libvexilstr.so), over a serial line or TCP/IP; a running\n"
    "vexilsim gets a copy. Example: vexilstr --serial COM2 --address 1 HELLO\n"
    "\n"
    "  --serial PORT     COM1 to COM16 (upper case; default COM1), or a device path\n"
    "                    such as /dev/ttyUSB0 or /dev/serial/by-id/... . COMn is the\n"
    "                    device that the device map names: section [Ports] of\n"
    "                    $VEXIL_PORTS, else ~/.config/vexil/ports.ini\n"
    "                    (COM3=/dev/ttyUSB0); an unmapped COMn is /dev/ttyS<n-1>\n"
    "  --baud N          110 300 600 1200 2400 4800 9600 14400 19200 28800 38400\n"
    "                    56000 57600 115200 128000 256000 (default 9600)\n"
    "  --parity P        None, Even, Odd, Mark or Space, written so (default None)\n"
    "  --data-bits N     4 to 8 (default 8; a serial device takes 5 to 8)\n"
    "  --stop-bits N     1, 1.5 or 2 (default 1; 1.5 only with 5 data bits)\n"
    "  --tcp HOST:PORT   a sign on the network instead: a host name, a dotted\n"
    "                    address or an IPv6 address in brackets ([::1]:3001),\n"
    "                    and a port 1-65535\n"
    "  --address N       the sign's address, decimal 0-255 (default 0: every sign)\n"
    "  --label L         the string file: a letter or digit; only the first\n"
    "                    character is used (default A)\n"
    "  --color N         1 red, 2 green, 3 amber (default 1)\n"
    "  --flash           the text flashes\n"
    "  --load FILE       settings stored by --save, before the options given here\n"
    "  --save FILE       stores the settings (with every option applied), only after\n"
    "                    TEXT was sent; without TEXT it stores them and sends nothing.\n"
    "                    A device path given to --serial cannot be stored\n"
    "\n"
    "TEXT is read in the locale's encoding and sent in Windows-1252, at most 121\n"
    "bytes; a character Windows-1252 lacks goes as '?'. Exit status: 0 sent,\n"
    "1 the control or the sign failed (its message on standard error), 2 a bad\n"
    "command line.\n";
/// The first words of --version, before the version number.
inline constexpr const char* kVersionName = "vexilstr (VexilNET string update control host)";

struct Options {
    std::optional<std::string> serial;  ///< "COMn" or a device path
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

/// A --serial value that names a device rather than a COMn.
bool isDevicePath(std::string_view serial);

/// `bytes` in the locale's character encoding (LC_CTYPE as set) as UTF-16;
/// nullopt when they are not valid in it.
std::optional<std::u16string> fromLocale(std::string_view bytes);

/// Parses `args` (without the program name) and checks every value as the
/// control would take it; nullopt with the reason in `error` for an unknown
/// flag, a missing or malformed value, a value the control refuses (named
/// with its option), text the locale cannot read, or no TEXT (TEXT may be
/// left out only with --save).
std::optional<Options> parseOptions(const std::vector<std::string>& args, std::string& error);

}  // namespace vexil::str::host
