// VARIANT: the tagged value of dispatch calls and of persisted properties.
//
// The layout is the platform's: a 16-bit type tag, three reserved words,
// then the value (room for two pointers). The types the control uses are
// VT_EMPTY, VT_BOOL, VT_I2, VT_I4, VT_R4 and VT_BSTR; conversion also reads
// VT_R8 and VT_UI1, and values passed by reference (VT_BYREF with one of
// those), as scripting hosts pass them.
#pragma once

#include <cstdint>

#include "platform/com/bstr.h"
#include "platform/com/com_types.h"

namespace vexil::com {

class IUnknown;
class IDispatch;

enum : VARTYPE {
    VT_EMPTY = 0,
    VT_NULL = 1,
    VT_I2 = 2,
    VT_I4 = 3,
    VT_R4 = 4,
    VT_R8 = 5,
    VT_BSTR = 8,
    VT_DISPATCH = 9,
    VT_ERROR = 10,
    VT_BOOL = 11,
    VT_VARIANT = 12,
    VT_UNKNOWN = 13,
    VT_UI1 = 17,
    VT_VOID = 24,
    VT_HRESULT = 25,
    VT_PTR = 26,
    VT_BYREF = 0x4000,
};

struct VARIANT {
    VARTYPE vt;
    WORD wReserved1;
    WORD wReserved2;
    WORD wReserved3;
    union {
        std::int16_t iVal;
        std::int32_t lVal;
        float fltVal;
        double dblVal;
        std::uint8_t bVal;
        VARIANT_BOOL boolVal;
        HRESULT scode;
        BSTR bstrVal;
        IUnknown* punkVal;
        IDispatch* pdispVal;
        std::int16_t* piVal;
        std::int32_t* plVal;
        float* pfltVal;
        double* pdblVal;
        std::uint8_t* pbVal;
        VARIANT_BOOL* pboolVal;
        BSTR* pbstrVal;
        VARIANT* pvarVal;
        void* byref;
        struct {
            void* pvRecord;
            void* pRecInfo;
        } record;
    };
};
using VARIANTARG = VARIANT;

/// Flag of changeType: a VT_BOOL becomes "True" or "False", not "-1" or "0".
inline constexpr WORD VARIANT_ALPHABOOL = 0x02;

/// Sets VT_EMPTY.
void variantInit(VARIANT& v);
/// Frees what the value owns (a BSTR, an interface reference) and sets VT_EMPTY.
HRESULT variantClear(VARIANT& v);
/// A deep copy into `dst` (cleared first). E_OUTOFMEMORY when a string cannot be copied.
HRESULT variantCopy(VARIANT& dst, const VARIANT& src);
/// Converts `src` to type `vt` into `dst` (cleared first; `dst` may be
/// `src`). DISP_E_TYPEMISMATCH when no conversion exists or a text is not
/// a number, DISP_E_OVERFLOW when the value does not fit, DISP_E_BADVARTYPE
/// for a type this layer does not know. A null BSTR converted to VT_BSTR
/// stays null.
HRESULT changeType(VARIANT& dst, const VARIANT& src, WORD flags, VARTYPE vt);

/// Owns one VARIANT.
class Variant {
public:
    Variant() { variantInit(v_); }
    explicit Variant(std::int16_t i) : Variant() {
        v_.vt = VT_I2;
        v_.iVal = i;
    }
    explicit Variant(std::int32_t i) : Variant() {
        v_.vt = VT_I4;
        v_.lVal = i;
    }
    explicit Variant(float f) : Variant() {
        v_.vt = VT_R4;
        v_.fltVal = f;
    }
    explicit Variant(bool b) : Variant() {
        v_.vt = VT_BOOL;
        v_.boolVal = b ? VARIANT_TRUE : VARIANT_FALSE;
    }
    /// A VT_BSTR (a null string when `text` is nullopt).
    explicit Variant(std::optional<std::u16string_view> text) : Variant() {
        v_.vt = VT_BSTR;
        v_.bstrVal = text ? allocBstr(*text) : nullptr;
    }
    Variant(const Variant& o) : Variant() { variantCopy(v_, o.v_); }
    Variant& operator=(const Variant& o) {
        if (this != &o) variantCopy(v_, o.v_);
        return *this;
    }
    ~Variant() { variantClear(v_); }
    VARIANT& get() { return v_; }
    const VARIANT& get() const { return v_; }
    VARIANT* operator&() { return &v_; }

private:
    VARIANT v_;
};

}  // namespace vexil::com

extern "C" {
void VariantInit(vexil::com::VARIANT* v);
vexil::com::HRESULT VariantClear(vexil::com::VARIANT* v);
}
