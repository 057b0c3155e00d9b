// A real pseudo-terminal pair for tests of serial lines (library
// vexil_test_support).
//
// The test (or a peer) holds the master side and plays the far end of the
// line; the code under test opens the slave by its path, usually through a
// DeviceMap, exactly as it would open a serial device. The pair keeps a
// slave descriptor of its own open, so the master never reads a hang-up
// between the opens of the code under test. Both sides start raw (nothing
// echoed or translated); the master is non-blocking; both descriptors are
// close-on-exec.
//
// What a pseudo-terminal cannot show: modem lines (CTS, DSR, RI, CD, DTR,
// RTS), line errors (overrun, parity, framing), a real break, parity and
// data-bit settings, and bytes still waiting to go out (always 0). Tests say
// so where it matters instead of faking those.
#pragma once

#include <string>
#include <string_view>

namespace vexil::test_support {

class PtyPair {
public:
    /// What send() does when the line will not take the bytes.
    enum class SendPolicy {
        /// Waits as long as the line is full; a failed write (the line hung
        /// up) throws std::system_error. For a test sending on its own thread.
        Strict,
        /// As a far-end device would: stops quietly when the line is gone, and
        /// gives up after about 5 s in which nobody reads the slave side, so
        /// a peer never hangs or throws inside an event loop.
        FarEnd,
    };

    /// Throws std::system_error when no pty can be had.
    explicit PtyPair(SendPolicy policy = SendPolicy::Strict);
    ~PtyPair();
    PtyPair(const PtyPair&) = delete;
    PtyPair& operator=(const PtyPair&) = delete;

    int master() const { return master_; }
    /// The pair's own slave descriptor (for reading back line settings).
    int slave() const { return slave_; }
    const std::string& slavePath() const { return slavePath_; }

    /// Writes all of `bytes` to the master side (the far end sending), as the
    /// pair's SendPolicy says.
    void send(std::string_view bytes) const;
    /// Reads what the slave side sent so far, waiting up to `graceMs` real
    /// milliseconds for the first byte and then until the line is quiet.
    std::string received(int graceMs = 200) const;
    /// Closes the master side and the pair's slave descriptor: the line hangs
    /// up as a device that was unplugged. Later sends go nowhere (FarEnd) or
    /// throw (Strict).
    void hangUp();

private:
    SendPolicy policy_;
    int master_ = -1;
    int slave_ = -1;
    std::string slavePath_;
};

}  // namespace vexil::test_support
