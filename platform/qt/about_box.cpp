/*
 * Builds the box from the inside out: icon and texts form a row, and that row and the OK button
 * form a column owned by the dialog.
 */
#include "platform/qt/about_box.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace vexil {

void layOutAboutBox(QDialog& dialog, QWidget* icon, QLayout* texts, int iconGap) {
    auto* top = new QHBoxLayout;
    top->setSpacing(iconGap);
    top->addWidget(icon, 0, Qt::AlignTop);
    top->addLayout(texts);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addLayout(top);
    layout->addWidget(buttons);
    // Ties the dialog's size to its contents, so the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

}  // namespace vexil
