#include "vexilstr/pages/dialog.h"

#include <stdexcept>

namespace vexil::str::pages {

namespace {
// The platform's MulDiv: the product rounded to the nearest integer.
int mulDiv(int value, int num, int den) {
    const long long p = static_cast<long long>(value) * num;
    const long long half = den / 2;
    return static_cast<int>(p >= 0 ? (p + half) / den : (p - half) / den);
}
}  // namespace

PixelRect toPixels(DluRect r, BaseUnits base) {
    const int left = mulDiv(r.x, base.x, 4), top = mulDiv(r.y, base.y, 8);
    const int right = mulDiv(r.x + r.width, base.x, 4), bottom = mulDiv(r.y + r.height, base.y, 8);
    return {left, top, right - left, bottom - top};
}

DialogState::DialogState(const DialogTemplate& t) : template_(&t) {
    for (const DialogItem& i : t.items) {
        ItemState s;
        if (i.kind == ItemKind::Label || i.kind == ItemKind::GroupBox || i.kind == ItemKind::Radio) s.text = i.text;
        items_.emplace(i.id, std::move(s));
    }
}

ItemState& DialogState::item(int id) {
    auto it = items_.find(id);
    if (it == items_.end()) throw std::out_of_range("no such dialog item");
    return it->second;
}

const ItemState& DialogState::item(int id) const { return const_cast<DialogState*>(this)->item(id); }

std::string DialogState::readText(int id, std::size_t bufferSize) const {
    const std::string& t = item(id).text;
    if (bufferSize == 0) return {};
    return t.substr(0, bufferSize - 1);
}

}  // namespace vexil::str::pages
