// A page's dialog as a Qt widget: one child widget per item of its
// template, placed at the item's rectangle in dialog units of the widget's
// font, showing the logic's DialogState and reporting the user's actions.
#pragma once

#include <map>

#include <QWidget>

#include "vexilstr/pages/page_logic.h"

class QLabel;

namespace vexil::str::ui {

/// The font's dialog base units, as the platform computes them.
pages::BaseUnits baseUnitsOf(const QFont& font);

class DialogWidget final : public QWidget {
    Q_OBJECT
public:
    DialogWidget(pages::PageLogic& logic, QWidget* parent);
    /// Shows the logic's dialog state (without reporting it back).
    void refresh();
    /// The child widget of item `id`, or null.
    QWidget* item(int id) const;

private:
    void updateBuddies();

    pages::PageLogic& logic_;
    std::map<int, QWidget*> items_;
    bool refreshing_ = false;
};

}  // namespace vexil::str::ui
