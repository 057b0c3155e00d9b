// The control's view: the toolbox picture drawn over the bounds a container
// gives, its fixed extent, its hit tests and the view's advise sink.
#include <algorithm>

#include "vexilstr/control_object_class.h"
#include "vexilstr/toolbox_bitmap.h"

namespace vexil::str {

using namespace vexil::com;

// IViewObject

HRESULT ControlObject::Draw(DWORD aspect, LONG, void*, DVTARGETDEVICE*, HDC, HDC drawDc, const RECTL* bounds,
                            const RECTL*, BOOL (*)(std::uintptr_t), std::uintptr_t) {
    if (aspect != DVASPECT_CONTENT) return E_INVALIDARG;
    if (!drawDc || !bounds) return E_INVALIDARG;
    // The handle is taken as a pointer to a PixelBuffer, not as a system device context, so a
    // caller must pass exactly that.
    const auto& target = *static_cast<PixelBuffer*>(drawDc);
    // The stride counts pixels, not bytes, as the index below shows; one smaller than the width
    // would make rows overlap.
    if (!target.pixels || target.width < 0 || target.height < 0 || target.stride < target.width) return E_INVALIDARG;
    const LONG w = bounds->right - bounds->left, h = bounds->bottom - bounds->top;
    // Empty or inverted bounds draw nothing and succeed. This also keeps zero out of the two
    // divisions below.
    if (w <= 0 || h <= 0) return S_OK;
    const auto& bitmap = toolboxBitmap();
    // The 16 x 16 picture stretched over the bounds, clipped to the buffer.
    for (LONG y = std::max<LONG>(bounds->top, 0); y < std::min<LONG>(bounds->bottom, target.height); ++y) {
        // Takes the source row by rounding down. With h = 40, offset 25 gives 400 / 40 = row 10,
        // and the last offset, 39, gives 624 / 40 = row 15, so the index stays within the picture.
        // The product is 64-bit so that large bounds do not overflow.
        const auto sy = static_cast<std::size_t>((static_cast<std::int64_t>(y - bounds->top) * 16) / h);
        // Clipping limits only which pixels are visited; the scale still comes from the full
        // bounds. With left = -8 and w = 32, the first visible x is 0 at offset 8, which reads
        // column 4.
        for (LONG x = std::max<LONG>(bounds->left, 0); x < std::min<LONG>(bounds->right, target.width); ++x) {
            const auto sx = static_cast<std::size_t>((static_cast<std::int64_t>(x - bounds->left) * 16) / w);
            target.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(target.stride) +
                          static_cast<std::size_t>(x)] = bitmap[sy * 16 + sx];
        }
    }
    return S_OK;
}

HRESULT ControlObject::GetColorSet(DWORD, LONG, void*, DVTARGETDEVICE*, HDC, LOGPALETTE** out) {
    if (out) *out = nullptr;
    return E_NOTIMPL;
}

HRESULT ControlObject::Freeze(DWORD, LONG, void*, DWORD*) { return E_NOTIMPL; }

HRESULT ControlObject::Unfreeze(DWORD) { return E_NOTIMPL; }

// Holds a single sink: a new call replaces the previous one together with its aspects and flags.
// These two are kept for GetAdvise; viewChanged does not consult them.
HRESULT ControlObject::SetAdvise(DWORD aspects, DWORD advf, IAdviseSink* sink) {
    viewSink_ = Ref<IAdviseSink>::share(sink);
    viewAspects_ = aspects;
    viewAdvf_ = advf;
    return S_OK;
}

// Each out-pointer is optional, so a caller may ask for just one value. The sink comes with its
// own reference, which the caller releases.
HRESULT ControlObject::GetAdvise(DWORD* aspects, DWORD* advf, IAdviseSink** sink) {
    if (aspects) *aspects = viewAspects_;
    if (advf) *advf = viewAdvf_;
    if (sink) *sink = Ref<IAdviseSink>(viewSink_).detach();
    return S_OK;
}

// IViewObject2

HRESULT ControlObject::GetExtent(DWORD aspect, LONG, DVTARGETDEVICE*, SIZEL* size) { return extentOut(aspect, size); }

// IViewObjectEx

HRESULT ControlObject::GetRect(DWORD, RECTL*) { return E_NOTIMPL; }

HRESULT ControlObject::GetViewStatus(DWORD* status) {
    if (!status) return E_POINTER;
    *status = 3;  // VIEWSTATUS_OPAQUE | VIEWSTATUS_SOLIDBKGND: the picture fills its bounds
    return S_OK;
}

// The right and bottom edges lie outside: with bounds from 0 to 10, x = 9 hits and x = 10 misses.
// A miss is still S_OK, so the caller must read the result from hit.
HRESULT ControlObject::QueryHitPoint(DWORD aspect, const RECT* bounds, POINTL p, LONG, DWORD* hit) {
    if (aspect != DVASPECT_CONTENT) return E_INVALIDARG;
    if (!bounds || !hit) return E_POINTER;
    *hit = (p.x >= bounds->left && p.x < bounds->right && p.y >= bounds->top && p.y < bounds->bottom) ? 3 : 0;
    return S_OK;
}

HRESULT ControlObject::QueryHitRect(DWORD aspect, const RECT* bounds, const RECT* r, LONG, DWORD* hit) {
    if (aspect != DVASPECT_CONTENT) return E_INVALIDARG;
    if (!bounds || !r || !hit) return E_POINTER;
    // The comparisons are strict, so rectangles that merely share an edge do not overlap: r from
    // 10 to 20 against bounds from 0 to 10 gives 0.
    const bool overlap =
        r->left < bounds->right && bounds->left < r->right && r->top < bounds->bottom && bounds->top < r->bottom;
    *hit = overlap ? 3 : 0;
    return S_OK;
}

HRESULT ControlObject::GetNaturalExtent(DWORD aspect, LONG, DVTARGETDEVICE*, HDC, DVEXTENTINFO*, SIZEL* size) {
    return extentOut(aspect, size);
}

}  // namespace vexil::str
