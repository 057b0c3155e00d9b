// The control object's life and identity: construction, the module's count
// of live objects, and QueryInterface over the table of the interfaces it
// answers.
#include "vexilstr/control_object.h"

#include <new>

#include "vexilstr/control_object_class.h"
#include "vexilstr/module.h"

namespace vexil::str {

using namespace vexil::com;

namespace {

// Looked up in this order; an interface that others derive from is answered
// with the table pointer of the group it heads (IPersist with
// IPersistStreamInit's, IOleWindow with IOleInPlaceObjectWindowless's).
constexpr AnsweredInterface<ControlObject> kInterfaces[] = {
    answer<ControlObject, IVexilStringUpdateCtrl>(IID_IVexilStringUpdateCtrl),
    answer<ControlObject, IVexilStringUpdateCtrl>(IID_IDispatch),
    answer<ControlObject, IVexilStringUpdateCtrl>(IID_IUnknown),
    answer<ControlObject, IViewObjectEx>(IID_IViewObjectEx),
    answer<ControlObject, IViewObjectEx>(IID_IViewObject2),
    answer<ControlObject, IViewObjectEx>(IID_IViewObject),
    answer<ControlObject, IOleInPlaceObjectWindowless>(IID_IOleInPlaceObjectWindowless),
    answer<ControlObject, IOleInPlaceObjectWindowless>(IID_IOleInPlaceObject),
    answer<ControlObject, IOleInPlaceObjectWindowless>(IID_IOleWindow),
    answer<ControlObject, IOleInPlaceActiveObject>(IID_IOleInPlaceActiveObject),
    answer<ControlObject, IOleControl>(IID_IOleControl),
    answer<ControlObject, IOleObject>(IID_IOleObject),
    answer<ControlObject, IPersistStreamInit>(IID_IPersistStreamInit),
    answer<ControlObject, IPersistStreamInit>(IID_IPersist),
    answer<ControlObject, ISupportErrorInfo>(IID_ISupportErrorInfo),
    answer<ControlObject, IConnectionPointContainer>(IID_IConnectionPointContainer),
    answer<ControlObject, ISpecifyPropertyPages>(IID_ISpecifyPropertyPages),
    answer<ControlObject, IQuickActivate>(IID_IQuickActivate),
    answer<ControlObject, IPersistStorage>(IID_IPersistStorage),
    answer<ControlObject, IDataObject>(IID_IDataObject),
    answer<ControlObject, IProvideClassInfo2>(IID_IProvideClassInfo),
    answer<ControlObject, IProvideClassInfo2>(IID_IProvideClassInfo2),
};

}  // namespace

ControlObject::ControlObject() { module::objectCreated(); }

ControlObject::~ControlObject() {
    propertySinks_.clear();
    module::objectDestroyed();
}

HRESULT ControlObject::QueryInterface(const IID& iid, void** out) {
    return queryInterface<kInterfaces>(*this, iid, out);
}

HRESULT createControl(const IID& iid, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (isNull(&iid)) return E_POINTER;
    auto* c = new (std::nothrow) ControlObject;
    if (!c) return E_OUTOFMEMORY;
    const HRESULT h = c->QueryInterface(iid, out);
    c->Release();
    return h;
}

}  // namespace vexil::str
