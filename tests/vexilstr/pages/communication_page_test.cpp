// The communication page: initialisation from the control, mode switching,
// dirty rules and Apply with its order and its stops.
#include "vexilstr/pages/communication_page.h"

#include "page_fixture.h"
#include "platform/com/ole.h"

namespace vexil::str::test {
namespace {

using namespace pages;
namespace id = pages::comm;

// The items shown in serial mode alone. The first two labels are missing on purpose: both modes
// share them and change their text, such as "&Com Port:" to "&IP Address:".
const int kSerialItems[] = {id::kComPort,  id::kBaudRate,    id::kParity,        id::kDataBits,
                            id::kStopBits, id::kParityLabel, id::kDataBitsLabel, id::kStopBitsLabel};

// The control is given values away from the list defaults before the page opens, so a list that
// ignored the control would show the wrong row. Rows count from 0: COM12 is row 11, and 7 data
// bits is row 3 because that list starts at 4.
TEST(CommunicationPage, OpensWithTheControlsValuesSelected) {
    auto c = newControl();
    c->put_SerialComPort(Bstr(u"COM12").get());
    c->put_SerialBaudRate(115200);
    c->put_SerialParity(Bstr(u"Mark").get());
    c->put_SerialDataBits(7);
    c->put_SerialStopBits(2.0f);
    PageUnderTest p(makeCommunicationPage());
    p.open(c.get());
    EXPECT_EQ(p.item(id::kComPort).entries.size(), 16u);
    EXPECT_EQ(p.item(id::kComPort).selected, 11);
    EXPECT_EQ(p.item(id::kBaudRate).entries[13], "115200");
    EXPECT_EQ(p.item(id::kBaudRate).selected, 13);
    EXPECT_EQ(p.item(id::kParity).selected, 3);
    EXPECT_EQ(p.item(id::kDataBits).selected, 3);
    EXPECT_EQ(p.item(id::kStopBits).entries, (std::vector<std::string>{"1", "1.5", "2"}));
    EXPECT_EQ(p.item(id::kStopBits).selected, 2);
    EXPECT_TRUE(p.item(id::kSerial).checked);
    EXPECT_FALSE(p.item(id::kTcp).checked);
    EXPECT_EQ(p.item(id::kFirstLabel).text, "&Com Port:");
    EXPECT_EQ(p.item(id::kSecondLabel).text, "&Baud Rate:");
    EXPECT_FALSE(p.item(id::kAddress).visible);
    // Filling the items from the control doesn't count as an edit, so a page that has just opened
    // has nothing to apply.
    EXPECT_FALSE(p.logic->dirty());
    EXPECT_GT(p.view.refreshes, 0);
}

TEST(CommunicationPage, AnObjectWithoutTheControlsInterfaceLeavesTheListDefaultsAndFailsApply) {
    // Lives on the stack and refuses every interface. The constant counts are enough because the
    // test's scope, not a reference count, ends its life.
    struct Plain final : IUnknown {
        HRESULT QueryInterface(const IID&, void** out) override {
            *out = nullptr;
            return E_NOINTERFACE;
        }
        ULONG AddRef() override { return 1; }
        ULONG Release() override { return 1; }
    } plain;
    PageUnderTest p(makeCommunicationPage());
    p.open(&plain);
    EXPECT_EQ(p.item(id::kComPort).selected, 0);
    EXPECT_EQ(p.item(id::kBaudRate).selected, 8);  // 19200
    EXPECT_EQ(p.item(id::kParity).selected, 2);
    EXPECT_EQ(p.item(id::kDataBits).selected, 4);
    EXPECT_EQ(p.item(id::kStopBits).selected, 0);
    // The edit is needed to reach the failure: Apply on a clean page returns S_OK without writing
    // anything.
    p.logic->selectionChanged(id::kBaudRate, 6);
    EXPECT_EQ(p.apply({&plain}), E_NOINTERFACE);
    // A failed Apply keeps the page dirty, so the edit is still waiting to be applied.
    EXPECT_TRUE(p.logic->dirty());
}

TEST(CommunicationPage, TcpModeShowsTheEditsAndSwitchingToSerialSwapsThemAndDirties) {
    auto c = newControl();
    c->put_ConnectMode(1);
    c->put_NetworkAddress(Bstr(u"127.0.0.1").get());
    // The property is a signed 16-bit number holding an unsigned port, so the page has to add
    // 65536 to a negative value: -1 becomes 65535.
    c->put_NetworkPort(-1);  // port 65535
    PageUnderTest p(makeCommunicationPage());
    p.open(c.get());
    EXPECT_TRUE(p.item(id::kTcp).checked);
    EXPECT_TRUE(p.item(id::kAddress).visible);
    EXPECT_TRUE(p.item(id::kPort).visible);
    for (int i : kSerialItems) EXPECT_FALSE(p.item(i).visible) << i;
    EXPECT_EQ(p.item(id::kAddress).text, "127.0.0.1");
    EXPECT_EQ(p.item(id::kPort).text, "65535");
    EXPECT_EQ(p.item(id::kFirstLabel).text, "&IP Address:");
    EXPECT_EQ(p.item(id::kSecondLabel).text, "&Port:");
    EXPECT_TRUE(p.status.empty());

    // The click swaps the visible items at once, but the control keeps its old mode until Apply.
    p.logic->clicked(id::kSerial);
    EXPECT_TRUE(p.item(id::kSerial).checked);
    EXPECT_FALSE(p.item(id::kTcp).checked);
    EXPECT_FALSE(p.item(id::kAddress).visible);
    EXPECT_FALSE(p.item(id::kPort).visible);
    for (int i : kSerialItems) EXPECT_TRUE(p.item(i).visible) << i;
    EXPECT_EQ(p.item(id::kFirstLabel).text, "&Com Port:");
    EXPECT_TRUE(p.logic->dirty());
    // The site hears "dirty, validate" once; a second change tells nothing new.
    p.logic->selectionChanged(id::kParity, 1);
    EXPECT_EQ(p.status, (std::vector<std::uint32_t>{PROPPAGESTATUS_DIRTY | PROPPAGESTATUS_VALIDATE}));
    ASSERT_EQ(p.apply({c.get()}), S_OK);
    // The added 0 is the page telling its site that it is clean again after a successful Apply.
    EXPECT_EQ(p.status, (std::vector<std::uint32_t>{PROPPAGESTATUS_DIRTY | PROPPAGESTATUS_VALIDATE, 0}));
    // Starts at -1 so that a getter that stored nothing couldn't pass for serial mode, which is 0.
    std::int16_t mode = -1;
    c->get_ConnectMode(&mode);
    EXPECT_EQ(mode, 0);
    EXPECT_EQ(stringOf(&IVexilStringUpdateCtrl::get_SerialParity, *c), u"Odd");
}

TEST(CommunicationPage, StopBitsOfOnePointFiveRoundTrip) {
    auto c = newControl();
    PageUnderTest p(makeCommunicationPage());
    p.open(c.get());
    // The arguments are list rows, not values: stop bits row 1 is 1.5, port row 2 is COM3, baud
    // row 0 is 110 and data bits row 0 is 4.
    p.logic->selectionChanged(id::kStopBits, 1);
    p.logic->selectionChanged(id::kComPort, 2);
    p.logic->selectionChanged(id::kBaudRate, 0);
    p.logic->selectionChanged(id::kDataBits, 0);
    ASSERT_EQ(p.apply({c.get()}), S_OK);
    float stop = 0;
    c->get_SerialStopBits(&stop);
    // Exact comparison is fine here, since 1.5 has an exact float form.
    EXPECT_EQ(stop, 1.5f);
    std::int32_t baud = 0;
    c->get_SerialBaudRate(&baud);
    EXPECT_EQ(baud, 110);
    std::int16_t bits = 0;
    c->get_SerialDataBits(&bits);
    EXPECT_EQ(bits, 4);
    EXPECT_EQ(stringOf(&IVexilStringUpdateCtrl::get_SerialComPort, *c), u"COM3");

    // A second page on the same control has nothing from the first page to go by, so the rows it
    // selects come from what was stored.
    PageUnderTest again(makeCommunicationPage());
    again.open(c.get());
    EXPECT_EQ(again.item(id::kStopBits).selected, 1);
    EXPECT_EQ(again.item(id::kComPort).selected, 2);
}

// Apply writes the connect mode, then the address, then the port, and stops at the first failure
// without undoing earlier writes. So the mode becomes 1 although Apply fails, and the valid port
// 4000 is not reached.
TEST(CommunicationPage, AnEmptyAddressStopsApplyAfterTheConnectMode) {
    auto c = newControl();
    PageUnderTest p(makeCommunicationPage());
    p.open(c.get());
    p.logic->clicked(id::kTcp);
    p.logic->textChanged(id::kPort, "4000");
    EXPECT_EQ(p.apply({c.get()}), E_FAIL);
    std::int16_t mode = 0, port = 0;
    c->get_ConnectMode(&mode);
    c->get_NetworkPort(&port);
    EXPECT_EQ(mode, 1);
    EXPECT_EQ(port, 3001);
    // "<null>" is what stringOf gives for a null string, so the address was left unset and not
    // stored as empty text.
    EXPECT_EQ(stringOf(&IVexilStringUpdateCtrl::get_NetworkAddress, *c), u"<null>");
    EXPECT_TRUE(p.logic->dirty());
    // An empty field fails silently, unlike a port that is out of range, which brings up a message
    // box.
    EXPECT_TRUE(p.view.messages.empty());

    // An empty port stops after the address.
    p.logic->textChanged(id::kAddress, "sign.example");
    p.logic->textChanged(id::kPort, "");
    EXPECT_EQ(p.apply({c.get()}), E_FAIL);
    EXPECT_EQ(stringOf(&IVexilStringUpdateCtrl::get_NetworkAddress, *c), u"sign.example");
    c->get_NetworkPort(&port);
    EXPECT_EQ(port, 3001);
}

// The port's text is checked before the first write: after a refusal even the connect mode is
// still 0. This differs from an empty port, which is found only after the mode and the address
// have been stored.
TEST(CommunicationPage, APortOutsideTheRangeIsRefusedWithAMessageAndNothingWritten) {
    struct Case {
        const char* text;
        bool accepted;
        std::int16_t stored;
    };
    // The accepted rows include both ends of the range, 1 and 65535. Ports above 32767 are stored
    // as negative numbers: 32768 - 65536 = -32768, and 65535 - 65536 = -1. The stored column isn't
    // used for refused rows.
    const Case cases[] = {{"70000", false, 0}, {"0", false, 0},     {"12a", false, 0},      {"-5", false, 0},
                          {"1", true, 1},      {"65535", true, -1}, {"32768", true, -32768}};
    for (const Case& k : cases) {
        // A new control for each row puts the mode back to 0 and the port to 3001, the values a
        // refusal has to leave alone.
        auto c = newControl();
        PageUnderTest p(makeCommunicationPage());
        p.open(c.get());
        p.logic->clicked(id::kTcp);
        p.logic->textChanged(id::kAddress, "127.0.0.1");
        p.logic->textChanged(id::kPort, k.text);
        const HRESULT h = p.apply({c.get()});
        std::int16_t mode = -1, port = 0;
        c->get_ConnectMode(&mode);
        c->get_NetworkPort(&port);
        if (k.accepted) {
            EXPECT_EQ(h, S_OK) << k.text;
            EXPECT_EQ(port, k.stored) << k.text;
            EXPECT_TRUE(p.view.messages.empty()) << k.text;
        } else {
            EXPECT_EQ(h, E_FAIL) << k.text;
            EXPECT_EQ(mode, 0) << k.text;
            EXPECT_EQ(port, 3001) << k.text;
            // Fatal, because the first message and caption are read next.
            ASSERT_EQ(p.view.messages.size(), 1u) << k.text;
            EXPECT_EQ(p.view.messages[0], "Invalid port, port must be a number between 1 and 65535.");
            EXPECT_EQ(p.view.captions[0], "Vexil String Update Control");
            EXPECT_TRUE(p.logic->dirty());
        }
    }
}

TEST(CommunicationPage, ApplyWritesTheFirstObjectAndPassesOverTheRest) {
    auto first = newControl(), second = newControl();
    PageUnderTest p(makeCommunicationPage());
    p.open(first.get());
    p.logic->selectionChanged(id::kComPort, 1);
    ASSERT_EQ(p.apply({first.get(), second.get()}), S_OK);
    EXPECT_EQ(stringOf(&IVexilStringUpdateCtrl::get_SerialComPort, *first), u"COM2");
    // COM1 is the value a new control starts with, so the second object was not written.
    EXPECT_EQ(stringOf(&IVexilStringUpdateCtrl::get_SerialComPort, *second), u"COM1");
    // The baud rate list opened on the control's 9600, not the list default.
    std::int32_t baud = 0;
    first->get_SerialBaudRate(&baud);
    EXPECT_EQ(baud, 9600);
    // A clean page writes nothing.
    first->put_SerialComPort(Bstr(u"COM9").get());
    // The page still has COM2 selected while the control was changed to COM9 directly. COM9
    // surviving shows that the clean page skipped its writes.
    EXPECT_EQ(p.apply({first.get()}), S_OK);
    EXPECT_EQ(stringOf(&IVexilStringUpdateCtrl::get_SerialComPort, *first), u"COM9");
}

TEST(CommunicationPage, AListWithoutSelectionEndsTheSerialWrites) {
    auto c = newControl();
    c->put_ConnectMode(1);
    PageUnderTest p(makeCommunicationPage());
    p.open(c.get());
    p.logic->clicked(id::kSerial);
    p.logic->selectionChanged(id::kComPort, 4);
    // Row -1 means that nothing is selected. The writes go port, baud rate, parity whatever the
    // order of the edits: the baud rate is chosen after the parity here and is still stored, while
    // the parity keeps its old "None".
    p.logic->selectionChanged(id::kParity, -1);
    p.logic->selectionChanged(id::kBaudRate, 10);
    EXPECT_EQ(p.apply({c.get()}), E_FAIL);
    std::int16_t mode = -1, bits = 0;
    std::int32_t baud = 0;
    c->get_ConnectMode(&mode);
    c->get_SerialBaudRate(&baud);
    c->get_SerialDataBits(&bits);
    EXPECT_EQ(mode, 0);
    EXPECT_EQ(stringOf(&IVexilStringUpdateCtrl::get_SerialComPort, *c), u"COM5");
    EXPECT_EQ(baud, 38400);
    EXPECT_EQ(stringOf(&IVexilStringUpdateCtrl::get_SerialParity, *c), u"None");
    // Some values are already in the control, but the page stays dirty because Apply didn't
    // finish.
    EXPECT_TRUE(p.logic->dirty());
}

// Horizontal units are multiplied by the font width over 4, vertical ones by its height over 8.
// The first case fits rounding the edges and not the size: left 129 * 6 / 4 = 193.5 gives 194,
// right 184 * 6 / 4 = 276, so the width is 82, where rounding 82.5 itself would give 83.
TEST(Dialog, DialogUnitsBecomePixelsOfTheFont) {
    EXPECT_EQ(toPixels({129, 23, 55, 46}, {6, 13}), (PixelRect{194, 37, 82, 75}));
    EXPECT_EQ(toPixels({0, 0, 210, 126}, {6, 13}), (PixelRect{0, 0, 315, 205}));
    EXPECT_EQ(toPixels({0, 0, 210, 126}, {8, 16}), (PixelRect{0, 0, 420, 252}));
}

}  // namespace
}  // namespace vexil::str::test
