// SignLink: the one link to a sign that the control owns (a serial line or a
// TCP/IP connection). Created closed; opened by the first UpdateString that
// finds it closed; stays open across calls.
//
// The lock is held from the open check to the end of a send, so that the open
// and the send of one packet are not interleaved with another user of the link.
#pragma once

#include <mutex>
#include <string_view>

namespace vexil::str {

class SignLink {
public:
    SignLink() = default;
    virtual ~SignLink() = default;
    SignLink(const SignLink&) = delete;
    SignLink& operator=(const SignLink&) = delete;

    /// Opens and configures the link; true and marked open on success.
    virtual bool Open() = 0;
    /// Releases the device or connection; the link is closed afterwards.
    virtual void Close() = 0;
    /// Sends the whole packet; false when it did not all go (the device
    /// failed or the peer went away).
    virtual bool Send(std::string_view packet) = 0;

    bool IsOpen() const { return open_; }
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

private:
    bool open_ = false;
    std::mutex lock_;
};

}  // namespace vexil::str
