/*
 * Builds the About box from four version strings and swaps the legal notice for a credits line
 * after a press of the right length. The constructor keeps the text labels in controls_, where
 * control() finds them by id. The mouse handlers share one timer: a left press starts it, and the
 * release passes its time to pressReleased.
 */
#include "vexilsim/ui/about_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

#include "platform/qt/about_box.h"
#include "platform/qt/window_icon.h"
#include "vexilsim/core/resource_ids.h"
#include "vexilsim/core/window_rules.h"
#include "vexilsim/ui/version_info.h"

namespace vexil::sim {

namespace {

QString fromUtf8(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

// The program's icon at the left of the texts, as large as a message box's.
constexpr int kAboutIconSize = 48;
constexpr int kAboutIconGap = 16;

}  // namespace

VersionStrings versionStrings() {
    return {kVersionFileDescription, kVersionLegalNotice, kVersionFileVersion, kVersionSpecialBuild};
}

AboutDialog::AboutDialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle(fromUtf8(kAboutCaption));
    setObjectName(QString::number(kAboutDialog));
    setWindowIcon(vexil::windowIcon(kIconMainName));
    const VersionStrings v = versionStrings();
    // The order fixes the ids: text i becomes control kAboutDescription + i, and control() turns
    // the id back into the index.
    const std::string_view texts[4] = {v.fileDescription, v.legalNotice, v.fileVersion, v.specialBuild};
    auto* column = new QVBoxLayout;
    for (int i = 0; i < 4; ++i) {
        auto* label = new QLabel(fromUtf8(texts[i]), this);
        label->setObjectName(QString::number(kAboutDescription + i));
        controls_[static_cast<std::size_t>(i)] = label;
    }
    // The description in bold heads the texts; the version number follows
    // its word on one line, as a version resource's fields are shown.
    QFont bold = controls_[0]->font();
    bold.setBold(true);
    controls_[0]->setFont(bold);
    column->addWidget(controls_[0]);
    column->addWidget(controls_[1]);
    auto* versionLine = new QHBoxLayout;
    auto* versionWord = new QLabel(fromUtf8(kAboutVersionLabel), this);
    // One space's width in the label's own font, so the word and the number read as one text.
    versionLine->setSpacing(versionWord->fontMetrics().horizontalAdvance(QLatin1Char(' ')));
    versionLine->addWidget(versionWord);
    versionLine->addWidget(controls_[2]);
    versionLine->addStretch();
    column->addLayout(versionLine);
    column->addWidget(controls_[3]);

    auto* icon = new QLabel(this);
    icon->setPixmap(windowIcon().pixmap(kAboutIconSize, kAboutIconSize));
    icon->setAccessibleName(fromUtf8(kAboutIconName));
    layOutAboutBox(*this, icon, column, kAboutIconGap);
}

QLabel* AboutDialog::control(int id) const {
    // An id below the first or past the fourth gives null instead of reading outside the array.
    const int i = id - kAboutDescription;
    return i >= 0 && i < 4 ? controls_[static_cast<std::size_t>(i)] : nullptr;
}

void AboutDialog::pressReleased(qint64 heldMs) {
    if (creditsDue(heldMs)) control(kAboutLegalNotice)->setText(fromUtf8(kCreditsLine));
}

void AboutDialog::mousePressEvent(QMouseEvent* event) {
    // Another button pressed during a left press cancels the timing, so the left release that
    // follows does not count.
    if (event->button() == Qt::LeftButton) held_.start();
    else held_.invalidate();
    QDialog::mousePressEvent(event);
}

void AboutDialog::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && held_.isValid()) pressReleased(held_.elapsed());
    // Cleared after the time is read, so one press is counted once at most.
    held_.invalidate();
    QDialog::mouseReleaseEvent(event);
}

}  // namespace vexil::sim
