/*
 * Saves a control's properties to a byte string and loads them into a second control, through a
 * reader that walks the string. A whole stream must restore the values and leave the control
 * clean. The saved bytes are also compared with a fixed layout, then damaged in chosen places to
 * tell apart a refused value, a short read and a bad format. A load works value by value, so what
 * was read before a refused value stays in the control.
 */
#include <cstring>

#include <gtest/gtest.h>

#include "control_fixture.h"
#include "vexilstr/control/control_texts.h"
#include "vexilstr/control/property_stream.h"

namespace vexil::str {
namespace {

using test::ControlFixture;

// Both arguments are captured by reference and must outlive the reader. A request for more than is
// left copies nothing and leaves pos where it was, so pos never passes the end and the subtraction
// cannot wrap.
ByteReader readerOf(const std::string& data, std::size_t& pos) {
    return [&data, &pos](void* buffer, std::size_t n) {
        if (data.size() - pos < n) return false;
        std::memcpy(buffer, data.data() + pos, n);
        pos += n;
        return true;
    };
}

// Gives the ten properties values that differ from a new control's, so one that was not saved or
// loaded would show. It returns void because ASSERT_TRUE needs that.
void setAll(StringUpdateControl& c) {
    ASSERT_TRUE(c.setEnabled(false).ok());
    ASSERT_TRUE(c.setSignAddress(42).ok());
    ASSERT_TRUE(c.setConnectMode(1).ok());
    ASSERT_TRUE(c.setNetworkAddress(u"sign-\u00E9.example").ok());
    ASSERT_TRUE(c.setNetworkPort(-2).ok());
    ASSERT_TRUE(c.setSerialComPort(u"COM12").ok());
    ASSERT_TRUE(c.setSerialBaudRate(115200).ok());
    ASSERT_TRUE(c.setSerialParity(u"Mark").ok());
    ASSERT_TRUE(c.setSerialDataBits(7).ok());
    ASSERT_TRUE(c.setSerialStopBits(1.5f).ok());
}

TEST(Persistence, ARoundTripGivesEveryValueBackAndLeavesTheControlClean) {
    ControlFixture a;
    setAll(a.control);
    const std::string saved = saveProperties(a.control);

    ControlFixture b;
    std::size_t pos = 0;
    const LoadOutcome out = loadProperties(b.control, readerOf(saved, pos));
    ASSERT_EQ(out.status, LoadStatus::Ok);
    // A stream may hold more data after the properties, so the loader must not read ahead.
    EXPECT_EQ(pos, saved.size());  // exactly its own bytes are read
    EXPECT_FALSE(b.control.Enabled());
    EXPECT_EQ(b.control.SignAddress(), 42);
    EXPECT_EQ(b.control.ConnectMode(), 1);
    EXPECT_EQ(b.control.NetworkAddress(), u"sign-\u00E9.example");
    EXPECT_EQ(b.control.NetworkPort(), -2);
    EXPECT_EQ(b.control.SerialComPort(), "COM12");
    EXPECT_EQ(b.control.SerialBaudRate(), 115200);
    EXPECT_EQ(b.control.SerialParity(), "Mark");
    EXPECT_EQ(b.control.SerialDataBits(), 7);
    EXPECT_EQ(b.control.SerialStopBits(), 1.5f);
    EXPECT_FALSE(b.control.isDirty());
    // The values went through the setters, so the sinks heard of them.
    EXPECT_EQ(b.events.changes.size(), 10u);
}

TEST(Persistence, LayoutKeepsTheMapOrderTypesAndRawExtent) {
    ControlFixture f;
    const std::string s = saveProperties(f.control);
    // version, _cx, _cy
    EXPECT_EQ(s.substr(0, 10), std::string("\x00\x01\x4F\x03\x00\x00\x4F\x03\x00\x00", 10));
    // Enabled as VT_BOOL true, SignAddress as VT_I2 0, ConnectMode VT_I2 0, NetworkAddress a null VT_BSTR.
    EXPECT_EQ(s.substr(10, 18),
              std::string("\x0B\x00\xFF\xFF\x02\x00\x00\x00\x02\x00\x00\x00\x08\x00\xFF\xFF\xFF\xFF", 18));
}

TEST(Persistence, ARefusedValueFailsTheLoadAndKeepsTheOldValue) {
    ControlFixture a;
    ASSERT_TRUE(a.control.setSignAddress(7).ok());
    std::string saved = saveProperties(a.control);
    // Put COM17 where COM1 stands: "C\0O\0M\01\0" becomes "C\0O\0M\07\0" ... with one unit more.
    const std::string com1("C\0O\0M\0"
                           "1\0",
                           8);
    const auto at = saved.find(com1);
    ASSERT_NE(at, std::string::npos);
    // Starts four bytes early to take in the length, which counts units: 4 + 8 bytes go out, and 4
    // + 10 come in with a length of 5.
    saved.replace(at - 4, 12,
                  std::string("\x05\x00\x00\x00"
                              "C\0O\0M\0"
                              "1\0"
                              "7\0",
                              14));

    ControlFixture b;
    std::size_t pos = 0;
    const LoadOutcome out = loadProperties(b.control, readerOf(saved, pos));
    EXPECT_EQ(out.status, LoadStatus::Refused);
    EXPECT_EQ(out.refused, (Result{Status::InvalidArgument, text::kBadComPort}));
    EXPECT_EQ(b.control.SerialComPort(), "COM1");
    EXPECT_EQ(b.control.SignAddress(), 7);  // loaded before the refused value
    EXPECT_EQ(b.control.SerialBaudRate(), 9600);
}

TEST(Persistence, ShortOrForeignDataIsRefused) {
    ControlFixture a;
    const std::string saved = saveProperties(a.control);
    // The cuts leave no data at all, a header of ten bytes that lacks its last one, and a final
    // value that lacks one byte.
    for (std::size_t cut : {std::size_t{0}, std::size_t{9}, saved.size() - 1}) {
        ControlFixture b;
        const std::string part = saved.substr(0, cut);
        std::size_t pos = 0;
        EXPECT_EQ(loadProperties(b.control, readerOf(part, pos)).status, LoadStatus::ShortRead) << cut;
    }
    std::string wrong = saved;
    wrong[0] = 2;
    ControlFixture b;
    std::size_t pos = 0;
    EXPECT_EQ(loadProperties(b.control, readerOf(wrong, pos)).status, LoadStatus::BadFormat);
    std::string tag = saved;
    tag[10] = 3;  // Enabled tagged as VT_I4
    // The load before has moved pos, so it must go back to the start of the stream.
    pos = 0;
    EXPECT_EQ(loadProperties(b.control, readerOf(tag, pos)).status, LoadStatus::BadFormat);
}

}  // namespace
}  // namespace vexil::str
