// The communication page (dialog 115): the link type and its settings.
#pragma once

#include "vexilstr/pages/page_logic.h"

namespace vexil::str::pages {

namespace comm {
inline constexpr int kDialog = 115;
inline constexpr int kSerial = 201;  ///< radio buttons
inline constexpr int kTcp = 202;
inline constexpr int kComPort = 203;  ///< drop-down lists
inline constexpr int kBaudRate = 204;
inline constexpr int kParity = 205;
inline constexpr int kDataBits = 206;
inline constexpr int kStopBits = 207;
inline constexpr int kAddress = 208;  ///< edits, over the COM-port and baud-rate lists
inline constexpr int kPort = 209;
inline constexpr int kFirstLabel = 210;   ///< "&Com Port:" or "&IP Address:"
inline constexpr int kSecondLabel = 211;  ///< "&Baud Rate:" or "&Port:"
inline constexpr int kParityLabel = 212;
inline constexpr int kDataBitsLabel = 213;
inline constexpr int kStopBitsLabel = 214;
inline constexpr int kModeGroup = -1;
inline constexpr int kSettingsGroup = -2;
}  // namespace comm

const DialogTemplate& communicationDialog();

class CommunicationPage final : public PageLogic {
public:
    enum class Mode { Serial, Tcp };
    CommunicationPage();

    Mode mode() const { return mode_; }

    /// Fills the lists, reads the first object's values (when it answers
    /// IVexilStringUpdateCtrl), shows the mode and sets the page clean.
    void initDialog(std::span<com::IUnknown* const> objects) override;
    /// Serial mode: ConnectMode 0, then COM port, baud rate, parity, data
    /// and stop bits; TCP/IP mode: ConnectMode 1, address, port. A step
    /// whose list has no selection or whose edit is empty ends the writes
    /// there with E_FAIL and the page stays dirty. A port text that is no
    /// number from 1 to 65535 is refused with a message before anything is
    /// written. The first object written clean ends the run.
    com::HRESULT apply(std::span<com::IUnknown* const> objects) override;

    void clicked(int id) override;
    void selectionChanged(int id, int index) override;
    void textChanged(int id, std::string text) override;

private:
    void showMode();
    com::HRESULT write(com::IUnknown* object);

    Mode mode_ = Mode::Serial;
};

}  // namespace vexil::str::pages
