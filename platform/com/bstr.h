// BSTR: the length-prefixed UTF-16 string of the object layer.
//
// Memory: a 32-bit byte count, the characters, then a NUL character; the
// BSTR points at the first character. A null BSTR is a string of its own
// kind ("no value"); an empty BSTR is a real string of length 0. Strings are
// made and freed only by these functions, which a host finds by name in the
// control's library (plain C symbols).
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/com/com_types.h"

extern "C" {
/// A new BSTR holding `text` up to its NUL; null for a null `text` or when
/// memory runs out.
vexil::com::BSTR SysAllocString(const vexil::com::OLECHAR* text);
/// A new BSTR of `length` characters copied from `text` (left as zeros when
/// `text` is null); null when memory runs out.
vexil::com::BSTR SysAllocStringLen(const vexil::com::OLECHAR* text, vexil::com::UINT length);
/// A new BSTR of `bytes` bytes copied from `data` (zeros when null).
vexil::com::BSTR SysAllocStringByteLen(const char* data, vexil::com::UINT bytes);
/// Frees a BSTR; a null one is ignored.
void SysFreeString(vexil::com::BSTR text);
/// Length in characters (0 for null).
vexil::com::UINT SysStringLen(vexil::com::BSTR text);
/// Length in bytes (0 for null).
vexil::com::UINT SysStringByteLen(vexil::com::BSTR text);
/// Task memory, for arrays that interfaces return (see taskAlloc).
void* CoTaskMemAlloc(std::size_t bytes);
void CoTaskMemFree(void* p);
}

namespace vexil::com {

/// A copy of `text` with a terminating 0 in task memory (free with
/// taskFree), for strings that interfaces return; null when memory runs out.
OLECHAR* taskString(std::u16string_view text);

/// The characters of a BSTR, nullopt for a null one.
std::optional<std::u16string_view> bstrView(BSTR text);

/// A new BSTR of `text`; null when memory runs out.
BSTR allocBstr(std::u16string_view text);

/// Owns one BSTR.
class Bstr {
public:
    Bstr() = default;
    explicit Bstr(std::u16string_view text) : p_(allocBstr(text)) {}
    static Bstr adopt(BSTR p) {
        Bstr b;
        b.p_ = p;
        return b;
    }
    Bstr(const Bstr&) = delete;
    Bstr& operator=(const Bstr&) = delete;
    Bstr(Bstr&& o) noexcept : p_(o.p_) { o.p_ = nullptr; }
    Bstr& operator=(Bstr&& o) noexcept {
        if (this != &o) {
            SysFreeString(p_);
            p_ = o.p_;
            o.p_ = nullptr;
        }
        return *this;
    }
    ~Bstr() { SysFreeString(p_); }
    BSTR get() const { return p_; }
    /// For out-parameters: frees what is held, then gives the slot.
    BSTR* put() {
        SysFreeString(p_);
        p_ = nullptr;
        return &p_;
    }
    BSTR detach() {
        BSTR p = p_;
        p_ = nullptr;
        return p;
    }
    std::optional<std::u16string_view> view() const { return bstrView(p_); }

private:
    BSTR p_ = nullptr;
};

/// The ANSI code page (Windows-1252) form of a wide string, as the
/// platform's conversion of a wide C string gives it: up to the first NUL
/// character, unmappable characters as '?'. A null string gives "".
std::string toAnsi(std::optional<std::u16string_view> text);
/// The wide form of ANSI bytes.
std::u16string fromAnsi(std::string_view bytes);

}  // namespace vexil::com
