// What a container asks about the control's class: which interface sets
// error information (ISupportErrorInfo), its property pages
// (ISpecifyPropertyPages), and its type information and default source
// interface (IProvideClassInfo2).
#include <cstring>

#include "vexilstr/control_object_class.h"
#include "vexilstr/type_library.h"

namespace vexil::str {

using namespace vexil::com;

// ISupportErrorInfo

HRESULT ControlObject::InterfaceSupportsErrorInfo(const IID& iid) {
    if (isNull(&iid)) return E_POINTER;
    return iid == IID_IVexilStringUpdateCtrl ? S_OK : S_FALSE;
}

// ISpecifyPropertyPages: string update, communication, about.

HRESULT ControlObject::GetPages(CAUUID* pages) {
    if (!pages) return E_POINTER;
    static constexpr CLSID kPages[] = {CLSID_VexilStringUpdateCtrlProps, CLSID_BdxSignCommunicationProp,
                                       CLSID_CVexilStringUpdateCtrlAbout};
    pages->pElems = static_cast<GUID*>(taskAlloc(sizeof kPages));
    if (!pages->pElems) {
        pages->cElems = 0;
        return E_OUTOFMEMORY;
    }
    std::memcpy(pages->pElems, kPages, sizeof kPages);
    pages->cElems = 3;
    return S_OK;
}

// IProvideClassInfo, IProvideClassInfo2

HRESULT ControlObject::GetClassInfo(ITypeInfo** out) {
    if (!out) return E_POINTER;
    *out = newTypeInfo(kControlClassType);
    return *out ? S_OK : E_OUTOFMEMORY;
}

HRESULT ControlObject::GetGUID(DWORD kind, GUID* out) {
    if (!out) return E_POINTER;
    if (kind != GUIDKIND_DEFAULT_SOURCE_DISP_IID) return E_INVALIDARG;
    *out = DIID__IVexilStringUpdateCtrlEvents;
    return S_OK;
}

}  // namespace vexil::str
