// Network redirections of the printer ports LPT1-LPT3 to print queues, as the
// platform's add/get/cancel-connection calls make them. They are kept in the
// per-user file netuse.ini (folders::netuseFile()), section "Connections",
// one line per redirected port:
//
//   [Connections]
//   LPT1=\\server\queue
//
// A queue \\server\queue is the CUPS queue `queue` on the CUPS server
// `server` (port 631). The file is read afresh by every call, so several
// programs share it.
//
// Result codes are the platform's: 0 success, 67 bad remote name, 85 local
// name already redirected, 1200 bad local name, 2250 not redirected, 50 not
// supported, 5 the file cannot be written.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace vexil::ports {

inline constexpr int kNetOk = 0;
inline constexpr int kNetAccessDenied = 5;      ///< netuse.ini cannot be written
inline constexpr int kNetNotSupported = 50;     ///< a password was given
inline constexpr int kNetBadNetName = 67;       ///< remote name not of the form \\server\queue
inline constexpr int kNetAlreadyAssigned = 85;  ///< the local name is redirected already
inline constexpr int kNetBadDevice = 1200;      ///< local name other than LPT1-LPT3
inline constexpr int kNetNotConnected = 2250;   ///< the local name is not redirected

/// The parts of a remote name \\server\queue.
struct QueueName {
    std::string server;  ///< host name or dotted quad: letters, digits, '.', '-', '_'
    std::string queue;   ///< CUPS queue: printable, no blank, '/', '\\', '#' or '%' (escaped in the URI)
};

/// Parses "\\server\queue"; nullopt for anything else (more or fewer parts,
/// an empty part, or characters that a host or queue name cannot hold, such
/// as blanks, '/', ':', '%' or line ends).
std::optional<QueueName> parseQueueName(std::string_view remoteName);

/// "LPT1".."LPT3" in any letter case, as the upper-case key; nullopt otherwise.
std::optional<std::string> printerLocalKey(std::string_view localName);

class NetUse {
public:
    /// `file`: the redirection file; empty means folders::netuseFile(),
    /// looked up at each call.
    explicit NetUse(std::filesystem::path file = {});

    /// Redirects `localName` (LPT1-LPT3) to `remoteName`. Checks in this
    /// order: local name (1200), remote name (67), an existing redirection
    /// (85). A password cannot be kept or used here: a non-empty one gives 50
    /// and nothing is stored. The folder of the file is created when missing.
    int addConnection(std::string_view remoteName, std::string_view password, std::string_view localName);

    /// The remote name `localName` is redirected to, in `remoteName`: 0, or
    /// 1200 for a bad local name, 2250 when it is not redirected (then
    /// `remoteName` is cleared).
    int getConnection(std::string_view localName, std::string& remoteName) const;

    /// Removes the redirection of `localName`: 0, 1200, 2250, or 5 when the
    /// file cannot be written. `force` is accepted for the platform's call;
    /// no open job holds a redirection here, so it changes nothing.
    int cancelConnection(std::string_view localName, bool force);

    std::filesystem::path file() const;

private:
    std::filesystem::path file_;
};

}  // namespace vexil::ports
