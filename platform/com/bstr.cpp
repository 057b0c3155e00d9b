/*
 * Builds strings whose byte count sits just before the characters, in blocks from malloc. The
 * string allocators end in allocBytes, which hands out a pointer four bytes into the block;
 * byteCount and SysFreeString step back by the same four, so they need a pointer made that way.
 * Task memory comes from the same heap but has no prefix, so neither kind may be freed with the
 * other's function.
 */
#include "platform/com/bstr.h"

#include <cstdlib>
#include <cstring>
#include <limits>

#include "platform/com/unknown.h"
#include "platform/cp1252.h"

using vexil::com::BSTR;
using vexil::com::OLECHAR;
using vexil::com::UINT;

namespace {

// Room for the count, `bytes` of characters and the NUL character.
BSTR allocBytes(const void* data, UINT bytes) {
    // The margin of 16 covers the 4 prefix bytes and the 2 of the terminator, so the size below
    // cannot wrap even in 32 bits.
    if (bytes > std::numeric_limits<UINT>::max() - 16) return nullptr;
    auto* block = static_cast<unsigned char*>(std::malloc(sizeof(std::uint32_t) + bytes + sizeof(OLECHAR)));
    if (!block) return nullptr;
    const std::uint32_t count = bytes;
    std::memcpy(block, &count, sizeof count);
    unsigned char* chars = block + sizeof count;
    if (data) std::memcpy(chars, data, bytes);
    else std::memset(chars, 0, bytes);
    // The terminator, and a stray byte of an odd byte count, are zero.
    chars[bytes] = 0;
    chars[bytes + 1] = 0;
    return reinterpret_cast<BSTR>(chars);
}

std::uint32_t byteCount(BSTR text) {
    std::uint32_t count = 0;
    std::memcpy(&count, reinterpret_cast<const unsigned char*>(text) - sizeof count, sizeof count);
    return count;
}

}  // namespace

extern "C" {

BSTR SysAllocString(const OLECHAR* text) {
    if (!text) return nullptr;
    std::size_t n = 0;
    while (text[n]) ++n;
    // Keeps the doubled length within a UINT: at most 2,147,483,631 characters, or 4,294,967,262
    // bytes. Past that the cast could cut the count.
    if (n > std::numeric_limits<UINT>::max() / 2 - 16) return nullptr;
    return allocBytes(text, static_cast<UINT>(n * sizeof(OLECHAR)));
}

BSTR SysAllocStringLen(const OLECHAR* text, UINT length) {
    if (length > std::numeric_limits<UINT>::max() / 2 - 16) return nullptr;
    return allocBytes(text, static_cast<UINT>(length * sizeof(OLECHAR)));
}

BSTR SysAllocStringByteLen(const char* data, UINT bytes) { return allocBytes(data, bytes); }

void SysFreeString(BSTR text) {
    if (text) std::free(reinterpret_cast<unsigned char*>(text) - sizeof(std::uint32_t));
}

// An odd byte count rounds down: 5 bytes are 2 characters.
UINT SysStringLen(BSTR text) { return text ? static_cast<UINT>(byteCount(text) / sizeof(OLECHAR)) : 0; }

UINT SysStringByteLen(BSTR text) { return text ? byteCount(text) : 0; }

void* CoTaskMemAlloc(std::size_t bytes) { return vexil::com::taskAlloc(bytes); }

void CoTaskMemFree(void* p) { vexil::com::taskFree(p); }
}

namespace vexil::com {

// A request for 0 bytes takes 1, so null means only that memory ran out.
void* taskAlloc(std::size_t bytes) { return std::malloc(bytes ? bytes : 1); }
void taskFree(void* p) { std::free(p); }

OLECHAR* taskString(std::u16string_view text) {
    auto* s = static_cast<OLECHAR*>(taskAlloc((text.size() + 1) * sizeof(OLECHAR)));
    if (!s) return nullptr;
    std::memcpy(s, text.data(), text.size() * sizeof(OLECHAR));
    s[text.size()] = 0;
    return s;
}

std::optional<std::u16string_view> bstrView(BSTR text) {
    if (!text) return std::nullopt;
    return std::u16string_view(text, SysStringLen(text));
}

BSTR allocBstr(std::u16string_view text) {
    // Checked while the size is still a size_t, before the cast narrows it. An empty view passes
    // and gives a real BSTR of length 0.
    if (text.size() > std::numeric_limits<UINT>::max() / 2 - 16) return nullptr;
    return SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
}

std::string toAnsi(std::optional<std::u16string_view> text) {
    if (!text) return {};
    std::u16string_view t = *text;
    // Without a NUL, find gives npos and substr keeps the whole text.
    t = t.substr(0, t.find(u'\0'));
    return cp1252::fromUtf16(t, '?');
}

std::u16string fromAnsi(std::string_view bytes) { return cp1252::toUtf16(bytes); }

}  // namespace vexil::com
