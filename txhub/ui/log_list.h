// The list of the two log dialogs: a list box whose items are lines of a
// file, with extended or single selection, that adds the credits line when
// the operator double-clicks the right button while holding Shift.
//
// Lines keep their TABs; each TAB moves the text on to the next tab stop.
// Tab stops are given in dialog units (a quarter of the horizontal base unit
// of the list's font, the average width of its letters) and continue past
// the last one at the last interval; without any, a stop every 32 units.
// The horizontal extent is the width the list scrolls over: at least the
// extent given, and the widest line where that is wider (so no text is cut).
#pragma once

#include <vector>

#include <QListWidget>

namespace vexil::txhub {

class LogList final : public QListWidget {
public:
    explicit LogList(QWidget* parent = nullptr);

    /// Tab stops in dialog units, ascending.
    void setTabStops(std::vector<int> dialogUnits);
    void setHorizontalExtent(int pixels);
    int horizontalExtent() const { return extent_; }

    /// The horizontal base unit of the list's font, in pixels.
    int baseUnitX() const;
    /// The tab stops in pixels from the left of a line (the given ones only).
    std::vector<int> tabStopPixels() const;
    /// Where each TAB-separated piece of `line` starts, in pixels.
    std::vector<int> pieceOffsets(const QString& line) const;
    /// The width `line` takes with its tab stops.
    int lineWidth(const QString& line) const;

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    /// The stop after `x`.
    int nextStop(int x) const;

    std::vector<int> tabStops_{32};
    int extent_ = 0;
};

}  // namespace vexil::txhub
