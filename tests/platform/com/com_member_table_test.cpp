// Member-table rows made from an interface's own members: Invoke reaches the
// member through the row, arguments and results in the fields the row's
// parameter list names.
#include <array>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "platform/com/member_table.h"

namespace vexil::com {
namespace {

class ILamp : public IUnknown {
public:
    virtual HRESULT get_On(VARIANT_BOOL* p) = 0;
    virtual HRESULT get_Level(std::int16_t* p) = 0;
    virtual HRESULT Show(BSTR text, std::int16_t colour, float ratio) = 0;

protected:
    ~ILamp() = default;
};

class Lamp final : public ILamp {
public:
    HRESULT QueryInterface(const IID&, void** out) override {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    HRESULT get_On(VARIANT_BOOL* p) override {
        *p = VARIANT_TRUE;
        return S_OK;
    }
    HRESULT get_Level(std::int16_t* p) override {
        *p = 42;
        return levelResult;
    }
    HRESULT Show(BSTR t, std::int16_t c, float r) override {
        text = t ? std::optional<std::u16string>(t) : std::nullopt;
        colour = c;
        ratio = r;
        return S_OK;
    }

    HRESULT levelResult = S_OK;
    std::optional<std::u16string> text = u"unset";
    std::int16_t colour = 0;
    float ratio = 0;
};

constexpr WORD kRet = PARAMFLAG_FOUT | PARAMFLAG_FRETVAL;
constexpr ParamDesc kGetOn[] = {{u"pbool", VT_BOOL, kRet}};
constexpr ParamDesc kGetLevel[] = {{u"pVal", VT_I2, kRet}};
constexpr ParamDesc kShow[] = {
    {u"text", VT_BSTR, PARAMFLAG_FIN}, {u"colour", VT_I2, PARAMFLAG_FIN}, {u"ratio", VT_R4, PARAMFLAG_FIN}};
constexpr ParamDesc kPutDim[] = {{nullptr, VT_I2, PARAMFLAG_FIN}};
constexpr MemberDesc kMembers[] = {
    member<&ILamp::get_On, kGetOn>(u"On", 1, INVOKE_PROPERTYGET, 3, nullptr),
    member<&ILamp::get_Level, kGetLevel>(u"Level", 2, INVOKE_PROPERTYGET, 4, nullptr),
    member<&ILamp::Show, kShow>(u"Show", 3, INVOKE_FUNC, 5, nullptr),
    {u"Dim", 4, INVOKE_PROPERTYPUT, 6, kPutDim, nullptr},  // a row without an adaptor
};

TEST(MemberTable, GettersAnswerInTheFieldTheirParameterNames) {
    Lamp lamp;
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    VARIANT result{};
    ASSERT_EQ(dispatchInvoke(kMembers, lamp, 1, DISPATCH_PROPERTYGET, &none, &result, nullptr, nullptr), S_OK);
    EXPECT_EQ(result.vt, VT_BOOL);  // a 16-bit value, told apart from VT_I2 by the list
    EXPECT_EQ(result.boolVal, VARIANT_TRUE);
    ASSERT_EQ(dispatchInvoke(kMembers, lamp, 2, DISPATCH_PROPERTYGET, &none, &result, nullptr, nullptr), S_OK);
    EXPECT_EQ(result.vt, VT_I2);
    EXPECT_EQ(result.iVal, 42);

    // A failing getter leaves the result as it was, whatever it wrote.
    lamp.levelResult = E_FAIL;
    VARIANT untouched{};
    EXPECT_EQ(kMembers[1].call(lamp, {}, untouched), E_FAIL);
    EXPECT_EQ(untouched.vt, VT_EMPTY);

    Variant value(std::int16_t{1});
    DISPID putId = DISPID_PROPERTYPUT;
    DISPPARAMS put{&value.get(), &putId, 1, 1};
    EXPECT_EQ(dispatchInvoke(kMembers, lamp, 4, DISPATCH_PROPERTYPUT, &put, nullptr, nullptr, nullptr),
              DISP_E_MEMBERNOTFOUND);
}

TEST(MemberTable, ArgumentsReachTheMemberConvertedAndAStringAsTheAdaptorGetsIt) {
    // Through Invoke: last first, ratio (a text that converts), colour (a long that fits), text.
    Lamp lamp;
    Variant args[] = {Variant(std::optional<std::u16string_view>(u"0.5")), Variant(std::int32_t{3}),
                      Variant(std::optional<std::u16string_view>(u"HELLO"))};
    VARIANT raw[] = {args[0].get(), args[1].get(), args[2].get()};
    DISPPARAMS p{raw, nullptr, 3, 0};
    ASSERT_EQ(dispatchInvoke(kMembers, lamp, 3, DISPATCH_METHOD, &p, nullptr, nullptr, nullptr), S_OK);
    EXPECT_EQ(lamp.text, u"HELLO");
    EXPECT_EQ(lamp.colour, 3);
    EXPECT_EQ(lamp.ratio, 0.5f);

    // The adaptor itself hands a string on untouched: null stays null, empty stays empty.
    struct Case {
        std::optional<std::u16string_view> text;
        std::optional<std::u16string> seen;
    };
    const Case cases[] = {{u"", u""}, {std::nullopt, std::nullopt}};
    for (const Case& c : cases) {
        Variant text(c.text), colour(std::int16_t{1}), ratio(2.0f);
        VARIANT converted[] = {text.get(), colour.get(), ratio.get()};
        VARIANT result{};
        ASSERT_EQ(kMembers[2].call(lamp, std::span<VARIANT>(converted), result), S_OK);
        EXPECT_EQ(lamp.text, c.seen);
        EXPECT_EQ(lamp.ratio, 2.0f);
    }
}

}  // namespace
}  // namespace vexil::com
