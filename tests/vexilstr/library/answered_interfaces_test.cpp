// The pointer the control hands out for each interface it answers: the
// table pointer of that interface's own base in the object, where an
// interface that others derive from comes with the one that heads its group.
#include <functional>
#include <set>

#include <gtest/gtest.h>

#include "vexilstr/control_object.h"
#include "vexilstr/control_object_class.h"

namespace vexil::str::test {
namespace {

using namespace vexil::com;

template <class Interface>
void* as(ControlObject& o) {
    return static_cast<Interface*>(&o);
}

struct Answer {
    const IID* iid;
    void* (*expected)(ControlObject&);
    const char* name;
};
const Answer kAnswers[] = {
    {&IID_IVexilStringUpdateCtrl, as<IVexilStringUpdateCtrl>, "IVexilStringUpdateCtrl"},
    {&IID_IDispatch, as<IVexilStringUpdateCtrl>, "IDispatch"},
    {&IID_IUnknown, as<IVexilStringUpdateCtrl>, "IUnknown"},
    {&IID_IViewObjectEx, as<IViewObjectEx>, "IViewObjectEx"},
    {&IID_IViewObject2, as<IViewObjectEx>, "IViewObject2"},
    {&IID_IViewObject, as<IViewObjectEx>, "IViewObject"},
    {&IID_IOleInPlaceObjectWindowless, as<IOleInPlaceObjectWindowless>, "IOleInPlaceObjectWindowless"},
    {&IID_IOleInPlaceObject, as<IOleInPlaceObjectWindowless>, "IOleInPlaceObject"},
    {&IID_IOleWindow, as<IOleInPlaceObjectWindowless>, "IOleWindow"},
    {&IID_IOleInPlaceActiveObject, as<IOleInPlaceActiveObject>, "IOleInPlaceActiveObject"},
    {&IID_IOleControl, as<IOleControl>, "IOleControl"},
    {&IID_IOleObject, as<IOleObject>, "IOleObject"},
    {&IID_IPersistStreamInit, as<IPersistStreamInit>, "IPersistStreamInit"},
    {&IID_IPersist, as<IPersistStreamInit>, "IPersist"},
    {&IID_ISupportErrorInfo, as<ISupportErrorInfo>, "ISupportErrorInfo"},
    {&IID_IConnectionPointContainer, as<IConnectionPointContainer>, "IConnectionPointContainer"},
    {&IID_ISpecifyPropertyPages, as<ISpecifyPropertyPages>, "ISpecifyPropertyPages"},
    {&IID_IQuickActivate, as<IQuickActivate>, "IQuickActivate"},
    {&IID_IPersistStorage, as<IPersistStorage>, "IPersistStorage"},
    {&IID_IDataObject, as<IDataObject>, "IDataObject"},
    {&IID_IProvideClassInfo, as<IProvideClassInfo2>, "IProvideClassInfo"},
    {&IID_IProvideClassInfo2, as<IProvideClassInfo2>, "IProvideClassInfo2"},
};

TEST(AnsweredInterfaces, EachIidGetsTheTablePointerOfItsGroupWithAReference) {
    Ref<IVexilStringUpdateCtrl> c;
    ASSERT_EQ(createControl(IID_IVexilStringUpdateCtrl, c.putVoid()), S_OK);
    auto& object = static_cast<ControlObject&>(*c);
    std::set<void*> pointers;
    for (const Answer& a : kAnswers) {
        void* p = nullptr;
        ASSERT_EQ(object.QueryInterface(*a.iid, &p), S_OK) << a.name;
        EXPECT_EQ(p, a.expected(object)) << a.name;
        pointers.insert(p);
        // The reference it carries is the caller's: the count went up by one.
        const ULONG before = object.AddRef() - 1;
        EXPECT_EQ(static_cast<IUnknown*>(p)->Release(), before);
        EXPECT_EQ(object.Release(), before - 1);
    }
    EXPECT_EQ(pointers.size(), 14u);  // one table pointer for each base interface

    void* none = &object;
    EXPECT_EQ(object.QueryInterface(IID_IPersistPropertyBag, &none), E_NOINTERFACE);
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(object.QueryInterface(IID_IUnknown, nullptr), E_POINTER);
}

}  // namespace
}  // namespace vexil::str::test
