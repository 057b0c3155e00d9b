// Exclusive open of a serial device, shared with the other serial programs
// of the machine:
//  - an advisory flock(LOCK_EX) on the device (the kernel's exclusive mode
//    alone does not stop root),
//  - the UUCP-style lock file /run/lock/LCK..<name> (the device's path
//    without "/dev/", further "/" written as "_"), holding the owner's
//    process id as ten digits and a newline; a lock of a live process means
//    "in use", a lock of a dead one is stale and taken over (as is one that
//    holds no process id, once it is older than a few seconds); a folder at
//    the lock path is no lock at all; where the lock folder is missing or
//    not writable the lock file is checked but none is taken,
//  - the kernel's exclusive mode (TIOCEXCL).
#pragma once

#include <string>

namespace vexil::ports::serial {

/// The folder of the shared lock files.
inline constexpr const char* kLockFolder = "/run/lock";

/// The lock file that stands for `device` (its canonical path when it has one).
std::string lockFilePath(const std::string& device);

/// What the operator can act on when `device` could not be opened, from the
/// errno of the failed step (DeviceHold::failureErrno); "" when nothing:
///   EACCES, EPERM        "access denied to /dev/ttyUSB0", and when the
///                        device's group may read and write it and this user
///                        is not in that group ": add the user to the dialout
///                        group (sudo usermod -aG dialout NAME, then log in
///                        again)"
///   ENOENT, ENODEV, ENXIO  "no such device /dev/ttyUSB0"
///   EBUSY, EWOULDBLOCK   "/dev/ttyUSB0 in use by PID N (picocom)" when its
///                        lock file names a live process other than this one
std::string openFailureCause(const std::string& device, int err);

/// A device held exclusively. Owns the descriptor and the lock file.
class DeviceHold {
public:
    DeviceHold() = default;
    DeviceHold(const DeviceHold&) = delete;
    DeviceHold& operator=(const DeviceHold&) = delete;
    ~DeviceHold() { release(); }

    /// Opens `device` read-write, non-blocking, not as controlling terminal,
    /// and takes it exclusively. Returns 0, or kNotPresent (missing device),
    /// kPortInUse (held elsewhere, or denied) or another code from errno.
    int open(const std::string& device);

    /// Closes the descriptor and removes the lock file this hold took.
    /// Returns 0 or the errno of a failed close.
    int release();

    int fd() const { return fd_; }
    /// The errno of the last failed open: that of the open itself, EWOULDBLOCK
    /// for a device locked by another opener, EBUSY for a lock file of a live
    /// process; 0 after an open that went.
    int failureErrno() const { return failureErrno_; }
    /// The lock file taken, or "" when none was.
    const std::string& lockFile() const { return lockFile_; }

private:
    int fd_ = -1;
    int failureErrno_ = 0;
    std::string lockFile_;
};

}  // namespace vexil::ports::serial
