#include "vexilstr/pages/communication_page.h"

#include <cstdio>
#include <cstdlib>

#include "platform/com/bstr.h"
#include "vexilstr/control/settings.h"
#include "vexilstr/pages/page_texts.h"
#include "vexilstr/vexilstr.h"

namespace vexil::str::pages {

using namespace vexil::com;

namespace {

using K = ItemKind;
constexpr DialogItem kItems[] = {
    {comm::kModeGroup, K::GroupBox, "Mode", {9, 7, 57, 109}},
    {comm::kSerial, K::Radio, "&Serial", {17, 22, 33, 10}},
    {comm::kTcp, K::Radio, "&TCP/IP", {17, 35, 40, 10}},
    {comm::kSettingsGroup, K::GroupBox, "Settings", {74, 7, 121, 110}},
    {comm::kFirstLabel, K::Label, "x", {84, 25, 37, 10}},
    {comm::kAddress, K::Edit, "", {125, 22, 63, 12}},
    {comm::kComPort, K::DropList, "", {129, 23, 55, 46}},
    {comm::kSecondLabel, K::Label, "x", {84, 42, 37, 10}},
    {comm::kPort, K::Edit, "", {125, 40, 63, 12}},
    {comm::kBaudRate, K::DropList, "", {129, 40, 55, 46}},
    {comm::kParityLabel, K::Label, "&Parity:", {84, 59, 37, 10}},
    {comm::kParity, K::DropList, "", {129, 57, 55, 49}},
    {comm::kDataBitsLabel, K::Label, "&Data Bits:", {84, 76, 37, 10}},
    {comm::kDataBits, K::DropList, "", {129, 74, 55, 50}},
    {comm::kStopBitsLabel, K::Label, "St&op Bits:", {84, 93, 37, 10}},
    {comm::kStopBits, K::DropList, "", {129, 91, 55, 46}},
};
constexpr DialogTemplate kDialog{comm::kDialog, 210, 126, kItems};

template <class T, std::size_t N>
int positionOf(const std::array<T, N>& table, T value) {
    for (std::size_t i = 0; i < N; ++i)
        if (table[i] == value) return static_cast<int>(i);
    return -1;
}

std::string fromBstr(BSTR b) { return toAnsi(bstrView(b)); }

// The edit's text, when it is a port number from 1 to 65535.
bool validPort(const std::string& s, long& port) {
    if (s.empty() || s.size() > 5) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    port = std::strtol(s.c_str(), nullptr, 10);
    return port >= 1 && port <= 65535;
}

}  // namespace

const DialogTemplate& communicationDialog() { return kDialog; }

CommunicationPage::CommunicationPage()
    : PageLogic(kDialog, {text::kCommunicationTitle, text::kCommunicationHelpFile, text::kCommunicationDoc}) {}

void CommunicationPage::initDialog(std::span<IUnknown* const> objects) {
    DialogState& d = dialog();
    auto fill = [&](int id, std::vector<std::string> entries, int selected) {
        d.item(id).entries = std::move(entries);
        d.item(id).selected = selected;
    };
    std::vector<std::string> ports(kComPorts.begin(), kComPorts.end()), bauds,
        parities(kParities.begin(), kParities.end()), dataBits, stopBits;
    for (auto b : kBaudRates) bauds.push_back(std::to_string(b));
    for (auto b : kDataBits) dataBits.push_back(std::to_string(b));
    for (float s : kStopBits) {
        char buf[16];
        std::snprintf(buf, sizeof buf, "%g", static_cast<double>(s));
        stopBits.emplace_back(buf);
    }
    fill(comm::kComPort, std::move(ports), 0);
    fill(comm::kBaudRate, std::move(bauds), 8);
    fill(comm::kParity, std::move(parities), 2);
    fill(comm::kDataBits, std::move(dataBits), 4);
    fill(comm::kStopBits, std::move(stopBits), 0);

    Ref<IVexilStringUpdateCtrl> c;
    if (!objects.empty() && objects[0]) objects[0]->QueryInterface(IID_IVexilStringUpdateCtrl, c.putVoid());
    if (c) {
        std::int16_t mode = 0, port = 0, bits = 0;
        std::int32_t baud = 0;
        float stop = 0;
        c->get_ConnectMode(&mode);
        mode_ = mode == 1 ? Mode::Tcp : Mode::Serial;
        Bstr address, comPort, parity;
        c->get_NetworkAddress(address.put());
        d.item(comm::kAddress).text = fromBstr(address.get());
        // The property holds ports above 32767 as negative numbers.
        if (succeeded(c->get_NetworkPort(&port)))
            d.item(comm::kPort).text = std::to_string(static_cast<std::uint16_t>(port));
        c->get_SerialComPort(comPort.put());
        const std::string portName = fromBstr(comPort.get());
        d.item(comm::kComPort).selected = -1;
        for (std::size_t i = 0; i < kComPorts.size(); ++i)
            if (kComPorts[i] == portName) d.item(comm::kComPort).selected = static_cast<int>(i);
        c->get_SerialBaudRate(&baud);
        d.item(comm::kBaudRate).selected = positionOf(kBaudRates, baud);
        c->get_SerialParity(parity.put());
        const std::string parityName = fromBstr(parity.get());
        d.item(comm::kParity).selected = -1;
        for (std::size_t i = 0; i < kParities.size(); ++i)
            if (kParities[i] == parityName) d.item(comm::kParity).selected = static_cast<int>(i);
        c->get_SerialDataBits(&bits);
        d.item(comm::kDataBits).selected = bits >= 4 && bits <= 8 ? bits - 4 : -1;
        c->get_SerialStopBits(&stop);
        d.item(comm::kStopBits).selected = positionOf(kStopBits, stop);
    }
    d.item(comm::kSerial).checked = mode_ == Mode::Serial;
    d.item(comm::kTcp).checked = mode_ == Mode::Tcp;
    showMode();
    setDirty(false);
}

void CommunicationPage::showMode() {
    DialogState& d = dialog();
    const bool serial = mode_ == Mode::Serial;
    d.item(comm::kFirstLabel).text = serial ? text::kComPortLabel : text::kAddressLabel;
    d.item(comm::kSecondLabel).text = serial ? text::kBaudRateLabel : text::kPortLabel;
    for (int id : {comm::kComPort, comm::kBaudRate, comm::kParity, comm::kDataBits, comm::kStopBits, comm::kParityLabel,
                   comm::kDataBitsLabel, comm::kStopBitsLabel})
        d.item(id).visible = serial;
    d.item(comm::kAddress).visible = !serial;
    d.item(comm::kPort).visible = !serial;
    refresh();
}

void CommunicationPage::clicked(int id) {
    if (id != comm::kSerial && id != comm::kTcp) return;
    mode_ = id == comm::kSerial ? Mode::Serial : Mode::Tcp;
    dialog().item(comm::kSerial).checked = mode_ == Mode::Serial;
    dialog().item(comm::kTcp).checked = mode_ == Mode::Tcp;
    showMode();
    setDirty(true);
}

void CommunicationPage::selectionChanged(int id, int index) {
    PageLogic::selectionChanged(id, index);
    if (id >= comm::kComPort && id <= comm::kStopBits) setDirty(true);
}

void CommunicationPage::textChanged(int id, std::string text) {
    PageLogic::textChanged(id, std::move(text));
    if (id == comm::kAddress || id == comm::kPort) setDirty(true);
}

HRESULT CommunicationPage::apply(std::span<IUnknown* const> objects) {
    for (IUnknown* object : objects) {
        if (!dirty()) break;
        if (HRESULT h = write(object); failed(h)) return h;
        setDirty(false);
    }
    return S_OK;
}

HRESULT CommunicationPage::write(IUnknown* object) {
    if (!object) return E_POINTER;
    Ref<IVexilStringUpdateCtrl> c;
    if (HRESULT h = object->QueryInterface(IID_IVexilStringUpdateCtrl, c.putVoid()); failed(h)) return h;
    const DialogState& d = dialog();
    // The setters' results are not examined: a value the control refuses
    // leaves its old one, as the control's own rules say.
    if (mode_ == Mode::Serial) {
        c->put_ConnectMode(0);
        const int port = d.item(comm::kComPort).selected;
        if (port < 0) return E_FAIL;
        c->put_SerialComPort(Bstr(fromAnsi(d.item(comm::kComPort).entries[static_cast<std::size_t>(port)])).get());
        const int baud = d.item(comm::kBaudRate).selected;
        if (baud < 0) return E_FAIL;
        c->put_SerialBaudRate(kBaudRates[static_cast<std::size_t>(baud)]);
        const int parity = d.item(comm::kParity).selected;
        if (parity < 0) return E_FAIL;
        c->put_SerialParity(Bstr(fromAnsi(d.item(comm::kParity).entries[static_cast<std::size_t>(parity)])).get());
        const int bits = d.item(comm::kDataBits).selected;
        if (bits < 0) return E_FAIL;
        c->put_SerialDataBits(kDataBits[static_cast<std::size_t>(bits)]);
        const int stop = d.item(comm::kStopBits).selected;
        if (stop < 0) return E_FAIL;
        c->put_SerialStopBits(kStopBits[static_cast<std::size_t>(stop)]);
        return S_OK;
    }
    const std::string portText = d.item(comm::kPort).text;
    long port = 0;
    if (!portText.empty() && !validPort(portText, port)) {
        warn(text::kPortOutOfRange, text::kCaption);
        return E_FAIL;
    }
    c->put_ConnectMode(1);
    const std::string address = d.readText(comm::kAddress, 100);
    if (address.empty()) return E_FAIL;
    c->put_NetworkAddress(Bstr(fromAnsi(address)).get());
    if (portText.empty()) return E_FAIL;
    c->put_NetworkPort(static_cast<std::int16_t>(static_cast<std::uint16_t>(port)));
    return S_OK;
}

}  // namespace vexil::str::pages
