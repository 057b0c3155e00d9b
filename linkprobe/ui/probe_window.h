// The window "Network Tester": the Serial and TCP/IP options with their
// frames, the four COM boxes, the four lists, the two text boxes, Broadcast,
// the read-only status line and Start/Stop. A thin layer over the tester:
// it hands the tester the controls' values at every pass and shows what the
// tester says. Fixed border, no minimise or maximise button.
#pragma once

#include <array>
#include <functional>

#include <QWidget>

#include "linkprobe/core/tester.h"
#include "platform/event_loop.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace vexil::probe {

class ProbeWindow final : public QWidget, public TesterHost {
public:
    /// `loop` (the program's QtEventLoop) must outlive the window.
    explicit ProbeWindow(EventLoop& loop, QWidget* parent = nullptr);
    ~ProbeWindow() override;

    /// Called once the window has closed (and the tester with it).
    void setOnClosed(std::function<void()> cb) { onClosed_ = std::move(cb); }

    Tester& tester() { return tester_; }

    // TesterHost
    Setup setup() override;
    void setCaption(std::string_view caption) override;
    void setStatus(std::string_view status) override;
    void showMessage(const Message& message) override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void modeChosen();

    Tester tester_;
    std::function<void()> onClosed_;
    QRadioButton* serialOption_ = nullptr;
    QRadioButton* tcpOption_ = nullptr;
    QGroupBox* serialFrame_ = nullptr;
    QGroupBox* tcpFrame_ = nullptr;
    std::array<QCheckBox*, 4> comBoxes_{};
    QComboBox* baudList_ = nullptr;
    QComboBox* dataBitsList_ = nullptr;
    QComboBox* parityList_ = nullptr;
    QComboBox* stopBitsList_ = nullptr;
    QLineEdit* ipAddress_ = nullptr;
    QLineEdit* port_ = nullptr;
    QCheckBox* broadcast_ = nullptr;
    QLineEdit* status_ = nullptr;
    QPushButton* startStop_ = nullptr;
};

}  // namespace vexil::probe
