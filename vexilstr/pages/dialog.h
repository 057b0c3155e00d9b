// A page's dialog without a window: its template (the items with their ids,
// kinds, texts and rectangles in dialog units) and the state of its items
// (texts, list entries and selection, check marks, visibility). The page's
// logic reads and changes the state; a window layer (vexilstr/ui/) draws
// the state and hands the user's actions back to the logic.
#pragma once

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vexil::str::pages {

enum class ItemKind { GroupBox, Radio, Label, Edit, DropList, Picture };

/// A rectangle in dialog units: x and width in quarters of the font's
/// average character width, y and height in eighths of its height.
struct DluRect {
    int x, y, width, height;
};

struct DialogItem {
    int id;  ///< the dialog's control id; items without one carry ids below 0
    ItemKind kind;
    std::string_view text;  ///< Windows-1252, '&' marks the mnemonic
    DluRect rect;
};

struct DialogTemplate {
    int id;
    int width, height;  ///< dialog units
    std::span<const DialogItem> items;
};

/// The font's base units in pixels: average character width and height.
struct BaseUnits {
    int x = 6, y = 13;  ///< "MS Sans Serif" 8 at 96 dots an inch
};

struct PixelRect {
    int x, y, width, height;
    friend bool operator==(const PixelRect&, const PixelRect&) = default;
};
/// Dialog units to pixels, rounded as the platform rounds them.
PixelRect toPixels(DluRect r, BaseUnits base);

/// The state of one item.
struct ItemState {
    std::string text;                  ///< an edit's or label's text (Windows-1252)
    std::vector<std::string> entries;  ///< a list's entries
    int selected = -1;                 ///< a list's selection, -1 for none
    bool checked = false;              ///< a radio button
    bool visible = true;
};

/// The items of one dialog, made from its template.
class DialogState {
public:
    explicit DialogState(const DialogTemplate& t);
    const DialogTemplate& dialogTemplate() const { return *template_; }
    /// The state of item `id` (which must be in the template).
    ItemState& item(int id);
    const ItemState& item(int id) const;
    /// An edit's text as a read into a buffer of `bufferSize` characters gives it.
    std::string readText(int id, std::size_t bufferSize) const;

private:
    const DialogTemplate* template_;
    std::map<int, ItemState> items_;
};

}  // namespace vexil::str::pages
