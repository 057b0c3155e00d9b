/// The main window as the fleet hub sees it: it stands between the
/// application and the real frame (the window, or the stand-in without one),
/// passes every call on, and tells the hub which job went through whole and
/// what the log said about a file that did not.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "txhub/app/app_state.h"

namespace vexil::txhub::fleet {

class JobWatch final : public FrameWindow {
public:
    /// `inner` must outlive the watch.
    explicit JobWatch(FrameWindow& inner) : inner_(inner) {}

    /// A job went through whole (its folder is gone now, its row not yet).
    std::function<void()> delivered;
    /// File `fileName` of job `job` did not go through: `status` is its log text.
    std::function<void(std::string_view job, std::string_view fileName, std::string_view status)> failedFile;

    bool isMinimized() const override { return inner_.isMinimized(); }
    void closeWindow() override { inner_.closeWindow(); }
    void bringToFront() override { inner_.bringToFront(); }
    void detach() override { inner_.detach(); }
    void lendLink(std::string_view name, std::function<void()> release) override {
        inner_.lendLink(name, std::move(release));
    }
    void takeBackLink() override { inner_.takeBackLink(); }
    void showFailure(std::string_view text) override { inner_.showFailure(text); }
    void jobDelivered() override {
        if (delivered) delivered();
        inner_.jobDelivered();
    }
    void fileFailed(std::string_view job, std::string_view fileName, std::string_view status) override {
        if (failedFile) failedFile(job, fileName, status);
        inner_.fileFailed(job, fileName, status);
    }
    void showRecovery(std::string_view text) override { inner_.showRecovery(text); }

private:
    FrameWindow& inner_;
};

}  // namespace vexil::txhub::fleet
