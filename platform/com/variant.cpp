#include "platform/com/variant.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>

#include "platform/com/unknown.h"

namespace vexil::com {

void variantInit(VARIANT& v) {
    v = VARIANT{};
    v.vt = VT_EMPTY;
}

HRESULT variantClear(VARIANT& v) {
    switch (v.vt) {
    case VT_BSTR: SysFreeString(v.bstrVal); break;
    case VT_UNKNOWN:
    case VT_DISPATCH:
        if (v.punkVal) v.punkVal->Release();
        break;
    default: break;
    }
    variantInit(v);
    return S_OK;
}

HRESULT variantCopy(VARIANT& dst, const VARIANT& src) {
    if (&dst == &src) return S_OK;
    VARIANT copy = src;
    if (src.vt == VT_BSTR && src.bstrVal) {
        copy.bstrVal = SysAllocStringLen(src.bstrVal, SysStringLen(src.bstrVal));
        if (!copy.bstrVal) return E_OUTOFMEMORY;
    } else if ((src.vt == VT_UNKNOWN || src.vt == VT_DISPATCH) && src.punkVal) {
        src.punkVal->AddRef();
    }
    variantClear(dst);
    dst = copy;
    return S_OK;
}

namespace {

// A value read from the source, before it is narrowed to the target.
struct Source {
    enum Kind { Empty, Number, Text, Bool } kind = Empty;
    double number = 0;
    std::u16string text;
    bool isNull = false;
};

HRESULT readSource(const VARIANT& v, Source& out) {
    const bool byRef = (v.vt & VT_BYREF) != 0;
    const VARTYPE base = static_cast<VARTYPE>(v.vt & ~VT_BYREF);
    if (byRef && !v.byref) return E_POINTER;
    switch (base) {
    case VT_EMPTY:
        if (byRef) return DISP_E_BADVARTYPE;
        out.kind = Source::Empty;
        return S_OK;
    case VT_NULL: return DISP_E_TYPEMISMATCH;
    case VT_I2: out.kind = Source::Number, out.number = byRef ? *v.piVal : v.iVal; return S_OK;
    case VT_I4: out.kind = Source::Number, out.number = byRef ? *v.plVal : v.lVal; return S_OK;
    case VT_R4: out.kind = Source::Number, out.number = byRef ? *v.pfltVal : v.fltVal; return S_OK;
    case VT_R8: out.kind = Source::Number, out.number = byRef ? *v.pdblVal : v.dblVal; return S_OK;
    case VT_UI1: out.kind = Source::Number, out.number = byRef ? *v.pbVal : v.bVal; return S_OK;
    case VT_BOOL:
        out.kind = Source::Bool;
        out.number = (byRef ? *v.pboolVal : v.boolVal) ? -1 : 0;
        return S_OK;
    case VT_BSTR: {
        const BSTR b = byRef ? *v.pbstrVal : v.bstrVal;
        out.kind = Source::Text;
        out.isNull = b == nullptr;
        if (b) out.text.assign(b, SysStringLen(b));
        return S_OK;
    }
    case VT_VARIANT:
        if (byRef && v.pvarVal) return readSource(*v.pvarVal, out);
        return DISP_E_BADVARTYPE;
    case VT_UNKNOWN:
    case VT_DISPATCH: return DISP_E_TYPEMISMATCH;
    default: return DISP_E_BADVARTYPE;
    }
}

// A text read as a number: blanks around it allowed, decimal notation.
HRESULT parseNumber(const std::u16string& text, double& out) {
    std::string ascii;
    for (char16_t c : text) {
        if (c > 0x7F) return DISP_E_TYPEMISMATCH;
        ascii.push_back(static_cast<char>(c));
    }
    const auto first = ascii.find_first_not_of(" \t");
    if (first == std::string::npos) return DISP_E_TYPEMISMATCH;
    const auto last = ascii.find_last_not_of(" \t");
    ascii = ascii.substr(first, last - first + 1);
    for (char c : ascii)
        if (!(std::isdigit(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.' || c == 'e' || c == 'E'))
            return DISP_E_TYPEMISMATCH;
    char* end = nullptr;
    errno = 0;
    const double d = std::strtod(ascii.c_str(), &end);
    if (end != ascii.c_str() + ascii.size()) return DISP_E_TYPEMISMATCH;
    if (errno == ERANGE && std::isinf(d)) return DISP_E_OVERFLOW;
    out = d;
    return S_OK;
}

bool equalsNoCase(const std::u16string& a, std::u16string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char16_t x = a[i], y = b[i];
        if (x >= u'A' && x <= u'Z') x = static_cast<char16_t>(x + 32);
        if (y >= u'A' && y <= u'Z') y = static_cast<char16_t>(y + 32);
        if (x != y) return false;
    }
    return true;
}

HRESULT asNumber(const Source& s, double& out) {
    switch (s.kind) {
    case Source::Empty: out = 0; return S_OK;
    case Source::Number:
    case Source::Bool: out = s.number; return S_OK;
    case Source::Text: return parseNumber(s.text, out);
    }
    return DISP_E_TYPEMISMATCH;
}

// Integers take the nearest value, halves to the even one, as the platform rounds.
template <class I>
HRESULT toInteger(double d, I& out) {
    if (std::isnan(d)) return DISP_E_OVERFLOW;
    const double r = std::nearbyint(d);
    if (r < static_cast<double>(std::numeric_limits<I>::min()) ||
        r > static_cast<double>(std::numeric_limits<I>::max()))
        return DISP_E_OVERFLOW;
    out = static_cast<I>(r);
    return S_OK;
}

std::u16string ascii16(const std::string& s) { return std::u16string(s.begin(), s.end()); }

std::u16string numberText(double d, bool isFloat) {
    char buf[64];
    std::snprintf(buf, sizeof buf, isFloat ? "%.7G" : "%.15G", d);
    return ascii16(buf);
}

}  // namespace

HRESULT changeType(VARIANT& dst, const VARIANT& src, WORD flags, VARTYPE vt) {
    Source s;
    if (HRESULT h = readSource(src, s); failed(h)) return h;
    const bool srcIsFloat = (src.vt & ~VT_BYREF) == VT_R4;
    VARIANT out;
    variantInit(out);
    out.vt = vt;
    double d = 0;
    switch (vt) {
    case VT_EMPTY: break;
    case VT_I2:
        if (HRESULT h = asNumber(s, d); failed(h)) return h;
        if (HRESULT h = toInteger(d, out.iVal); failed(h)) return h;
        break;
    case VT_I4:
        if (HRESULT h = asNumber(s, d); failed(h)) return h;
        if (HRESULT h = toInteger(d, out.lVal); failed(h)) return h;
        break;
    case VT_UI1:
        if (HRESULT h = asNumber(s, d); failed(h)) return h;
        if (HRESULT h = toInteger(d, out.bVal); failed(h)) return h;
        break;
    case VT_R4:
        if (HRESULT h = asNumber(s, d); failed(h)) return h;
        if (std::isfinite(d) && std::fabs(d) > std::numeric_limits<float>::max()) return DISP_E_OVERFLOW;
        out.fltVal = static_cast<float>(d);
        break;
    case VT_R8:
        if (HRESULT h = asNumber(s, d); failed(h)) return h;
        out.dblVal = d;
        break;
    case VT_BOOL:
        if (s.kind == Source::Text) {
            if (equalsNoCase(s.text, u"True")) d = 1;
            else if (equalsNoCase(s.text, u"False")) d = 0;
            else if (HRESULT h = parseNumber(s.text, d); failed(h)) return h;
        } else if (HRESULT h = asNumber(s, d); failed(h)) {
            return h;
        }
        out.boolVal = d != 0 ? VARIANT_TRUE : VARIANT_FALSE;
        break;
    case VT_BSTR: {
        std::u16string text;
        switch (s.kind) {
        case Source::Empty: break;
        case Source::Text: text = s.text; break;
        case Source::Bool:
            text = (flags & VARIANT_ALPHABOOL) ? (s.number ? u"True" : u"False") : (s.number ? u"-1" : u"0");
            break;
        case Source::Number: text = numberText(s.number, srcIsFloat); break;
        }
        // A null string stays null: "no value" is not the empty text.
        if (s.isNull) break;
        out.bstrVal = allocBstr(text);
        if (!out.bstrVal) return E_OUTOFMEMORY;
        break;
    }
    default: return DISP_E_BADVARTYPE;
    }
    variantClear(dst);
    dst = out;
    return S_OK;
}

}  // namespace vexil::com

extern "C" {
void VariantInit(vexil::com::VARIANT* v) {
    if (v) vexil::com::variantInit(*v);
}
vexil::com::HRESULT VariantClear(vexil::com::VARIANT* v) {
    return v ? vexil::com::variantClear(*v) : vexil::com::E_INVALIDARG;
}
}
