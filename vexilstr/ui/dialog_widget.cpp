/*
 * Builds the child widgets of a dialog page from its template and keeps them in step with the page
 * logic. User actions go from the widgets' signals to the logic, and refresh() brings the logic's
 * state back to the widgets. While it does so refreshing_ is set, so the changes it makes aren't
 * reported as the user's. The logic is held by reference and must outlive the widget. Texts are
 * Windows-1252 on the logic's side and UTF-16 on Qt's, converted at this border.
 */
#include "vexilstr/ui/dialog_widget.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QRadioButton>

#include "platform/cp1252.h"
#include "vexilstr/ui/company_logo.h"

namespace vexil::str::ui {

using pages::ItemKind;

namespace {

QString fromAnsi(const std::string& s) { return QString::fromStdU16String(cp1252::toUtf16(s)); }
std::string toAnsi(const QString& s) { return cp1252::fromUtf16(s.toStdU16String()); }

// A text without its mnemonic marks, as a screen reader speaks it.
QString spoken(const QString& text) {
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A mark is dropped and the character after it kept, so "&Port" gives "Port" and "A && B"
        // gives "A & B". A lone mark at the end has nothing to underline and stays.
        if (text[i] == u'&' && i + 1 < text.size()) ++i;
        out += text[i];
    }
    return out;
}

bool isInput(ItemKind k) { return k == ItemKind::Edit || k == ItemKind::DropList; }

}  // namespace

pages::BaseUnits baseUnitsOf(const QFont& font) {
    const QFontMetrics fm(font);
    const int width = fm.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    // The average width of the 52 letters, rounded to the nearest pixel in integers: a width of
    // 338 gives 13 for each pair of letters, and (13 + 1) / 2 is 7, where the true average is 6.5.
    return {(width / 26 + 1) / 2, fm.height()};
}

DialogWidget::DialogWidget(pages::PageLogic& logic, QWidget* parent) : QWidget(parent), logic_(logic) {
    const auto& t = logic.dialog().dialogTemplate();
    const pages::BaseUnits base = baseUnitsOf(font());
    const pages::PixelRect size = pages::toPixels({0, 0, t.width, t.height}, base);
    resize(size.width, size.height);
    setObjectName(QStringLiteral("dialog%1").arg(t.id));
    for (const pages::DialogItem& i : t.items) {
        const pages::PixelRect r = pages::toPixels(i.rect, base);
        const QString text = fromAnsi(std::string(i.text));
        QWidget* w = nullptr;
        switch (i.kind) {
        case ItemKind::GroupBox: w = new QGroupBox(text, this); break;
        case ItemKind::Radio: {
            auto* b = new QRadioButton(text, this);
            // The id is copied into the handler because the loop's item is gone when the signal
            // arrives.
            connect(b, &QRadioButton::clicked, this, [this, id = i.id] {
                if (!refreshing_) logic_.clicked(id);
            });
            w = b;
            break;
        }
        case ItemKind::Label: w = new QLabel(text, this); break;
        case ItemKind::Edit: {
            auto* e = new QLineEdit(this);
            // Unlike clicked, textChanged is also emitted for setText(), so without the flag a
            // refresh would report the logic's own text back to it. The same holds for the list's
            // index below.
            connect(e, &QLineEdit::textChanged, this, [this, id = i.id](const QString& s) {
                if (!refreshing_) logic_.textChanged(id, toAnsi(s));
            });
            w = e;
            break;
        }
        case ItemKind::DropList: {
            auto* c = new QComboBox(this);
            connect(c, &QComboBox::currentIndexChanged, this, [this, id = i.id](int index) {
                if (!refreshing_) logic_.selectionChanged(id, index);
            });
            w = c;
            break;
        }
        case ItemKind::Picture: {
            auto* l = new QLabel(this);
            const QPixmap logo = QPixmap::fromImage(companyLogo());
            l->setPixmap(logo);
            l->setAccessibleName(QStringLiteral("Brenlow Devices, Inc."));
            // A picture control takes its bitmap's size.
            w = l;
            w->setGeometry(r.x, r.y, logo.width(), logo.height());
            break;
        }
        }
        if (i.kind != ItemKind::Picture) {
            // A drop-down list's rectangle includes its open list: its box is
            // an edit's height. Inputs, labels and buttons keep at least their
            // natural size in a larger font, centred on their rectangle.
            pages::PixelRect box = r;
            // The height of 12 dialog units replaces the template's, which would otherwise stretch
            // the closed box over the space meant for its entries.
            if (i.kind == ItemKind::DropList) box = pages::toPixels({i.rect.x, i.rect.y, i.rect.width, 12}, base);
            int height = box.height, width = box.width;
            // A group box keeps its rectangle even when its size hint is taller.
            if (i.kind != ItemKind::GroupBox) height = std::max(box.height, w->sizeHint().height());
            if (i.kind == ItemKind::Radio || i.kind == ItemKind::Label)
                width = std::max(box.width, w->sizeHint().width());
            // Extra height is split above and below: a box of 20 pixels that grows to 24 moves up
            // by 2. Extra width goes to the right, so left edges stay aligned.
            w->setGeometry(box.x, box.y - (height - box.height) / 2, width, height);
        }
        // Negative ids get an underscore in place of the minus sign: -1 becomes item_1 and 1001
        // becomes item1001.
        w->setObjectName(
            QStringLiteral("item%1").arg(i.id < 0 ? QStringLiteral("_%1").arg(-i.id) : QString::number(i.id)));
        // Ids must be unique within a template, as emplace() keeps the first widget of an id and
        // refresh() finds widgets by id alone.
        items_.emplace(i.id, w);
    }
    // Comes after the loop because refresh() looks up the widget of each template item with at(),
    // which throws for one not yet made.
    refresh();
}

QWidget* DialogWidget::item(int id) const {
    auto it = items_.find(id);
    return it == items_.end() ? nullptr : it->second;
}

void DialogWidget::refresh() {
    refreshing_ = true;
    const pages::DialogState& d = logic_.dialog();
    for (const pages::DialogItem& i : d.dialogTemplate().items) {
        const pages::ItemState& s = d.item(i.id);
        QWidget* w = items_.at(i.id);
        switch (i.kind) {
        case ItemKind::GroupBox: static_cast<QGroupBox*>(w)->setTitle(fromAnsi(s.text)); break;
        case ItemKind::Radio: {
            auto* b = static_cast<QRadioButton*>(w);
            b->setText(fromAnsi(s.text));
            // The radio buttons share one parent, so Qt treats them as one exclusive group.
            // Clearing the checked button has no effect by itself; it goes off when another one is
            // checked.
            b->setChecked(s.checked);
            break;
        }
        case ItemKind::Label: static_cast<QLabel*>(w)->setText(fromAnsi(s.text)); break;
        case ItemKind::Edit: {
            auto* e = static_cast<QLineEdit*>(w);
            const QString t = fromAnsi(s.text);
            // setText() moves the cursor to the end, so an equal text is left alone. Otherwise a
            // refresh during typing would throw the user out of the middle of a word.
            if (e->text() != t) e->setText(t);
            break;
        }
        case ItemKind::DropList: {
            auto* c = static_cast<QComboBox*>(w);
            QStringList entries;
            for (const auto& e : s.entries) entries << fromAnsi(e);
            QStringList shown;
            for (int k = 0; k < c->count(); ++k) shown << c->itemText(k);
            // The list is rebuilt only when its entries differ, since clear() drops the current
            // choice.
            if (shown != entries) {
                c->clear();
                c->addItems(entries);
            }
            // Follows the rebuild, because clearing and adding entries change the current index.
            // An index of -1 shows no selection.
            c->setCurrentIndex(s.selected);
            break;
        }
        case ItemKind::Picture: break;
        }
        w->setVisible(s.visible);
    }
    // Needs the label texts set above, and runs on each refresh because the visible input beside a
    // label can change.
    updateBuddies();
    refreshing_ = false;
}

// Each label serves the visible input beside it: its mnemonic moves the
// focus there, and the input carries the label's text as its accessible
// name (the lists have no label of their own).
void DialogWidget::updateBuddies() {
    const auto& items = logic_.dialog().dialogTemplate().items;
    for (const pages::DialogItem& label : items) {
        if (label.kind != ItemKind::Label) continue;
        auto* l = static_cast<QLabel*>(items_.at(label.id));
        l->setAccessibleName(spoken(l->text()));
        for (const pages::DialogItem& input : items) {
            // Hidden inputs are passed over, so where inputs share a place the label serves the
            // one that is shown.
            if (!isInput(input.kind) || !logic_.dialog().item(input.id).visible) continue;
            // A drop-down list's rectangle includes its open list: only its box counts.
            const int inputHeight = std::min(input.rect.height, 14);
            // The two must overlap vertically and the input must start further right than the
            // label. A label at y 20 with height 8 matches an input at y 18 with height 14, but
            // not one at y 34.
            const bool beside = input.rect.y < label.rect.y + label.rect.height &&
                                label.rect.y < input.rect.y + inputHeight && input.rect.x > label.rect.x;
            if (!beside) continue;
            QWidget* w = items_.at(input.id);
            l->setBuddy(w);
            w->setAccessibleName(spoken(l->text()).trimmed());
            // The first match in template order wins, so item order decides when several inputs
            // stand in the label's row.
            break;
        }
    }
}

}  // namespace vexil::str::ui
