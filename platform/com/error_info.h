// The thread's error information: the description of the last failure of
// an interface call, set by the failing object and read by its caller.
//
// Each thread holds at most one error object. SetErrorInfo
// (setThreadErrorInfo) replaces it (null clears it); GetErrorInfo
// (takeThreadErrorInfo) hands it to the caller and clears the thread's
// slot, as the platform does. An object that sets error
// information answers ISupportErrorInfo for the interface concerned.
#pragma once

#include <string>

#include "platform/com/bstr.h"
#include "platform/com/unknown.h"

namespace vexil::com {

inline constexpr IID IID_IErrorInfo{0x1CF2B120, 0x547D, 0x101B, {0x8E, 0x65, 0x08, 0x00, 0x2B, 0x2B, 0xD1, 0x19}};
inline constexpr IID IID_ICreateErrorInfo{0x22F03340, 0x547D, 0x101B, {0x8E, 0x65, 0x08, 0x00, 0x2B, 0x2B, 0xD1, 0x19}};
inline constexpr IID IID_ISupportErrorInfo{
    0xDF0B3D60, 0x548F, 0x101B, {0x8E, 0x65, 0x08, 0x00, 0x2B, 0x2B, 0xD1, 0x19}};

class IErrorInfo : public IUnknown {
public:
    virtual HRESULT GetGUID(GUID* out) = 0;
    /// The strings are new BSTRs for the caller (null when not set).
    virtual HRESULT GetSource(BSTR* out) = 0;
    virtual HRESULT GetDescription(BSTR* out) = 0;
    virtual HRESULT GetHelpFile(BSTR* out) = 0;
    virtual HRESULT GetHelpContext(DWORD* out) = 0;

protected:
    ~IErrorInfo() = default;
};

class ICreateErrorInfo : public IUnknown {
public:
    virtual HRESULT SetGUID(const GUID& guid) = 0;
    virtual HRESULT SetSource(LPOLESTR source) = 0;
    virtual HRESULT SetDescription(LPOLESTR description) = 0;
    virtual HRESULT SetHelpFile(LPOLESTR helpFile) = 0;
    virtual HRESULT SetHelpContext(DWORD context) = 0;

protected:
    ~ICreateErrorInfo() = default;
};

class ISupportErrorInfo : public IUnknown {
public:
    /// S_OK when the object sets error information for `iid`, else S_FALSE.
    virtual HRESULT InterfaceSupportsErrorInfo(const IID& iid) = 0;

protected:
    ~ISupportErrorInfo() = default;
};

template <>
struct InterfaceId<IErrorInfo> {
    static constexpr const IID& value = IID_IErrorInfo;
};
template <>
struct InterfaceId<ICreateErrorInfo> {
    static constexpr const IID& value = IID_ICreateErrorInfo;
};
template <>
struct InterfaceId<ISupportErrorInfo> {
    static constexpr const IID& value = IID_ISupportErrorInfo;
};

/// A new, empty error object (one reference); null when memory runs out.
ICreateErrorInfo* createErrorInfo();
/// Replaces the thread's error object (`info` may be null).
void setThreadErrorInfo(IErrorInfo* info);
/// Takes the thread's error object (null when there is none); the slot is empty afterwards.
Ref<IErrorInfo> takeThreadErrorInfo();
/// The thread's error object without taking it.
Ref<IErrorInfo> peekThreadErrorInfo();

/// Sets the thread's error information to a new object with these values
/// (no help file, context 0) and returns `result`, for `return reportError(...)`.
HRESULT reportError(HRESULT result, const IID& iid, std::u16string_view source, std::u16string_view description);

}  // namespace vexil::com

extern "C" {
/// The platform's entry points; `reserved` must be 0.
vexil::com::HRESULT SetErrorInfo(vexil::com::ULONG reserved, vexil::com::IErrorInfo* info);
/// S_FALSE (and null) when the thread has no error object.
vexil::com::HRESULT GetErrorInfo(vexil::com::ULONG reserved, vexil::com::IErrorInfo** out);
vexil::com::HRESULT CreateErrorInfo(vexil::com::ICreateErrorInfo** out);
}
