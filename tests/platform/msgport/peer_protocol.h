// What the test peer (msgport_peer) answers, shared by the peer and the tests.
// Copy-data with one of the kAsk codes as dwData asks the peer about itself;
// any other copy-data is answered with digest() of the message, so a sender
// can tell that wParam, dwData and every byte of the data arrived intact.
#pragma once

#include <cstdint>
#include <string_view>

namespace msgport_peer {

inline constexpr std::uint64_t kAskBase = 0x7E57'0000'0000'0000ull;
inline constexpr std::uint64_t kAskPid = kAskBase + 1;             ///< the peer's process id
inline constexpr std::uint64_t kAskBlockedSignals = kAskBase + 2;  ///< SigBlk of /proc/self/status at start
inline constexpr std::uint64_t kAskIgnoredSignals = kAskBase + 3;  ///< SigIgn at start
inline constexpr std::uint64_t kAskInheritedFds = kAskBase + 4;    ///< descriptors above 2 open at start
inline constexpr std::uint64_t kAskQuit = kAskBase + 5;            ///< answers 1, then the peer exits 0

/// The answer to a show request.
inline constexpr std::int64_t kShowReply = 0x5140;

/// FNV-1a over wParam and dwData (little-endian) and the data; positive and not 0.
inline std::int64_t digest(std::uint64_t wParam, std::uint64_t dwData, std::string_view data) {
    std::uint64_t h = 0xcbf29ce484222325ull;
    auto mix = [&h](unsigned char b) {
        h ^= b;
        h *= 0x100000001b3ull;
    };
    for (int i = 0; i < 8; ++i) mix(static_cast<unsigned char>(wParam >> (8 * i)));
    for (int i = 0; i < 8; ++i) mix(static_cast<unsigned char>(dwData >> (8 * i)));
    for (char c : data) mix(static_cast<unsigned char>(c));
    return static_cast<std::int64_t>(h >> 1) | 1;
}

}  // namespace msgport_peer
