/*
 * Shows lines whose tab characters move the text to tab stops, which the standard item painting
 * does not offer. The delegate asks the list for pieceOffsets() when it paints and for lineWidth()
 * when it reports an item's size, so drawing and scrolling follow the same stops. The stops are
 * kept in dialog units and turned into pixels from the current font at each use. Setters that
 * change the stops or the extent lay the items out again, because the item widths depend on them.
 */
#include "txhub/ui/log_list.h"

#include <algorithm>

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>

#include "txhub/jobs/resources.h"
#include "txhub/ui/ui_text.h"

namespace vexil::txhub {

namespace {

// Each piece of a line at its tab stop, over the style's item background.
class TabbedDelegate final : public QStyledItemDelegate {
public:
    explicit TabbedDelegate(LogList* list) : QStyledItemDelegate(list), list_(list) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        const QString line = opt.text;
        // With the text removed the style draws only the background, selection and focus; the
        // pieces are drawn below.
        opt.text.clear();
        const QWidget* widget = opt.widget;
        QStyle* style = widget ? widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);

        const QRect text = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, widget);
        const QStringList pieces = line.split(QLatin1Char('\t'));
        // Both split the line at the same tabs, so there is one offset for each piece and the
        // index below stays in range.
        const std::vector<int> at = list_->pieceOffsets(line);
        painter->save();
        painter->setFont(opt.font);
        painter->setPen(
            opt.palette.color(opt.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text));
        for (qsizetype i = 0; i < pieces.size(); ++i) {
            QRect r = text;
            r.setLeft(text.left() + at[static_cast<std::size_t>(i)]);
            painter->drawText(r, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, pieces[i]);
        }
        painter->restore();
    }

    // The width is the larger of the list's extent and the line with its margins, so a longer line
    // widens the scroll range instead of being cut.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        const int margin = 2 * (list_->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list_) + 1);
        const int wide = list_->lineWidth(index.data(Qt::DisplayRole).toString()) + margin;
        size.setWidth(std::max(list_->horizontalExtent(), wide));
        return size;
    }

private:
    LogList* list_;
};

}  // namespace

LogList::LogList(QWidget* parent) : QListWidget(parent) {
    setUniformItemSizes(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setTextElideMode(Qt::ElideNone);
    setItemDelegate(new TabbedDelegate(this));
}

// Sorts the stops, since nextStop() takes the first one that fits, and drops those not above zero.
// If none is left a single stop of 32 is used, because nextStop() reads the last element.
void LogList::setTabStops(std::vector<int> dialogUnits) {
    std::sort(dialogUnits.begin(), dialogUnits.end());
    std::erase_if(dialogUnits, [](int u) { return u <= 0; });
    tabStops_ = dialogUnits.empty() ? std::vector<int>{32} : std::move(dialogUnits);
    doItemsLayout();
}

void LogList::setHorizontalExtent(int pixels) {
    extent_ = std::max(pixels, 0);
    doItemsLayout();
}

int LogList::baseUnitX() const {
    // The average width of the 52 letters, rounded, as dialog units count it.
    const int letters =
        fontMetrics().horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    // Rounds half up in whole numbers: a total of 390 gives 15, then 16 / 2 = 8 for an average of
    // 7.5. The result is at least 1.
    return std::max((letters / 26 + 1) / 2, 1);
}

std::vector<int> LogList::tabStopPixels() const {
    const int base = baseUnitX();
    std::vector<int> px;
    // Four horizontal dialog units make one base unit: 32 units at a base of 7 are 56 pixels.
    for (int u : tabStops_) px.push_back(u * base / 4);
    return px;
}

// Returns a stop strictly to the right of x, so text that ends exactly on a stop moves on to the
// next one.
int LogList::nextStop(int x) const {
    const std::vector<int> px = tabStopPixels();
    for (int stop : px)
        if (stop > x) return stop;
    // Past the last stop, the last interval repeats.
    const int last = px.back();
    // The lower bound of 1 prevents a division by zero when the last two stops fall on the same
    // pixel.
    const int step = std::max(px.size() > 1 ? last - px[px.size() - 2] : last, 1);
    // With stops at 50 and 80 the step is 30, and x = 100 gives 80 + (20 / 30 + 1) * 30 = 110.
    return last + ((x - last) / step + 1) * step;
}

// The first piece starts at 0, and each tab moves on by at least one stop, even after an empty
// piece. With a single stop at 56 and "A" narrower than that, "A", two tabs and "B" give 0, 56 and
// 112.
std::vector<int> LogList::pieceOffsets(const QString& line) const {
    std::vector<int> at{0};
    int x = 0;
    const QFontMetrics fm = fontMetrics();
    const QStringList pieces = line.split(QLatin1Char('\t'));
    for (qsizetype i = 0; i + 1 < pieces.size(); ++i) {
        x = nextStop(x + fm.horizontalAdvance(pieces[i]));
        at.push_back(x);
    }
    return at;
}

int LogList::lineWidth(const QString& line) const {
    const std::vector<int> at = pieceOffsets(line);
    return at.back() + fontMetrics().horizontalAdvance(line.section(QLatin1Char('\t'), -1));
}

// Shift with a right double-click adds the credits line and skips the base handler, which would
// emit itemDoubleClicked and so start a Resubmit in the Error Log.
void LogList::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton && (event->modifiers() & Qt::ShiftModifier)) {
        // Shown only; it is not part of any file.
        addItem(displayText(resourceString(kStrCredits)));
        event->accept();
        return;
    }
    QListWidget::mouseDoubleClickEvent(event);
}

}  // namespace vexil::txhub
