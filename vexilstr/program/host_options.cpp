#include "vexilstr/program/host_options.h"

#include <cerrno>
#include <cstdlib>

namespace vexil::str::host {

namespace {

bool toLong(const std::string& s, long& out) {
    if (s.empty()) return false;
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(s.c_str(), &end, 10);
    if (errno != 0 || *end != '\0') return false;
    out = v;
    return true;
}

}  // namespace

std::optional<Options> parseOptions(const std::vector<std::string>& args, std::string& error) {
    Options o;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--flash") {
            o.flash = true;
            continue;
        }
        if (a == "--") {
            if (i + 2 != args.size()) {
                error = "one TEXT is expected after --";
                return std::nullopt;
            }
            o.text = args[i + 1];
            break;
        }
        if (a.rfind("--", 0) != 0) {
            if (o.text) {
                error = "more than one TEXT: \"" + a + "\"";
                return std::nullopt;
            }
            o.text = a;
            continue;
        }
        if (i + 1 >= args.size()) {
            error = a + " needs a value";
            return std::nullopt;
        }
        const std::string& v = args[++i];
        long n = 0;
        auto number = [&](std::optional<long>& slot) {
            if (!toLong(v, n)) {
                error = a + ": \"" + v + "\" is not a number";
                return false;
            }
            slot = n;
            return true;
        };
        if (a == "--serial") o.serial = v;
        else if (a == "--parity") o.parity = v;
        else if (a == "--label") o.label = v;
        else if (a == "--load") o.load = v;
        else if (a == "--save") o.save = v;
        else if (a == "--baud") {
            if (!number(o.baud)) return std::nullopt;
        } else if (a == "--data-bits") {
            if (!number(o.dataBits)) return std::nullopt;
        } else if (a == "--address") {
            if (!number(o.address)) return std::nullopt;
        } else if (a == "--color") {
            std::optional<long> c;
            if (!number(c)) return std::nullopt;
            o.colour = *c;
        } else if (a == "--stop-bits") {
            if (v == "1") o.stopBits = 1.0f;
            else if (v == "1.5") o.stopBits = 1.5f;
            else if (v == "2") o.stopBits = 2.0f;
            else {
                error = "--stop-bits: \"" + v + "\" is not 1, 1.5 or 2";
                return std::nullopt;
            }
        } else if (a == "--tcp") {
            const auto colon = v.rfind(':');
            long port = 0;
            if (colon == std::string::npos || colon == 0 || !toLong(v.substr(colon + 1), port) || port < 1 ||
                port > 65535) {
                error = "--tcp: \"" + v + "\" is not HOST:PORT with a port 1-65535";
                return std::nullopt;
            }
            o.tcpHost = v.substr(0, colon);
            o.tcpPort = port;
        } else {
            error = "unknown option " + a;
            return std::nullopt;
        }
    }
    if (o.serial && o.tcpHost) {
        error = "--serial and --tcp exclude each other";
        return std::nullopt;
    }
    if (!o.text && !o.save) {
        error = "no TEXT given";
        return std::nullopt;
    }
    return o;
}

}  // namespace vexil::str::host
