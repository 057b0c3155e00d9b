/*
 * Shows the failed jobs held by the ErrorLog model and opens a second dialog with the fields of
 * one of them. showLines() copies the model's lines into the list in order, so a row number is
 * also the index of the model's line; selectedRows() relies on this when it hands rows to resubmit
 * and remove. After a removal the list must be filled again, or the rows and the model would no
 * longer match. Questions and errors go through the application's prompt, whose answer arrives in
 * a callback.
 */
#include "txhub/ui/error_log_dialog.h"

#include <algorithm>

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "txhub/app/txhub_app.h"
#include "txhub/jobs/resources.h"
#include "txhub/ui/log_list.h"
#include "txhub/ui/ui_text.h"

namespace vexil::txhub {

namespace {

constexpr int kErrorLogExtentPx = 600;
// Between the two columns of the Details dialog.
constexpr int kColumnGap = 24;

}  // namespace

// The buttons and the double-click are wired to the same handlers. Extended selection lets
// Resubmit and Delete act on several rows, while Details uses only the first selected one.
ErrorLogDialog::ErrorLogDialog(CTxhubApp& app, QWidget* parent)
    : QDialog(parent), app_(app), model_(app), list_(new LogList(this)) {
    setObjectName(QStringLiteral("errorLog"));
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    setWindowTitle(QStringLiteral("Error Log "));
    markControl(list_, 1020, QStringLiteral("Failed jobs"));
    list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list_->setMinimumSize(560, 220);
    // The list's default tab stops; it scrolls over 600 pixels.
    list_->setHorizontalExtent(kErrorLogExtentPx);

    auto* buttons = new QHBoxLayout;
    auto button = [&](int id, const char* text, void (ErrorLogDialog::*slot)()) {
        auto* b = new QPushButton(QString::fromLatin1(text), this);
        markControl(b, id);
        // Push buttons in a QDialog are auto-default unless told otherwise, and Enter in the list
        // would then press one of them, such as Resubmit.
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, slot);
        buttons->addWidget(b);
    };
    button(1017, "&Resubmit", &ErrorLogDialog::onResubmit);
    button(1018, "&Details", &ErrorLogDialog::onDetails);
    button(1019, "De&lete", &ErrorLogDialog::onDelete);
    buttons->addStretch();
    auto* close = new QPushButton(QStringLiteral("&Close"), this);
    markControl(close, 2);
    close->setAutoDefault(false);
    connect(close, &QPushButton::clicked, this, &QDialog::close);
    buttons->addWidget(close);

    connect(list_, &QListWidget::itemDoubleClicked, this, [this] { onResubmit(); });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(list_);
    layout->addLayout(buttons);
    showLines();
}

// Clearing also drops the selection and a credits line that the list has added by itself.
void ErrorLogDialog::showLines() {
    list_->clear();
    for (const std::string& line : model_.lines()) list_->addItem(displayText(line));
}

// Returns the rows in ascending order, whatever order they were selected in.
std::vector<std::size_t> ErrorLogDialog::selectedRows() const {
    std::vector<std::size_t> rows;
    // The credits line, when shown, lies past the model's lines and is skipped.
    for (int i = 0; i < list_->count(); ++i)
        if (list_->item(i)->isSelected() && static_cast<std::size_t>(i) < model_.lines().size())
            rows.push_back(static_cast<std::size_t>(i));
    return rows;
}

// The dialog closes after the call even when no row was selected; the model then gets an empty
// list.
void ErrorLogDialog::onResubmit() {
    model_.resubmit(selectedRows());
    close();
}

// With several rows selected the topmost one is shown; with none, job number 0 is looked up. The
// new dialog is a child of this one, so it goes away when the log is deleted.
void ErrorLogDialog::onDetails() {
    const auto rows = selectedRows();
    const int job = rows.empty() ? 0 : jobNumberOfErrorLine(model_.lines()[rows.front()]);
    auto* details = new DetailsDialog(readFailedJobDetails(ProfileFile(model_.file()), job), this);
    details->show();
}

void ErrorLogDialog::onDelete() {
    if (selectedRows().empty()) {
        app_.prompt().showError(resourceString(kStrNoErrorToRemove));
        return;
    }
    // The answer may come after the dialog has gone: it acts only while the dialog is there.
    QPointer<ErrorLogDialog> self(this);
    app_.prompt().askYesNo(kRemoveJobsCaption, resourceString(kStrRemoveErrors), [self](bool yes) {
        if (!self || !yes) return;
        // The selection is read again here because it may have changed while the question was
        // open; the rows selected at the time of the answer are the ones removed.
        self->model_.remove(self->selectedRows());
        self->showLines();
    });
}

// Lays out the fields from one table, in the order of its rows. The details are read only during
// construction, so the caller's object need not outlive it.
DetailsDialog::DetailsDialog(const FailedJobDetails& d, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("failedJobDetails"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Details of Failed Job"));
    struct Field {
        int id;
        const char* caption;
        // A reference into the constructor's argument, valid because the table lives no longer
        // than the constructor.
        const std::string& value;
    };
    const Field fields[] = {
        {1036, "Job # ", d.jobNumber},
        {1037, "Site Name:", d.siteName},
        {1038, "Driver Name:", d.driverName},
        {1039, "Phone Number:", d.phoneNumber},
        {1040, "Port:", d.port},
        {1041, "Baud Rate:", d.baudRate},
        {1045, "Data Bits:", d.dataBits},
        {1009, "Parity:", d.parity},
        {1046, "Network:", d.network},
        {1047, "Wireless:", d.wireless},
        {1048, "Error Check:", d.errorCheck},
        {1049, "Start Time:", d.startTime},
        {1050, "Stop Time:", d.stopTime},
        {1051, "Modem Init:", d.modemInit},
        {1052, "Pager Header:", d.pagerHeader},
        {1053, "Pager Trailer:", d.pagerTrailer},
        {1054, "Carrier Phone Number:", d.carrierPhoneNumber},
        {1055, "Dial Prefix:", d.dialPrefix},
        {1056, "TCPIP:", d.tcpip},
        {1057, "IPPort:", d.ipPort},
        {1058, "IPAddress:", d.ipAddress},
    };
    // Two columns of label and value, each a form of its own.
    auto* columns = new QHBoxLayout;
    QFormLayout* form = nullptr;
    // Rounded up so that an odd count still gives two columns: 21 fields give 11, so columns start
    // at i = 0 and i = 11 and hold 11 and 10 rows. Rounding down to 10 would start a third column
    // at i = 20.
    const int half = (static_cast<int>(std::size(fields)) + 1) / 2;
    for (int i = 0; i < static_cast<int>(std::size(fields)); ++i) {
        if (i % half == 0) {
            // A gap between the columns, not a spacing of the row layout:
            // the forms take their row spacing from it.
            if (form) columns->addSpacing(kColumnGap);
            form = new QFormLayout;
            columns->addLayout(form);
        }
        const Field& f = fields[i];
        auto* value = new ValueLabel(this);
        // The name passed on loses the colon and the outer spaces, so "Job # " becomes "Job #".
        markControl(value, f.id, QString::fromLatin1(f.caption).remove(QLatin1Char(':')).trimmed());
        value->setValue(displayText(f.value));
        // As wide as its value within the bounds below: the columns are laid
        // out by these widths, so that every caption keeps its whole text.
        value->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        // Measured after setValue(), since it depends on the text: a text 250 pixels wide gives a
        // minimum of 254, one of 100 pixels keeps the floor of 170.
        value->setMinimumWidth(std::max(170, value->fontMetrics().horizontalAdvance(value->text()) + 4));
        value->setMaximumWidth(360);
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        form->addRow(QString::fromLatin1(f.caption), value);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::close);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(columns);
    layout->addWidget(buttons);
    // The window takes the size its layout asks for and cannot be resized by the user.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

}  // namespace vexil::txhub
