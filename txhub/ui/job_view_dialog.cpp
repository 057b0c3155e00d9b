/*
 * Fills a modeless window once from the JobViewFields it is given: a form of captions and values,
 * a table of the job's files, and the send window's text. The fields are only read during
 * construction, so later changes to the job do not show in an open window.
 */
#include "txhub/ui/job_view_dialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "txhub/ui/ui_text.h"

namespace vexil::txhub {

JobViewDialog::JobViewDialog(const JobViewFields& f, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("jobView"));
    // Qt deletes the window on close, so it must be created with new.
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    setWindowTitle(displayText(f.title));

    auto* form = new QFormLayout;
    // Lets the values take the width left in the form, whatever the platform style's own policy
    // is.
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    // Adds one row to the form; the name given to markControl is the caption without its colon. An
    // empty value still gets its row and the minimum width.
    auto field = [&](int id, const char* caption, const std::string& value) {
        auto* label = new ValueLabel(this);
        markControl(label, id, QString::fromLatin1(caption).remove(QLatin1Char(':')));
        label->setValue(displayText(value));
        label->setMinimumWidth(220);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        form->addRow(QString::fromLatin1(caption), label);
    };
    field(1004, "Site Name:", f.siteName);
    field(1005, "Phone Number:", f.phoneNumber);
    field(1006, "COM Port:", f.comPort);
    field(1007, "Baud Rate:", f.baudRate);
    field(1008, "Data Bits:", f.dataBits);
    field(1009, "Parity:", f.parity);
    field(1058, "IP Address:", f.ipAddress);
    field(1057, "IP Port:", f.ipPort);
    field(1010, "Estimated Send Time:", f.estimate);

    auto* files = new QTreeWidget(this);
    markControl(files, 1003, QStringLiteral("Files of the job"));
    files->setColumnCount(2);
    files->setHeaderLabels({QStringLiteral("File"), QStringLiteral("Size")});
    files->setRootIsDecorated(false);
    files->setSelectionMode(QAbstractItemView::NoSelection);
    // Each item belongs to the tree passed as its parent, which deletes it. The size is shown as a
    // plain number without a unit.
    for (const JobViewFields::File& file : f.files)
        new QTreeWidgetItem(files, {displayText(file.name), QString::number(file.size)});
    files->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    // The last section would otherwise take the spare width as well; with this off it goes to the
    // file names.
    files->header()->setStretchLastSection(false);
    files->setMinimumHeight(110);

    auto* when = new ValueLabel(this);
    markControl(when, 1023, QStringLiteral("Send window"));
    when->setValue(displayText(f.willSendAt));

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::close);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(files);
    layout->addWidget(when);
    layout->addWidget(buttons);
    // The window keeps the size its layout asks for, so the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

}  // namespace vexil::txhub
