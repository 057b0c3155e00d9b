// PacketLink: the one link to a sign that the control owns (a serial line or a
// TCP/IP connection). Created closed; opened by the first UpdateString that
// finds it closed; stays open across calls.
//
// The lock is held from the open check to the end of a send, so that the open
// and the send of one packet are not interleaved with another user of the link.
#pragma once

#include <mutex>
#include <string_view>

#include "ports/common/link_error.h"

namespace vexil::str {

class PacketLink {
public:
    PacketLink() = default;
    virtual ~PacketLink() = default;
    PacketLink(const PacketLink&) = delete;
    PacketLink& operator=(const PacketLink&) = delete;

    /// Opens and configures the link; true and marked open on success.
    virtual bool Open() = 0;
    /// Releases the device or connection; the link is closed afterwards.
    virtual void Close() = 0;
    /// Sends the whole packet; false when it did not all go (the device
    /// failed or the peer went away).
    virtual bool Send(std::string_view packet) = 0;

    bool IsOpen() const { return open_; }
    /// Why the last failed step failed; kind None after a step that went.
    const ports::LinkError& lastFailure() const { return failure_; }
    bool Lock() {
        lock_.lock();
        return true;
    }
    bool Unlock() {
        lock_.unlock();
        return true;
    }

protected:
    void setOpen(bool open) { open_ = open; }
    /// Keeps `failure` as the last one; false, for the failing step to return.
    bool keepFailure(ports::LinkError failure) {
        failure_ = std::move(failure);
        return false;
    }
    void clearFailure() {
        // Mostly nothing to clear: no new error built then.
        if (failure_.kind != ports::ErrorKind::None || failure_.code != 0 || failure_.result != 0 ||
            !failure_.detail.empty())
            failure_ = {};
    }

private:
    bool open_ = false;
    ports::LinkError failure_;
    std::mutex lock_;
};

}  // namespace vexil::str
