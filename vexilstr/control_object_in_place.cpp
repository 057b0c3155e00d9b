// In-place activation of a windowless control and the control's keyboard
// and ambient protocol: what an embedding container of the original
// platform calls, which this platform has no use for. Every member answers
// E_NOTIMPL (an out-pointer it is given is cleared).
#include "vexilstr/control_object_class.h"

namespace vexil::str {

using namespace vexil::com;

// IOleWindow

HRESULT ControlObject::GetWindow(HWND* out) {
    if (out) *out = nullptr;
    return E_NOTIMPL;
}

HRESULT ControlObject::ContextSensitiveHelp(BOOL) { return E_NOTIMPL; }

// IOleInPlaceObject, IOleInPlaceObjectWindowless

HRESULT ControlObject::InPlaceDeactivate() { return E_NOTIMPL; }

HRESULT ControlObject::UIDeactivate() { return E_NOTIMPL; }

HRESULT ControlObject::SetObjectRects(const RECT*, const RECT*) { return E_NOTIMPL; }

HRESULT ControlObject::ReactivateAndUndo() { return E_NOTIMPL; }

HRESULT ControlObject::OnWindowMessage(UINT, std::uintptr_t, std::intptr_t, std::intptr_t*) { return E_NOTIMPL; }

HRESULT ControlObject::GetDropTarget(IDropTarget** out) {
    if (out) *out = nullptr;
    return E_NOTIMPL;
}

// IOleInPlaceActiveObject

HRESULT ControlObject::TranslateAccelerator(MSG*) { return E_NOTIMPL; }

HRESULT ControlObject::OnFrameWindowActivate(BOOL) { return E_NOTIMPL; }

HRESULT ControlObject::OnDocWindowActivate(BOOL) { return E_NOTIMPL; }

HRESULT ControlObject::ResizeBorder(const RECT*, IOleInPlaceUIWindow*, BOOL) { return E_NOTIMPL; }

HRESULT ControlObject::EnableModeless(BOOL) { return E_NOTIMPL; }

// IOleControl

HRESULT ControlObject::GetControlInfo(CONTROLINFO*) { return E_NOTIMPL; }

HRESULT ControlObject::OnMnemonic(MSG*) { return E_NOTIMPL; }

HRESULT ControlObject::OnAmbientPropertyChange(DISPID) { return E_NOTIMPL; }

HRESULT ControlObject::FreezeEvents(BOOL) { return E_NOTIMPL; }

}  // namespace vexil::str
