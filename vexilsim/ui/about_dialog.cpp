#include "vexilsim/ui/about_dialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

#include "vexilsim/core/resource_ids.h"
#include "vexilsim/core/window_rules.h"
#include "vexilsim/ui/version_info.h"

namespace vexil::sim {

VersionStrings versionStrings() {
    return {kVersionFileDescription, kVersionLegalNotice, kVersionFileVersion, kVersionSpecialBuild};
}

AboutDialog::AboutDialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QString::fromUtf8(kAboutCaption.data(), static_cast<qsizetype>(kAboutCaption.size())));
    setObjectName(QString::number(kAboutDialog));
    const VersionStrings v = versionStrings();
    const std::string_view texts[4] = {v.fileDescription, v.legalNotice, v.fileVersion, v.specialBuild};
    auto* layout = new QVBoxLayout(this);
    for (int i = 0; i < 4; ++i) {
        auto* label = new QLabel(QString::fromUtf8(texts[i].data(), static_cast<qsizetype>(texts[i].size())), this);
        label->setObjectName(QString::number(kAboutDescription + i));
        layout->addWidget(label);
        controls_[static_cast<std::size_t>(i)] = label;
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(buttons);
}

QLabel* AboutDialog::control(int id) const {
    const int i = id - kAboutDescription;
    return i >= 0 && i < 4 ? controls_[static_cast<std::size_t>(i)] : nullptr;
}

void AboutDialog::pressReleased(qint64 heldMs) {
    if (creditsDue(heldMs))
        control(kAboutLegalNotice)
            ->setText(QString::fromUtf8(kCreditsLine.data(), static_cast<qsizetype>(kCreditsLine.size())));
}

void AboutDialog::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) held_.start();
    else held_.invalidate();
    QDialog::mousePressEvent(event);
}

void AboutDialog::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && held_.isValid()) pressReleased(held_.elapsed());
    held_.invalidate();
    QDialog::mouseReleaseEvent(event);
}

}  // namespace vexil::sim
