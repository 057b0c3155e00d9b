#include <cmath>

#include <gtest/gtest.h>

#include "platform/com/bstr.h"
#include "platform/com/com_types.h"
#include "platform/com/variant.h"

namespace vexil::com {
namespace {

constexpr GUID kControl{0xB92B9E5D, 0x989D, 0x11D4, {0xB2, 0xBF, 0x00, 0x10, 0x5A, 0xD4, 0x40, 0x20}};

TEST(Guid, TextFormRoundTripsInTheRegistryForm) {
    EXPECT_EQ(guidToString(kControl), "{B92B9E5D-989D-11D4-B2BF-00105AD44020}");
    EXPECT_EQ(guidFromString("{b92b9e5d-989d-11d4-b2bf-00105ad44020}"), kControl);
    EXPECT_EQ(guidFromString("B92B9E5D-989D-11D4-B2BF-00105AD44020"), kControl);
}

TEST(Guid, MalformedTextsAreRefused) {
    for (const char* bad : {"", "{B92B9E5D-989D-11D4-B2BF-00105AD4402}", "{B92B9E5D-989D-11D4-B2BF-00105AD440200}",
                            "{B92B9E5D989D-11D4-B2BF-00105AD44020-}", "{G92B9E5D-989D-11D4-B2BF-00105AD44020}",
                            "(B92B9E5D-989D-11D4-B2BF-00105AD44020)", "B92B9E5D-989D-11D4-B2BF00-105AD44020"})
        EXPECT_FALSE(guidFromString(bad)) << bad;
}

TEST(Bstr, NullAndEmptyDifferAndLengthsCountCharacters) {
    Bstr empty(u"");
    ASSERT_NE(empty.get(), nullptr);
    EXPECT_EQ(SysStringLen(empty.get()), 0u);
    EXPECT_EQ(empty.get()[0], u'\0');
    EXPECT_EQ(bstrView(nullptr), std::nullopt);
    EXPECT_EQ(SysAllocString(nullptr), nullptr);
    EXPECT_EQ(SysStringLen(nullptr), 0u);

    // A BSTR may hold NUL characters; its length comes from the prefix.
    const char16_t with[] = {u'a', u'\0', u'b'};
    Bstr b = Bstr::adopt(SysAllocStringLen(with, 3));
    EXPECT_EQ(SysStringLen(b.get()), 3u);
    EXPECT_EQ(SysStringByteLen(b.get()), 6u);
    EXPECT_EQ(*b.view(), std::u16string_view(with, 3));
    EXPECT_EQ(b.get()[3], u'\0');

    Bstr odd = Bstr::adopt(SysAllocStringByteLen("abc", 3));
    EXPECT_EQ(SysStringByteLen(odd.get()), 3u);
    EXPECT_EQ(SysStringLen(odd.get()), 1u);
}

TEST(Bstr, AnsiFormStopsAtTheFirstNulAndUsesWindows1252) {
    const char16_t with[] = {u'C', u'O', u'M', u'1', u'\0', u'x'};
    EXPECT_EQ(toAnsi(std::u16string_view(with, 6)), "COM1");
    EXPECT_EQ(toAnsi(std::nullopt), "");
    EXPECT_EQ(toAnsi(u"\u20ACx\u4E00"), "\x80x?");
    EXPECT_EQ(fromAnsi("\x80\xE9"), u"\u20AC\u00E9");
}

struct Conversion {
    VARIANT (*make)();
    VARTYPE to;
    HRESULT result;
    double number;                   // expected value of a numeric or boolean result
    const char16_t* text = nullptr;  // expected text of a VT_BSTR result
};

VARIANT i4(std::int32_t v) {
    VARIANT x;
    variantInit(x);
    x.vt = VT_I4;
    x.lVal = v;
    return x;
}
VARIANT r4(float v) {
    VARIANT x;
    variantInit(x);
    x.vt = VT_R4;
    x.fltVal = v;
    return x;
}
VARIANT text(const char16_t* s) {
    VARIANT x;
    variantInit(x);
    x.vt = VT_BSTR;
    x.bstrVal = SysAllocString(s);
    return x;
}
VARIANT boolean(bool b) {
    VARIANT x;
    variantInit(x);
    x.vt = VT_BOOL;
    x.boolVal = b ? VARIANT_TRUE : VARIANT_FALSE;
    return x;
}

double numberOf(const VARIANT& v) {
    switch (v.vt) {
    case VT_I2: return v.iVal;
    case VT_I4: return v.lVal;
    case VT_R4: return v.fltVal;
    case VT_BOOL: return v.boolVal;
    default: return NAN;
    }
}

TEST(Variant, ChangeTypeConvertsAsTheControlsCallersNeed) {
    const Conversion cases[] = {
        {[] { return i4(255); }, VT_I2, S_OK, 255},
        {[] { return i4(40000); }, VT_I2, DISP_E_OVERFLOW, 0},
        {[] { return i4(-32768); }, VT_I2, S_OK, -32768},
        {[] { return r4(2.5f); }, VT_I2, S_OK, 2},  // halves go to the even value
        {[] { return r4(3.5f); }, VT_I4, S_OK, 4},
        {[] { return r4(1.5f); }, VT_BSTR, S_OK, 0, u"1.5"},
        {[] { return i4(9600); }, VT_BSTR, S_OK, 0, u"9600"},
        {[] { return text(u" 115200 "); }, VT_I4, S_OK, 115200},
        {[] { return text(u"1.5"); }, VT_R4, S_OK, 1.5},
        {[] { return text(u"COM1"); }, VT_I2, DISP_E_TYPEMISMATCH, 0},
        {[] { return text(u""); }, VT_I2, DISP_E_TYPEMISMATCH, 0},
        {[] { return text(u"true"); }, VT_BOOL, S_OK, VARIANT_TRUE},
        {[] { return text(u"0"); }, VT_BOOL, S_OK, VARIANT_FALSE},
        {[] { return i4(2); }, VT_BOOL, S_OK, VARIANT_TRUE},
        {[] { return boolean(true); }, VT_I2, S_OK, -1},
        {[] { return boolean(true); }, VT_BSTR, S_OK, 0, u"-1"},
        {[] {
             VARIANT e;
             variantInit(e);
             return e;
         },
         VT_I4, S_OK, 0},
        {[] {
             VARIANT n;
             variantInit(n);
             n.vt = VT_NULL;
             return n;
         },
         VT_I4, DISP_E_TYPEMISMATCH, 0},
    };
    int row = 0;
    for (const Conversion& c : cases) {
        VARIANT src = c.make();
        VARIANT dst;
        variantInit(dst);
        EXPECT_EQ(changeType(dst, src, 0, c.to), c.result) << "row " << row;
        if (c.result == S_OK) {
            EXPECT_EQ(dst.vt, c.to) << "row " << row;
            if (c.text) EXPECT_EQ(*bstrView(dst.bstrVal), std::u16string_view(c.text)) << "row " << row;
            else EXPECT_EQ(numberOf(dst), c.number) << "row " << row;
        } else {
            EXPECT_EQ(dst.vt, VT_EMPTY) << "row " << row;
        }
        variantClear(dst);
        variantClear(src);
        ++row;
    }
}

TEST(Variant, ByReferenceArgumentsAreRead) {
    std::int16_t value = 7;
    VARIANT ref;
    variantInit(ref);
    ref.vt = VT_I2 | VT_BYREF;
    ref.piVal = &value;
    VARIANT dst;
    variantInit(dst);
    ASSERT_EQ(changeType(dst, ref, 0, VT_I4), S_OK);
    EXPECT_EQ(dst.lVal, 7);
}

TEST(Variant, ANullStringConvertsToANullStringAndTheEmptyOneToAnEmptyOne) {
    BSTR none = nullptr;
    VARIANT direct = text(nullptr), byRef;
    variantInit(byRef);
    byRef.vt = VT_BSTR | VT_BYREF;
    byRef.pbstrVal = &none;
    for (const VARIANT* src : {&direct, &byRef}) {
        VARIANT dst;
        variantInit(dst);
        ASSERT_EQ(changeType(dst, *src, 0, VT_BSTR), S_OK);
        EXPECT_EQ(dst.vt, VT_BSTR);
        EXPECT_EQ(dst.bstrVal, nullptr);
    }
    VARIANT empty = text(u""), dst;
    variantInit(dst);
    ASSERT_EQ(changeType(dst, empty, 0, VT_BSTR), S_OK);
    ASSERT_NE(dst.bstrVal, nullptr);
    EXPECT_EQ(SysStringLen(dst.bstrVal), 0u);
    variantClear(dst);
    variantClear(empty);
}

TEST(Variant, CopyIsDeepAndConversionInPlaceKeepsNoStaleString) {
    Variant a(std::optional<std::u16string_view>(u"12"));
    Variant b(a);
    EXPECT_NE(a.get().bstrVal, b.get().bstrVal);
    EXPECT_EQ(*bstrView(b.get().bstrVal), u"12");
    ASSERT_EQ(changeType(b.get(), b.get(), 0, VT_I2), S_OK);
    EXPECT_EQ(b.get().vt, VT_I2);
    EXPECT_EQ(b.get().iVal, 12);
}

}  // namespace
}  // namespace vexil::com
