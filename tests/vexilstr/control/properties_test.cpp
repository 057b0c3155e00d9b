/*
 * Checks the rules for the control's properties and how Initialize turns them into a link. The
 * setting tables are tried alone first, then the setters through a control, with the recording
 * events showing what was announced. Enabled is the odd one: it asks for leave before it changes
 * and makes the control dirty, while the custom properties do neither. Initialize reads the
 * connect mode, drops the link it had and asks the factory for a new one, which stays closed until
 * UpdateString needs it.
 */
#include <functional>

#include <gtest/gtest.h>

#include "control_fixture.h"
#include "vexilstr/control/control_texts.h"
#include "vexilstr/control/settings.h"

namespace vexil::str {
namespace {

using test::ControlFixture;

TEST(Settings, TablesMatchExactlyAndKeepTheValueOnRefusal) {
    ComPortSetting port;
    EXPECT_EQ(port.get(), "COM1");
    // Moves off the default first, so that a refusal which fell back to COM1 would be seen in the
    // loop below.
    EXPECT_TRUE(port.set("COM16"));
    // One past the last port, wrong case, a leading zero, no text and a trailing space: the match
    // is exact, with no trimming or folding.
    for (const char* bad : {"COM17", "com1", "COM01", "", "COM1 "}) {
        EXPECT_FALSE(port.set(bad)) << bad;
        EXPECT_EQ(port.get(), "COM16");
    }
    EXPECT_EQ(ComPortSetting("COM99").get(), "COM1");  // not an entry: the default

    ParitySetting parity;
    EXPECT_EQ(parity.letter(), 'N');
    EXPECT_TRUE(parity.set("Space"));
    EXPECT_EQ(parity.letter(), 'S');
    EXPECT_FALSE(parity.set("none"));
    // The letter is only derived from the name; it is not accepted as a name itself.
    EXPECT_FALSE(parity.set("N"));

    StopBitsSetting stop;
    EXPECT_TRUE(stop.set(1.5f));
    EXPECT_FALSE(stop.set(1.25f));
    // 1.5 and 1.25 have exact float values, so comparing with == is sound here.
    EXPECT_EQ(stop.get(), 1.5f);

    // One table for the whole process.
    EXPECT_EQ(ComPortSetting().table().data(), ComPortSetting("COM3").table().data());
    EXPECT_EQ(BaudRateSetting().table().size(), 16u);
}

TEST(Properties, ANewControlHasTheDefaults) {
    ControlFixture f;
    const StringUpdateControl& c = f.control;
    EXPECT_TRUE(c.Enabled());
    EXPECT_EQ(c.ConnectMode(), 0);
    // No address is a state of its own, apart from the empty string, which the control also
    // accepts and gives back.
    EXPECT_EQ(c.NetworkAddress(), std::nullopt);
    EXPECT_EQ(c.NetworkPort(), 3001);
    EXPECT_EQ(c.SerialComPort(), "COM1");
    EXPECT_EQ(c.SerialBaudRate(), 9600);
    EXPECT_EQ(c.SerialParity(), "None");
    EXPECT_EQ(c.SerialDataBits(), 8);
    EXPECT_EQ(c.SerialStopBits(), 1.0f);
    EXPECT_EQ(c.SignAddress(), 0);
    // A link exists only after Initialize has succeeded.
    EXPECT_EQ(c.link(), nullptr);
    EXPECT_FALSE(c.isDirty());
}

// One setter call on a new control with its outcome. After a refusal, holds compares with the
// default, since that is the value which must have survived.
struct PutCase {
    const char* what;
    // The id that a successful put must announce through changed().
    std::int32_t dispid;
    // std::function gives the table one type for lambdas that each have their own; their auto&
    // parameter becomes the plain or the const control.
    std::function<Result(StringUpdateControl&)> put;
    Result expected;
    std::function<bool(const StringUpdateControl&)> holds;  // what the control reads back
};

// A default Result means success, so its ok() also picks the branch for the notification check
// below.
const Result kOk{};
Result invalid(int id) { return Result{Status::InvalidArgument, id}; }

TEST(Properties, EachPutFollowsItsRuleAndNotifiesOnlyOnSuccess) {
    // The numeric cases sit on both sides of a limit, such as 255 and 256 for the sign address.
    // Setting ConnectMode to 0 leaves the value as it was and must still notify. For a port or
    // parity name, null and empty are different errors: null gives Unexpected with the setter's
    // own text, empty gives InvalidArgument. The network port has no lower limit at zero, so -1 is
    // taken.
    const PutCase cases[] = {
        {"ConnectMode 1", dispid::kConnectMode, [](auto& c) { return c.setConnectMode(1); }, kOk,
         [](auto& c) { return c.ConnectMode() == 1; }},
        {"ConnectMode 0", dispid::kConnectMode, [](auto& c) { return c.setConnectMode(0); }, kOk,
         [](auto& c) { return c.ConnectMode() == 0; }},
        {"ConnectMode 2", dispid::kConnectMode, [](auto& c) { return c.setConnectMode(2); },
         invalid(text::kBadConnectMode), [](auto& c) { return c.ConnectMode() == 0; }},
        {"ConnectMode -1", dispid::kConnectMode, [](auto& c) { return c.setConnectMode(-1); },
         invalid(text::kBadConnectMode), [](auto& c) { return c.ConnectMode() == 0; }},
        {"SignAddress 255", dispid::kSignAddress, [](auto& c) { return c.setSignAddress(255); }, kOk,
         [](auto& c) { return c.SignAddress() == 255; }},
        {"SignAddress 256", dispid::kSignAddress, [](auto& c) { return c.setSignAddress(256); },
         invalid(text::kBadSignAddress), [](auto& c) { return c.SignAddress() == 0; }},
        {"SignAddress -1", dispid::kSignAddress, [](auto& c) { return c.setSignAddress(-1); },
         invalid(text::kBadSignAddress), [](auto& c) { return c.SignAddress() == 0; }},
        {"SerialComPort COM16", dispid::kSerialComPort, [](auto& c) { return c.setSerialComPort(u"COM16"); }, kOk,
         [](auto& c) { return c.SerialComPort() == "COM16"; }},
        {"SerialComPort COM17", dispid::kSerialComPort, [](auto& c) { return c.setSerialComPort(u"COM17"); },
         invalid(text::kBadComPort), [](auto& c) { return c.SerialComPort() == "COM1"; }},
        {"SerialComPort com1", dispid::kSerialComPort, [](auto& c) { return c.setSerialComPort(u"com1"); },
         invalid(text::kBadComPort), [](auto& c) { return c.SerialComPort() == "COM1"; }},
        {"SerialComPort empty", dispid::kSerialComPort, [](auto& c) { return c.setSerialComPort(u""); },
         invalid(text::kBadComPort), [](auto& c) { return c.SerialComPort() == "COM1"; }},
        {"SerialComPort null", dispid::kSerialComPort, [](auto& c) { return c.setSerialComPort(std::nullopt); },
         Result{Status::Unexpected, text::kPutSerialComPort}, [](auto& c) { return c.SerialComPort() == "COM1"; }},
        {"SerialBaudRate 115200", dispid::kSerialBaudRate, [](auto& c) { return c.setSerialBaudRate(115200); }, kOk,
         [](auto& c) { return c.SerialBaudRate() == 115200; }},
        {"SerialBaudRate 9601", dispid::kSerialBaudRate, [](auto& c) { return c.setSerialBaudRate(9601); },
         invalid(text::kBadBaudRate), [](auto& c) { return c.SerialBaudRate() == 9600; }},
        {"SerialBaudRate 230400", dispid::kSerialBaudRate, [](auto& c) { return c.setSerialBaudRate(230400); },
         invalid(text::kBadBaudRate), [](auto& c) { return c.SerialBaudRate() == 9600; }},
        {"SerialParity Space", dispid::kSerialParity, [](auto& c) { return c.setSerialParity(u"Space"); }, kOk,
         [](auto& c) { return c.SerialParity() == "Space"; }},
        {"SerialParity none", dispid::kSerialParity, [](auto& c) { return c.setSerialParity(u"none"); },
         invalid(text::kBadParity), [](auto& c) { return c.SerialParity() == "None"; }},
        {"SerialParity N", dispid::kSerialParity, [](auto& c) { return c.setSerialParity(u"N"); },
         invalid(text::kBadParity), [](auto& c) { return c.SerialParity() == "None"; }},
        {"SerialParity null", dispid::kSerialParity, [](auto& c) { return c.setSerialParity(std::nullopt); },
         Result{Status::Unexpected, text::kPutSerialParity}, [](auto& c) { return c.SerialParity() == "None"; }},
        {"SerialDataBits 4", dispid::kSerialDataBits, [](auto& c) { return c.setSerialDataBits(4); }, kOk,
         [](auto& c) { return c.SerialDataBits() == 4; }},
        {"SerialDataBits 3", dispid::kSerialDataBits, [](auto& c) { return c.setSerialDataBits(3); },
         invalid(text::kBadDataBits), [](auto& c) { return c.SerialDataBits() == 8; }},
        {"SerialDataBits 9", dispid::kSerialDataBits, [](auto& c) { return c.setSerialDataBits(9); },
         invalid(text::kBadDataBits), [](auto& c) { return c.SerialDataBits() == 8; }},
        {"SerialStopBits 1.5", dispid::kSerialStopBits, [](auto& c) { return c.setSerialStopBits(1.5f); }, kOk,
         [](auto& c) { return c.SerialStopBits() == 1.5f; }},
        {"SerialStopBits 1.25", dispid::kSerialStopBits, [](auto& c) { return c.setSerialStopBits(1.25f); },
         invalid(text::kBadStopBits), [](auto& c) { return c.SerialStopBits() == 1.0f; }},
        {"NetworkPort -1", dispid::kNetworkPort, [](auto& c) { return c.setNetworkPort(-1); }, kOk,
         [](auto& c) { return c.NetworkPort() == -1; }},
        {"NetworkAddress", dispid::kNetworkAddress, [](auto& c) { return c.setNetworkAddress(u"sign.local"); }, kOk,
         [](auto& c) { return c.NetworkAddress() == u"sign.local"; }},
        {"NetworkAddress empty", dispid::kNetworkAddress, [](auto& c) { return c.setNetworkAddress(u""); }, kOk,
         [](auto& c) { return c.NetworkAddress() == u""; }},
    };
    for (const PutCase& pc : cases) {
        // A new fixture for each case keeps the defaults valid and the list of changes empty
        // before the put.
        ControlFixture f;
        EXPECT_EQ(pc.put(f.control), pc.expected) << pc.what;
        EXPECT_TRUE(pc.holds(f.control)) << pc.what;
        // Compares the whole list, so a second notification or one with another id fails as well.
        if (pc.expected.ok()) EXPECT_EQ(f.events.changes, std::vector<std::int32_t>{pc.dispid}) << pc.what;
        else EXPECT_TRUE(f.events.changes.empty()) << pc.what;
        // Custom properties neither ask first nor make the control dirty.
        EXPECT_TRUE(f.events.requests.empty()) << pc.what;
        EXPECT_FALSE(f.control.isDirty()) << pc.what;
    }
}

TEST(Properties, StringsConvertToTheAnsiCodePage) {
    ControlFixture f;
    // U+20AC is byte 0x80 in Windows-1252: not a port name either way.
    EXPECT_EQ(f.control.setSerialComPort(u"COM\u20AC"), invalid(text::kBadComPort));
    // The address is stored without conversion; it becomes single-byte text only when that is
    // needed, as for the factory in Initialize.
    ASSERT_TRUE(f.control.setNetworkAddress(u"h\u00F6st").ok());
    EXPECT_EQ(*f.control.NetworkAddress(), u"h\u00F6st");  // kept wide
    // One wide character becomes the one byte F6. The hex escape ends there because s is not a hex
    // digit.
    EXPECT_EQ(ansiText(u"h\u00F6st"), "h\xF6st");
    // Null is a valid value here and clears the address, unlike for the port and parity names.
    ASSERT_TRUE(f.control.setNetworkAddress(std::nullopt).ok());
    EXPECT_EQ(f.control.NetworkAddress(), std::nullopt);
}

TEST(Properties, EnabledAsksFirstAndMarksDirty) {
    ControlFixture f;
    f.events.allowEdit = false;
    EXPECT_EQ(f.control.setEnabled(false).status, Status::Refused);
    EXPECT_TRUE(f.control.Enabled());
    // The request is made although the answer is no; the value, the change list and the dirty flag
    // must then stay untouched.
    EXPECT_EQ(f.events.requests, std::vector<std::int32_t>{dispid::kEnabled});
    EXPECT_TRUE(f.events.changes.empty());
    EXPECT_FALSE(f.control.isDirty());

    f.events.allowEdit = true;
    ASSERT_TRUE(f.control.setEnabled(false).ok());
    EXPECT_FALSE(f.control.Enabled());
    EXPECT_TRUE(f.control.isDirty());
    // The events still hold the record of the refused try, so a single entry here, and one view
    // and one data notice below, prove that only the second put reported anything.
    EXPECT_EQ(f.events.changes, std::vector<std::int32_t>{dispid::kEnabled});
    EXPECT_EQ(f.events.views, 1);
    EXPECT_EQ(f.events.data, 1);
}

TEST(Initialize, MakesTheLinkOfTheModeAndReplacesAnOpenOne) {
    ControlFixture f;
    ASSERT_TRUE(f.control.Initialize().ok());
    EXPECT_EQ(f.links.serialMade, 1);
    EXPECT_EQ(f.links.lastSettings, &f.control.serialSettings());  // the settings themselves, not a copy
    // Sends something so that the link is open. The close counted further down then shows that
    // Initialize closes an open link before it lets it go.
    ASSERT_TRUE(f.control.UpdateString(u"A", u"x", 1, 0).ok());
    ASSERT_TRUE(f.control.link()->IsOpen());

    // TCP/IP without an address: the old link is gone, no new one is made.
    ASSERT_TRUE(f.control.setConnectMode(1).ok());
    // The failure comes after the old link was given up, so the control ends with no link rather
    // than with one of the wrong mode. The factory is not asked, as tcpMade stays 0.
    EXPECT_EQ(f.control.Initialize(), (Result{Status::Unexpected, text::kInitializeFault}));
    EXPECT_EQ(f.control.link(), nullptr);
    EXPECT_EQ(f.links.log.closes, 1);
    EXPECT_EQ(f.links.log.destroyed, 1);
    EXPECT_EQ(f.links.tcpMade, 0);

    ASSERT_TRUE(f.control.setNetworkAddress(u"127.0.0.1").ok());
    ASSERT_TRUE(f.control.setNetworkPort(-1).ok());
    // The earlier failure does not stick: with an address set, the same control can be initialized
    // again.
    ASSERT_TRUE(f.control.Initialize().ok());
    EXPECT_EQ(f.links.tcpAddress, "127.0.0.1");
    // The port property is signed with 16 bits, and its bits are read as unsigned for the link: -1
    // is FFFF, or 65535. Ports above 32767 are therefore set as negative numbers.
    EXPECT_EQ(f.links.tcpPort, 65535);
    EXPECT_FALSE(f.control.link()->IsOpen());  // Initialize opens nothing
}

TEST(Initialize, FailuresLeaveNoLink) {
    ControlFixture f;
    f.links.makeNothing = true;
    // A factory that returns null and one that throws, as below, are reported with different
    // texts.
    EXPECT_EQ(f.control.Initialize(), (Result{Status::Unexpected, text::kNoLink}));
    EXPECT_EQ(f.control.link(), nullptr);
    // Arguments that are in order still fail when there is no link, with the same result as a sign
    // that cannot be reached.
    EXPECT_EQ(f.control.UpdateString(u"A", u"x", 1, 0), (Result{Status::Failed, text::kNoSign}));

    // Must be cleared first, since the recording factory returns null before it gets to the throw.
    f.links.makeNothing = false;
    f.links.throwOnMake = true;
    EXPECT_EQ(f.control.Initialize(), (Result{Status::Unexpected, text::kInitializeFault}));
}

}  // namespace
}  // namespace vexil::str
