// The window of a start beside a copy that runs without one (the user
// service): it says so, opens that copy's console in the browser when the
// copy serves one, and stops the copy. It takes no submission: the start
// that shows it only asks the copy, through the callbacks it is given.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include <QDialog>

class QLabel;
class QPushButton;

namespace vexil::txhub {

inline constexpr const char* kServiceWindowTitle = "VexilNET Communications Manager (service)";
inline constexpr const char* kServiceWindowText = "The Communications Manager is running as a service without a window";

class ServiceWindow final : public QDialog {
public:
    /// `console`: the copy's console address, when it serves one (else the
    /// window has no console button). `stop` asks the copy to stop and waits
    /// for it; true once it has gone.
    ServiceWindow(std::optional<std::string> console, std::function<bool()> stop, QWidget* parent = nullptr);

    /// The operator stopped the service, and it is gone.
    bool serviceStopped() const { return stopped_; }

private:
    void onStop();

    std::function<bool()> stop_;
    QLabel* detail_ = nullptr;
    QPushButton* stopButton_ = nullptr;
    bool stopped_ = false;
};

}  // namespace vexil::txhub
