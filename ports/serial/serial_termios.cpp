// The kernel's termios2 interface. Its headers define their own struct
// termios, so this file includes nothing of the C library's terminal headers.
#include "ports/serial/serial_termios.h"

#include <cerrno>
#include <iterator>

#include <asm/ioctls.h>
#include <asm/termbits.h>
#include <linux/serial.h>
#include <sys/ioctl.h>

namespace vexil::ports::serial::tty {

namespace {

// The table is searched by exact speed, so each entry pairs a rate in bits per second with the
// kernel's B constant for that same rate.
struct SpeedCode {
    std::uint32_t speed;
    unsigned code;
};

// The speeds that have a constant of their own; any other goes as BOTHER.
constexpr SpeedCode kSpeedCodes[] = {
    {50, B50},           {75, B75},           {110, B110},         {134, B134},         {150, B150},
    {200, B200},         {300, B300},         {600, B600},         {1200, B1200},       {1800, B1800},
    {2400, B2400},       {4800, B4800},       {9600, B9600},       {19200, B19200},     {38400, B38400},
    {57600, B57600},     {115200, B115200},   {230400, B230400},   {460800, B460800},   {500000, B500000},
    {576000, B576000},   {921600, B921600},   {1000000, B1000000}, {1152000, B1152000}, {1500000, B1500000},
    {2000000, B2000000}, {2500000, B2500000}, {3000000, B3000000}, {3500000, B3500000}, {4000000, B4000000},
};

// Looks for an exact match only: 9600 gives B9600, while 250000 is in no entry and gives BOTHER,
// which tells the kernel to take the rate from the numeric speed fields that applyLine fills in.
unsigned speedCode(std::uint32_t speed) {
    for (const auto& entry : kSpeedCodes)
        if (entry.speed == speed) return entry.code;
    return BOTHER;
}

// The ioctl goes directly into the argument, so errno is read before any other call can overwrite
// it.
int ioctlError(int rc) { return rc == 0 ? 0 : errno; }

int getTermios(int fd, termios2& t) { return ioctlError(::ioctl(fd, TCGETS2, &t)); }

}  // namespace

// `out` is written only after the device has answered; on an error it keeps what the caller had in
// it.
int readLine(int fd, LineConfig& out) {
    termios2 t{};
    if (int err = getTermios(fd, t)) return err;
    out.speed = t.c_ospeed;
    // CSIZE is a field of several bits, so it is masked and compared whole; CS8 takes the default
    // branch.
    switch (t.c_cflag & CSIZE) {
    case CS5: out.dataBits = 5; break;
    case CS6: out.dataBits = 6; break;
    case CS7: out.dataBits = 7; break;
    default: out.dataBits = 8; break;
    }
    // PARENB decides first, since the other two bits mean nothing without it. CMSPAR then turns
    // odd into mark and even into space, so PARENB with CMSPAR and PARODD reads as Mark.
    if (!(t.c_cflag & PARENB)) out.parity = Parity::None;
    else if (t.c_cflag & CMSPAR) out.parity = (t.c_cflag & PARODD) ? Parity::Mark : Parity::Space;
    else out.parity = (t.c_cflag & PARODD) ? Parity::Odd : Parity::Even;
    out.stopBits = (t.c_cflag & CSTOPB) ? 2 : 1;
    out.checkParity = (t.c_iflag & INPCK) != 0;
    out.xonXoffOut = (t.c_iflag & IXON) != 0;
    out.xonXoffIn = (t.c_iflag & IXOFF) != 0;
    out.rtsCts = (t.c_cflag & CRTSCTS) != 0;
    out.xonChar = t.c_cc[VSTART];
    out.xoffChar = t.c_cc[VSTOP];
    return 0;
}

// Changes a copy of the device's present record, so flags not named here keep their values. The
// range check comes first: a bad configuration leaves the device alone, and the index into kSizes
// below stays within 0-3.
int applyLine(int fd, const LineConfig& cfg) {
    if (cfg.speed == 0 || cfg.dataBits < 5 || cfg.dataBits > 8) return EINVAL;
    termios2 t{};
    if (int err = getTermios(fd, t)) return err;

    // The flow-control and parity-check flags are cleared along with the translations, so that a
    // false field in `cfg` switches them off. With IGNPAR and PARMRK both off, a byte that fails
    // the INPCK check is read as a zero byte.
    t.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXANY | IUCLC |
                                        IMAXBEL | IGNPAR | INPCK | IXON | IXOFF);
    if (cfg.checkParity) t.c_iflag |= INPCK;
    if (cfg.xonXoffOut) t.c_iflag |= IXON;
    if (cfg.xonXoffIn) t.c_iflag |= IXOFF;
    t.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    t.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHOE | ECHOK | ECHONL | ICANON | ISIG | IEXTEN);

    // Multi-bit fields must be emptied before new codes are ORed in, or old and new bits would mix
    // into another size or speed. The shifted CBAUD is the separate input speed field.
    t.c_cflag &=
        ~static_cast<tcflag_t>(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS | CBAUD | (CBAUD << IBSHIFT));
    static constexpr tcflag_t kSizes[] = {CS5, CS6, CS7, CS8};
    // Seven data bits pick index 2, CS7.
    t.c_cflag |= kSizes[cfg.dataBits - 5];
    switch (cfg.parity) {
    case Parity::None: break;
    case Parity::Odd: t.c_cflag |= PARENB | PARODD; break;
    case Parity::Even: t.c_cflag |= PARENB; break;
    case Parity::Mark: t.c_cflag |= PARENB | CMSPAR | PARODD; break;
    case Parity::Space: t.c_cflag |= PARENB | CMSPAR; break;
    }
    if (cfg.stopBits == 2) t.c_cflag |= CSTOPB;
    if (cfg.rtsCts) t.c_cflag |= CRTSCTS;
    // CREAD turns the receiver on; CLOCAL keeps a dropped carrier from hanging up the line.
    t.c_cflag |= CREAD | CLOCAL;
    // An input speed field of 0 means "as the output speed".
    t.c_cflag |= speedCode(cfg.speed);
    t.c_ispeed = cfg.speed;
    t.c_ospeed = cfg.speed;

    // With ICANON off, zero in both makes a read return at once, even with no bytes.
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
    t.c_cc[VSTART] = cfg.xonChar;
    t.c_cc[VSTOP] = cfg.xoffChar;
    // TCSETS2 does not wait for output to drain, so bytes still queued may go out under the new
    // settings.
    return ioctlError(::ioctl(fd, TCSETS2, &t));
}

// Both counts are zeroed first, so when the input query fails `queued` is 0 and not stale.
int queueCounts(int fd, int& waiting, int& queued) {
    waiting = 0;
    queued = 0;
    if (int err = ioctlError(::ioctl(fd, TIOCINQ, &waiting))) return err;
    return outputQueued(fd, queued);
}

int outputQueued(int fd, int& queued) {
    queued = 0;
    return ioctlError(::ioctl(fd, TIOCOUTQ, &queued));
}

int modemLines(int fd, int& lines) {
    lines = 0;
    int bits = 0;
    if (int err = ioctlError(::ioctl(fd, TIOCMGET, &bits))) return err;
    if (bits & TIOCM_DTR) lines |= kLineDtr;
    if (bits & TIOCM_RTS) lines |= kLineRts;
    if (bits & TIOCM_CTS) lines |= kLineCts;
    if (bits & TIOCM_DSR) lines |= kLineDsr;
    if (bits & TIOCM_RNG) lines |= kLineRi;
    if (bits & TIOCM_CAR) lines |= kLineCd;
    return 0;
}

// Only DTR and RTS can be driven, so other bits are ignored; a mask of kLineCts alone returns 0
// without touching the device. TIOCMBIS and TIOCMBIC change just the named lines, leaving the
// other one as it was.
int setModemLines(int fd, int lines, bool on) {
    int bits = 0;
    if (lines & kLineDtr) bits |= TIOCM_DTR;
    if (lines & kLineRts) bits |= TIOCM_RTS;
    if (bits == 0) return 0;
    return ioctlError(::ioctl(fd, on ? TIOCMBIS : TIOCMBIC, &bits));
}

// The counts are running totals, so new errors show only as a difference from an earlier reading.
// Held unsigned, that difference stays right when a count wraps.
int errorCounters(int fd, ErrorCounters& out) {
    serial_icounter_struct icount{};
    if (int err = ioctlError(::ioctl(fd, TIOCGICOUNT, &icount))) return err;
    out.frame = static_cast<std::uint32_t>(icount.frame);
    out.overrun = static_cast<std::uint32_t>(icount.overrun);
    out.parity = static_cast<std::uint32_t>(icount.parity);
    out.brk = static_cast<std::uint32_t>(icount.brk);
    out.bufOverrun = static_cast<std::uint32_t>(icount.buf_overrun);
    return 0;
}

// The break lasts until the call with `on` false; nothing here times it.
int setBreak(int fd, bool on) { return ioctlError(::ioctl(fd, on ? TIOCSBRK : TIOCCBRK)); }

int setExclusive(int fd, bool on) { return ioctlError(::ioctl(fd, on ? TIOCEXCL : TIOCNXCL)); }

// TCOFLUSH leaves received bytes that are still unread in place.
int flushOutput(int fd) { return ioctlError(::ioctl(fd, TCFLSH, TCOFLUSH)); }

}  // namespace vexil::ports::serial::tty
