// The control's member table against what it describes, slot by slot: the
// vtable of IVexilStringUpdateCtrl as vexilstr.h lays it out (read from the
// compiler through pointers to its members), the DISPIDs hosts are built
// against, and the type information the control hands out.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/com/type_info.h"
#include "vexilstr/control_object.h"
#include "vexilstr/type_library.h"
#include "vexilstr/vexilstr.h"

#if !defined(__GXX_ABI_VERSION)
#error "slotOf reads pointers to members as the Itanium C++ ABI lays them out"
#endif

namespace vexil::str::test {
namespace {

using namespace vexil::com;

// The vtable slot the compiler gave a virtual member: on the Itanium C++ ABI
// (GCC and Clang on Linux) a pointer to a virtual member holds one plus the
// member's byte offset in the vtable, then the adjustment of `this`.
template <class Member>
int slotOf(Member member) {
    // The copy below fills exactly two words, so a member pointer of another size must stop the
    // build.
    static_assert(sizeof(Member) == 2 * sizeof(std::ptrdiff_t));
    std::ptrdiff_t words[2];
    std::memcpy(words, &member, sizeof words);
    // With 8-byte pointers, the member in slot 7 lies at byte 56 and its first word holds 57; (57
    // - 1) / 8 gives back 7. A non-virtual member would hold a function's address here instead.
    EXPECT_EQ(words[0] & 1, 1) << "not a virtual member";
    // An adjustment other than zero would mean the offset counts in another base's table, where
    // the slot number says nothing about this interface.
    EXPECT_EQ(words[1], 0) << "not a member of the interface's own table";
    return static_cast<int>((words[0] - 1) / static_cast<std::ptrdiff_t>(sizeof(void*)));
}

using Ctrl = IVexilStringUpdateCtrl;

// An IVexilStringUpdateCtrl that notes the slot of the member called.
class SlotRecorder final : public Ctrl {
public:
    // -1 is no slot, so a row that calls no interface member fails the comparison instead of
    // passing by chance.
    int called = -1;

    HRESULT QueryInterface(const IID&, void** out) override {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    // The recorder lives on the stack, so the counts are constants and releasing it destroys
    // nothing.
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    HRESULT GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(const IID&, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT Invoke(DISPID, const IID&, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
        return E_NOTIMPL;
    }

    // Each override names itself through Ctrl, and a pointer to a virtual member stands for its
    // slot and not for the code there. The number noted therefore follows the order in vexilstr.h,
    // whatever the order of these lines.
    HRESULT put_Enabled(VARIANT_BOOL) override { return note(&Ctrl::put_Enabled); }
    HRESULT get_Enabled(VARIANT_BOOL*) override { return note(&Ctrl::get_Enabled); }
    HRESULT Initialize() override { return note(&Ctrl::Initialize); }
    HRESULT UpdateString(BSTR, BSTR, std::int16_t, std::int16_t) override { return note(&Ctrl::UpdateString); }
    HRESULT get_ConnectMode(std::int16_t*) override { return note(&Ctrl::get_ConnectMode); }
    HRESULT put_ConnectMode(std::int16_t) override { return note(&Ctrl::put_ConnectMode); }
    HRESULT get_NetworkAddress(BSTR*) override { return note(&Ctrl::get_NetworkAddress); }
    HRESULT put_NetworkAddress(BSTR) override { return note(&Ctrl::put_NetworkAddress); }
    HRESULT get_NetworkPort(std::int16_t*) override { return note(&Ctrl::get_NetworkPort); }
    HRESULT put_NetworkPort(std::int16_t) override { return note(&Ctrl::put_NetworkPort); }
    HRESULT get_SerialComPort(BSTR*) override { return note(&Ctrl::get_SerialComPort); }
    HRESULT put_SerialComPort(BSTR) override { return note(&Ctrl::put_SerialComPort); }
    HRESULT get_SerialBaudRate(std::int32_t*) override { return note(&Ctrl::get_SerialBaudRate); }
    HRESULT put_SerialBaudRate(std::int32_t) override { return note(&Ctrl::put_SerialBaudRate); }
    HRESULT get_SerialParity(BSTR*) override { return note(&Ctrl::get_SerialParity); }
    HRESULT put_SerialParity(BSTR) override { return note(&Ctrl::put_SerialParity); }
    HRESULT get_SerialDataBits(std::int16_t*) override { return note(&Ctrl::get_SerialDataBits); }
    HRESULT put_SerialDataBits(std::int16_t) override { return note(&Ctrl::put_SerialDataBits); }
    HRESULT get_SerialStopBits(float*) override { return note(&Ctrl::get_SerialStopBits); }
    HRESULT put_SerialStopBits(float) override { return note(&Ctrl::put_SerialStopBits); }
    HRESULT get_SignAddress(std::int16_t*) override { return note(&Ctrl::get_SignAddress); }
    HRESULT put_SignAddress(std::int16_t) override { return note(&Ctrl::put_SignAddress); }

private:
    // A template because the pointer type differs with each signature. Arguments and out pointers
    // go unread: what counts is which member was reached.
    template <class Member>
    HRESULT note(Member m) {
        called = slotOf(m);
        return S_OK;
    }
};

// The interface as hosts know it, slot 7 on: name, kind and DISPID.
struct Published {
    const char16_t* name;
    InvokeKind kind;
    DISPID id;
};
constexpr InvokeKind kGet = INVOKE_PROPERTYGET, kPut = INVOKE_PROPERTYPUT;
// Entry i stands for slot 7 + i: UpdateString is entry 3, so slot 10. A property takes two entries
// with one DISPID, told apart by their kind. Enabled has its put first, the other properties their
// get, and the order must stay so because it is the vtable's.
constexpr Published kPublished[] = {
    {u"Enabled", kPut, -514},          {u"Enabled", kGet, -514},      {u"Initialize", INVOKE_FUNC, 1},
    {u"UpdateString", INVOKE_FUNC, 2}, {u"ConnectMode", kGet, 3},     {u"ConnectMode", kPut, 3},
    {u"NetworkAddress", kGet, 4},      {u"NetworkAddress", kPut, 4},  {u"NetworkPort", kGet, 5},
    {u"NetworkPort", kPut, 5},         {u"SerialComPort", kGet, 6},   {u"SerialComPort", kPut, 6},
    {u"SerialBaudRate", kGet, 7},      {u"SerialBaudRate", kPut, 7},  {u"SerialParity", kGet, 8},
    {u"SerialParity", kPut, 8},        {u"SerialDataBits", kGet, 9},  {u"SerialDataBits", kPut, 9},
    {u"SerialStopBits", kGet, 10},     {u"SerialStopBits", kPut, 10}, {u"SignAddress", kGet, 11},
    {u"SignAddress", kPut, 11},
};
constexpr int kFirstSlot = 7;  // after IUnknown's three and IDispatch's four

// Makes strings of the pointers, so that EXPECT_EQ compares characters and not addresses, and a
// null name compares as empty.
std::u16string text(const char16_t* s) { return s ? s : u""; }

bool isRetval(const ParamDesc& p) { return (p.flags & PARAMFLAG_FRETVAL) != 0; }

// Runs each row's call against a recorder: the slot noted must be the one the row claims, and the
// type left in the result the one its retval parameter declares. A row wired to its neighbour, say
// a get to the put, fails here.
TEST(MemberTable, EachRowCallsTheMemberInItsSlotAndReturnsItsType) {
    // These two pin the slot arithmetic to the ends of the inherited part, 0 and 6, before a row
    // is judged by it.
    ASSERT_EQ(slotOf(&Ctrl::QueryInterface), 0);
    ASSERT_EQ(slotOf(&Ctrl::Invoke), kFirstSlot - 1);
    for (const MemberDesc& row : controlMembers()) {
        SCOPED_TRACE(testing::Message() << "row of slot " << row.slot);
        // Fatal, since the call further down would go through the null pointer.
        ASSERT_NE(row.call, nullptr);
        // Arguments of the row's types (a null BSTR, zeros), as Invoke converts them.
        std::vector<VARIANT> args;
        VARTYPE resultType = VT_EMPTY;
        for (const ParamDesc& p : row.params) {
            // The retval parameter is no argument: it is left out of args and its type becomes the
            // expected result type. A row without one, such as Initialize, keeps VT_EMPTY.
            if (isRetval(p)) {
                resultType = p.type;
                continue;
            }
            VARIANT v{};
            v.vt = p.type;
            // Arguments go in the order of the parameters, the reverse of the order in which
            // DISPPARAMS holds them.
            args.push_back(v);
        }
        // A new recorder and an empty result for each row, so that nothing left by the row before
        // can satisfy the checks.
        SlotRecorder recorder;
        VARIANT result{};
        EXPECT_EQ(row.call(recorder, args, result), S_OK);
        EXPECT_EQ(recorder.called, row.slot);
        EXPECT_EQ(result.vt, resultType);
    }
}

// Ties four descriptions together by index: the rows, the header's vtable, the published list and
// the type information. A member added, removed or moved in one of them has to change in the
// others too.
TEST(MemberTable, RowsHeaderDispidsAndTypeInformationAgreeSlotBySlot) {
    const auto rows = controlMembers();
    // Fatal, because the loop below indexes kPublished by the row number.
    ASSERT_EQ(rows.size(), std::size(kPublished));
    // The header's last member closes its vtable.
    const int slots = slotOf(&Ctrl::put_SignAddress) + 1;
    // 7 inherited slots and 22 published entries make 29.
    ASSERT_EQ(slots, kFirstSlot + static_cast<int>(std::size(kPublished)));

    Ref<Ctrl> control;
    ASSERT_EQ(createControl(IID_IVexilStringUpdateCtrl, control.putVoid()), S_OK);
    Ref<ITypeInfo> info;
    ASSERT_EQ(control->GetTypeInfo(0, 0, info.put()), S_OK);
    TYPEATTR* attr = nullptr;
    ASSERT_EQ(info->GetTypeAttr(&attr), S_OK);
    // cFuncs counts the interface's own 22 members, while cbSizeVft covers the whole table with
    // the inherited slots: 29 pointers, 232 bytes at 8 bytes each.
    EXPECT_EQ(attr->cFuncs, rows.size());
    EXPECT_EQ(attr->cbSizeVft, slots * static_cast<int>(sizeof(void*)));
    info->ReleaseTypeAttr(attr);

    for (std::size_t i = 0; i < rows.size(); ++i) {
        const MemberDesc& row = rows[i];
        SCOPED_TRACE(testing::Message() << "row " << i);
        // The rows stand in vtable order, one a slot.
        EXPECT_EQ(row.slot, kFirstSlot + static_cast<int>(i));
        const Published& published = kPublished[i];
        EXPECT_EQ(text(row.name), text(published.name));
        EXPECT_EQ(row.kind, published.kind);
        EXPECT_EQ(row.id, published.id);

        FUNCDESC* f = nullptr;
        // Functions are asked for by index from 0, without the seven inherited ones, so index i
        // describes slot 7 + i.
        ASSERT_EQ(info->GetFuncDesc(static_cast<UINT>(i), &f), S_OK);
        EXPECT_EQ(f->memid, published.id);
        EXPECT_EQ(f->invkind, published.kind);
        EXPECT_EQ(f->oVft, row.slot * static_cast<int>(sizeof(void*)));
        // The retval parameter counts here as well: a property's get has one parameter, not none.
        EXPECT_EQ(f->cParams, static_cast<std::int16_t>(row.params.size()));
        info->ReleaseFuncDesc(f);
        BSTR name = nullptr;
        // Names are looked up by DISPID, so the get and the put of a property ask with the same
        // number and must receive the same name.
        ASSERT_EQ(info->GetDocumentation(published.id, &name, nullptr, nullptr, nullptr), S_OK);
        EXPECT_EQ(text(name), text(published.name));
        SysFreeString(name);
    }
}

}  // namespace
}  // namespace vexil::str::test
