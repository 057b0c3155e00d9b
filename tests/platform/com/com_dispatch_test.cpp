/*
 * Checks the table-driven COM automation helpers: name lookup, argument passing and conversion,
 * error reporting and type information. One member table, kMembers, feeds both the dispatch tests,
 * through the small Object below, and the type information test, through kType. The dispatch tests
 * build DISPPARAMS by hand, so the argument order and the freeing of strings are up to each test.
 */
#include <vector>

#include <gtest/gtest.h>

#include "platform/com/dispatch.h"
#include "platform/com/error_info.h"
#include "platform/com/type_info.h"

namespace vexil::com {
namespace {

constexpr IID kIid{0x11111111, 0x2222, 0x3333, {1, 2, 3, 4, 5, 6, 7, 8}};

// The [out, retval] parameter is what turns into the result of a property get; the caller passes
// no argument for it.
constexpr ParamDesc kGetShort[] = {{u"pVal", VT_I2, PARAMFLAG_FOUT | PARAMFLAG_FRETVAL}};
constexpr ParamDesc kPutShort[] = {{nullptr, VT_I2, PARAMFLAG_FIN}};
constexpr ParamDesc kSendParams[] = {
    {u"bstrLabel", VT_BSTR, PARAMFLAG_FIN},
    {u"nColor", VT_I2, PARAMFLAG_FIN},
};
// The get and the put share id 3 and are told apart by their invoke kind. The fourth value is the
// vtable slot: the type information test expects slot 7 at byte offset 7 * sizeof(void*).
constexpr MemberDesc kMembers[] = {
    {u"Level", 3, INVOKE_PROPERTYGET, 7, kGetShort, u"property Level"},
    {u"Level", 3, INVOKE_PROPERTYPUT, 8, kPutShort, u"property Level"},
    {u"Send", 4, INVOKE_FUNC, 9, kSendParams, u"method Send"},
};

// A member table over one short and a method that records its arguments.
struct Object {
    std::int16_t level = 5;
    std::u16string label;
    std::int16_t color = 0;
    // Set to a failure code to make Send report an error after it has stored its arguments.
    HRESULT sendResult = S_OK;

    // Forwards to dispatchInvoke, which picks the member and converts the arguments. The callback
    // sees them in parameter order and already in the declared types, so it reads bstrVal and iVal
    // without checking vt.
    HRESULT invoke(DISPID id, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO* e = nullptr,
                   UINT* argErr = nullptr) {
        return dispatchInvoke(kMembers, id, flags, params, result, e, argErr,
                              [this](const MemberDesc& m, std::span<VARIANT> args, VARIANT& out) -> HRESULT {
                                  if (m.kind == INVOKE_PROPERTYGET) {
                                      out.vt = VT_I2;
                                      out.iVal = level;
                                  } else if (m.kind == INVOKE_PROPERTYPUT) {
                                      level = args[0].iVal;
                                  } else {
                                      // Copies the text, because the BSTR still belongs to the
                                      // caller, who frees it.
                                      label = std::u16string(*bstrView(args[0].bstrVal));
                                      color = args[1].iVal;
                                      if (failed(sendResult))
                                          return reportError(sendResult, kIid, u"Test.Source", u"it went wrong");
                                  }
                                  return S_OK;
                              });
    }
};

TEST(Dispatch, NamesResolveWithoutRegardToCaseWithTheirParameters) {
    // LPOLESTR points to writable characters, so the names live in strings rather than literals.
    std::u16string n0 = u"send", n1 = u"NCOLOR", n2 = u"bstrlabel";
    LPOLESTR names[] = {n0.data(), n1.data(), n2.data()};
    DISPID ids[3];
    ASSERT_EQ(dispatchIdsOfNames(kMembers, names, 3, ids), S_OK);
    // The first name gives the member's id. The others give positions in its parameter list,
    // whatever order they are asked in: nColor is 1 and bstrLabel is 0.
    EXPECT_EQ(ids[0], 4);
    EXPECT_EQ(ids[1], 1);
    EXPECT_EQ(ids[2], 0);

    std::u16string unknown = u"Nothing";
    LPOLESTR one[] = {unknown.data()};
    EXPECT_EQ(dispatchIdsOfNames(kMembers, one, 1, ids), DISP_E_UNKNOWNNAME);
    EXPECT_EQ(ids[0], DISPID_UNKNOWN);
}

TEST(Dispatch, GetAndPutGoThroughTheMembersWithConversion) {
    Object o;
    VARIANT result;
    variantInit(result);
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    ASSERT_EQ(o.invoke(3, DISPATCH_PROPERTYGET, &none, &result), S_OK);
    EXPECT_EQ(result.vt, VT_I2);
    EXPECT_EQ(result.iVal, 5);

    // A put: one argument named DISPID_PROPERTYPUT; a text converts.
    Variant value(std::optional<std::u16string_view>(u"12"));
    // Automation marks the new value of a put by naming it DISPID_PROPERTYPUT. The text "12" must
    // reach the member as the short 12, since the table declares VT_I2.
    DISPID putId = DISPID_PROPERTYPUT;
    DISPPARAMS put{&value.get(), &putId, 1, 1};
    ASSERT_EQ(o.invoke(3, DISPATCH_PROPERTYPUT, &put, nullptr), S_OK);
    EXPECT_EQ(o.level, 12);

    // Without the named argument a put is not a put.
    DISPPARAMS unnamed{&value.get(), nullptr, 1, 0};
    EXPECT_EQ(o.invoke(3, DISPATCH_PROPERTYPUT, &unnamed, nullptr), DISP_E_PARAMNOTOPTIONAL);
}

TEST(Dispatch, ArgumentsComeLastFirstAndFaultsSayWhich) {
    Object o;
    VARIANT args[2];
    variantInit(args[0]);
    variantInit(args[1]);
    args[1].vt = VT_BSTR;  // the first parameter stands last
    args[1].bstrVal = SysAllocString(u"A");
    // A VT_I4 is passed on purpose where the table says VT_I2, so this call also covers narrowing
    // of a value that fits.
    args[0].vt = VT_I4;
    args[0].lVal = 2;
    DISPPARAMS p{args, nullptr, 2, 0};
    ASSERT_EQ(o.invoke(4, DISPATCH_METHOD, &p, nullptr), S_OK);
    EXPECT_EQ(o.label, u"A");
    EXPECT_EQ(o.color, 2);

    // 70000 is above 32767, the largest short, so the conversion must fail.
    args[0].lVal = 70000;
    UINT argErr = 99;
    EXPECT_EQ(o.invoke(4, DISPATCH_METHOD, &p, nullptr, nullptr, &argErr), DISP_E_OVERFLOW);
    // The index counts in the caller's array, where nColor stands at 0, and not in the parameter
    // list, where it is 1. Starting from 99 proves that the value was written.
    EXPECT_EQ(argErr, 0u);

    DISPPARAMS tooFew{args, nullptr, 1, 0};
    EXPECT_EQ(o.invoke(4, DISPATCH_METHOD, &tooFew, nullptr), DISP_E_BADPARAMCOUNT);
    EXPECT_EQ(o.invoke(99, DISPATCH_METHOD, &p, nullptr), DISP_E_MEMBERNOTFOUND);
    // Id 4 exists, but only as a method, so asking for it as a property finds nothing.
    EXPECT_EQ(o.invoke(4, DISPATCH_PROPERTYGET, &p, nullptr), DISP_E_MEMBERNOTFOUND);
    // Frees the BSTR allocated above; args[0] holds a plain number and needs no clearing.
    variantClear(args[1]);
}

TEST(Dispatch, NamedArgumentsPlaceByTheirIds) {
    Object o;
    VARIANT args[2];
    variantInit(args[0]);
    variantInit(args[1]);
    args[0].vt = VT_I2;  // nColor, named
    args[0].iVal = 3;
    args[1].vt = VT_BSTR;  // bstrLabel, positional
    args[1].bstrVal = SysAllocString(u"Z");
    // Named arguments stand first in the array, and this id is the parameter's position: 1 puts
    // args[0] into nColor. The remaining argument fills bstrLabel.
    DISPID named[] = {1};
    DISPPARAMS p{args, named, 2, 1};
    ASSERT_EQ(o.invoke(4, DISPATCH_METHOD, &p, nullptr), S_OK);
    EXPECT_EQ(o.label, u"Z");
    EXPECT_EQ(o.color, 3);
    variantClear(args[1]);
}

TEST(Dispatch, AFailingMemberFillsTheExceptionFromTheErrorInformation) {
    Object o;
    o.sendResult = E_INVALIDARG;
    VARIANT args[2];
    variantInit(args[0]);
    variantInit(args[1]);
    args[1].vt = VT_BSTR;
    args[1].bstrVal = SysAllocString(u"A");
    args[0].vt = VT_I2;
    DISPPARAMS p{args, nullptr, 2, 0};
    EXCEPINFO e{};
    // With an EXCEPINFO the call returns the general DISP_E_EXCEPTION, and the member's own code
    // moves to scode.
    ASSERT_EQ(o.invoke(4, DISPATCH_METHOD, &p, nullptr, &e), DISP_E_EXCEPTION);
    EXPECT_EQ(e.scode, E_INVALIDARG);
    EXPECT_EQ(*bstrView(e.bstrDescription), u"it went wrong");
    EXPECT_EQ(*bstrView(e.bstrSource), u"Test.Source");
    // The strings in the EXCEPINFO pass to the caller. SysFreeString accepts null, so the help
    // file can be freed without a check.
    SysFreeString(e.bstrDescription);
    SysFreeString(e.bstrSource);
    SysFreeString(e.bstrHelpFile);
    // Without an EXCEPINFO the member's own result comes back.
    EXPECT_EQ(o.invoke(4, DISPATCH_METHOD, &p, nullptr), E_INVALIDARG);
    variantClear(args[1]);
}

TEST(ErrorInfo, TheThreadsObjectIsTakenOnceAndIsPerThread) {
    reportError(E_FAIL, kIid, u"Src", u"Desc");
    IErrorInfo* info = nullptr;
    ASSERT_EQ(GetErrorInfo(0, &info), S_OK);
    ASSERT_NE(info, nullptr);
    BSTR d = nullptr, s = nullptr;
    GUID g{};
    info->GetDescription(&d);
    info->GetSource(&s);
    info->GetGUID(&g);
    EXPECT_EQ(*bstrView(d), u"Desc");
    EXPECT_EQ(*bstrView(s), u"Src");
    EXPECT_EQ(g, kIid);
    SysFreeString(d);
    SysFreeString(s);
    info->Release();
    // GetErrorInfo hands the object over and empties the thread's slot, so a second call finds
    // none and sets the pointer to null.
    EXPECT_EQ(GetErrorInfo(0, &info), S_FALSE);
    EXPECT_EQ(info, nullptr);

    reportError(E_FAIL, kIid, u"Src", u"main thread");
    // Starts as true so that the check fails unless the other thread really ran and found nothing.
    // join() comes before the read, so the two threads do not race on it.
    bool otherHadOne = true;
    std::thread([&] { otherHadOne = bool(peekThreadErrorInfo()); }).join();
    EXPECT_FALSE(otherHadOne);
    // Peeking leaves the object in place, so it has to be cleared explicitly afterwards or later
    // tests on this thread would still find it.
    EXPECT_TRUE(peekThreadErrorInfo());
    SetErrorInfo(0, nullptr);
    EXPECT_FALSE(peekThreadErrorInfo());
}

constexpr TypeDescription kType{
    u"ITest", kIid, TKIND_INTERFACE, TYPEFLAG_FDUAL | TYPEFLAG_FOLEAUTOMATION, u"ITest Interface", 1, 0, kMembers, {}};

TEST(TypeInfo, DescribesMembersWithKindsSlotsAndParameters) {
    Ref<ITypeInfo> info = Ref<ITypeInfo>::adopt(newTypeInfo(kType));
    TYPEATTR* attr = nullptr;
    ASSERT_EQ(info->GetTypeAttr(&attr), S_OK);
    EXPECT_EQ(attr->guid, kIid);
    EXPECT_EQ(attr->typekind, TKIND_INTERFACE);
    // The get and the put of Level count separately, which with Send makes three.
    EXPECT_EQ(attr->cFuncs, 3);
    EXPECT_EQ(attr->wTypeFlags, TYPEFLAG_FDUAL | TYPEFLAG_FOLEAUTOMATION);
    info->ReleaseTypeAttr(attr);

    FUNCDESC* f = nullptr;
    ASSERT_EQ(info->GetFuncDesc(0, &f), S_OK);
    EXPECT_EQ(f->memid, 3);
    EXPECT_EQ(f->invkind, INVOKE_PROPERTYGET);
    EXPECT_EQ(f->oVft, 7 * static_cast<int>(sizeof(void*)));
    ASSERT_EQ(f->cParams, 1);
    // The table lists the plain type VT_I2, but an out parameter is described as a pointer to it,
    // as in the vtable signature.
    EXPECT_EQ(f->lprgelemdescParam[0].tdesc.vt, VT_PTR);
    EXPECT_EQ(f->lprgelemdescParam[0].tdesc.lptdesc->vt, VT_I2);
    EXPECT_EQ(f->lprgelemdescParam[0].paramdesc.wParamFlags, PARAMFLAG_FOUT | PARAMFLAG_FRETVAL);
    // Descriptions obtained from the type information go back through its own release calls, not
    // through a general free.
    info->ReleaseFuncDesc(f);
    // Valid indexes are 0 to 2, so 3 is the first one past the end.
    EXPECT_EQ(info->GetFuncDesc(3, &f), TYPE_E_ELEMENTNOTFOUND);

    BSTR names[4] = {};
    UINT count = 0;
    // The first 4 is Send's member id and the second is the room in `names`. The count comes back
    // as 3: the member's name, then its two parameters in declared order.
    ASSERT_EQ(info->GetNames(4, names, 4, &count), S_OK);
    ASSERT_EQ(count, 3u);
    EXPECT_EQ(*bstrView(names[0]), u"Send");
    EXPECT_EQ(*bstrView(names[2]), u"nColor");
    for (UINT i = 0; i < count; ++i) SysFreeString(names[i]);

    BSTR name = nullptr, doc = nullptr;
    // MEMBERID_NIL asks about the type itself rather than one of its members; the two null
    // pointers skip the help context and help file.
    ASSERT_EQ(info->GetDocumentation(MEMBERID_NIL, &name, &doc, nullptr, nullptr), S_OK);
    EXPECT_EQ(*bstrView(name), u"ITest");
    EXPECT_EQ(*bstrView(doc), u"ITest Interface");
    SysFreeString(name);
    SysFreeString(doc);
}

}  // namespace
}  // namespace vexil::com
