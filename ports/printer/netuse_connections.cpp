/*
 * Keeps printer port redirections as keys of a profile file. Each call first turns the local name
 * into its key, and adding also checks the remote name, before the file is opened. NetUse itself
 * holds only the path, so a change made by another program is seen at the next call.
 */
#include "ports/printer/netuse_connections.h"

#include <system_error>
#include <utility>

#include "platform/folders.h"
#include "platform/profile.h"

namespace vexil::ports {

namespace {

constexpr std::string_view kSection = "Connections";

// A server is a host name or address: it goes to the connection as it is.
bool serverChar(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '-' ||
           c == '_';
}

// A queue name is escaped into the printer's URI; refused are only what
// cannot be carried safely: blanks and control characters, separators of
// a path or a URI ("/", "\\", "#"), and "%" (an escape of its own).
bool queueChar(char c) {
    // Read as unsigned, bytes from 0x80 up count as 128 to 255 and fail the upper limit, so a
    // queue name with non-ASCII letters is refused.
    const auto byte = static_cast<unsigned char>(c);
    return byte > 0x20 && byte < 0x7F && c != '/' && c != '\\' && c != '#' && c != '%';
}

bool validPart(std::string_view part, bool (*allowed)(char)) {
    if (part.empty() || part.size() > 127) return false;
    for (char c : part)
        if (!allowed(c)) return false;
    return true;
}

}  // namespace

std::optional<QueueName> parseQueueName(std::string_view remoteName) {
    // The shortest valid name has 5 characters: two backslashes, a one-letter server, a backslash
    // and a one-letter queue.
    if (remoteName.size() < 5 || remoteName.substr(0, 2) != "\\\\") return std::nullopt;
    const std::string_view rest = remoteName.substr(2);
    const auto slash = rest.find('\\');
    if (slash == std::string_view::npos) return std::nullopt;
    const std::string_view server = rest.substr(0, slash);
    // Everything after the first separator is the queue, so a third part ends up inside it, where
    // queueChar() refuses the backslash.
    const std::string_view queue = rest.substr(slash + 1);
    if (!validPart(server, serverChar) || !validPart(queue, queueChar)) return std::nullopt;
    return QueueName{std::string(server), std::string(queue)};
}

std::optional<std::string> printerLocalKey(std::string_view localName) {
    if (localName.size() != 4) return std::nullopt;
    std::string key;
    // Upper case is made by hand for ASCII only, so the locale has no say: "lpt2" becomes "LPT2".
    for (char c : localName.substr(0, 3)) key += static_cast<char>(c >= 'a' && c <= 'z' ? c - 0x20 : c);
    if (key != "LPT" || localName[3] < '1' || localName[3] > '3') return std::nullopt;
    key += localName[3];
    return key;
}

NetUse::NetUse(std::filesystem::path file) : file_(std::move(file)) {}

std::filesystem::path NetUse::file() const { return file_.empty() ? folders::netuseFile() : file_; }

int NetUse::addConnection(std::string_view remoteName, std::string_view password, std::string_view localName) {
    const auto key = printerLocalKey(localName);
    if (!key) return kNetBadDevice;
    if (!parseQueueName(remoteName)) return kNetBadNetName;
    // Refused before the file is looked at, so a password for a port already redirected gives 50,
    // not 85.
    if (!password.empty()) return kNetNotSupported;

    const auto path = file();
    ProfileFile profile(path);
    if (profile.hasKey(kSection, *key)) return kNetAlreadyAssigned;
    // `ec` keeps a folder that cannot be made from throwing; its value is not looked at, and the
    // write below decides the result.
    std::error_code ec;
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
    if (!profile.writeString(kSection, *key, remoteName)) return kNetAccessDenied;
    return kNetOk;
}

int NetUse::getConnection(std::string_view localName, std::string& remoteName) const {
    remoteName.clear();
    const auto key = printerLocalKey(localName);
    if (!key) return kNetBadDevice;
    ProfileFile profile(file());
    if (!profile.hasKey(kSection, *key)) return kNetNotConnected;
    remoteName = profile.getString(kSection, *key);
    return kNetOk;
}

int NetUse::cancelConnection(std::string_view localName, bool /*force*/) {
    const auto key = printerLocalKey(localName);
    if (!key) return kNetBadDevice;
    ProfileFile profile(file());
    // Asked first so that a port without a redirection gives 2250, while a failed delete gives 5.
    if (!profile.hasKey(kSection, *key)) return kNetNotConnected;
    if (!profile.deleteKey(kSection, *key)) return kNetAccessDenied;
    return kNetOk;
}

}  // namespace vexil::ports
