/*
 * Lets the user pick a display model, or give a size and colours for a custom one, and turns the
 * choice into the display's text form. A list row is also the index into the catalogue's entries:
 * select() fills and enables the fields from that entry, and tryAccept() reads them back, has
 * makeDisplay check them and applyDisplay store them. The dialog closes with OK only when both
 * succeed; otherwise it shows the message and stays open.
 */
#include "vexilsim/ui/change_display_dialog.h"

#include <QAccessible>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "platform/cp1252.h"
#include "vexilsim/core/resource_ids.h"
#include "vexilsim/core/window_rules.h"
#include "vexilsim/model/operator_texts.h"

namespace vexil::sim {

namespace {

QString fromBytes(std::string_view bytes) { return QString::fromStdU16String(vexil::cp1252::toUtf16(bytes)); }

// Four digits allow at most 9999, which also keeps a typed number far from overflowing an int.
constexpr int kMaxFieldDigits = 4;

/// A label's text as the name of the field it labels: without the access
/// key's '&' and the closing ':'.
QString fieldName(const QLabel* label) {
    QString name = label->text();
    name.remove(QLatin1Char('&'));
    if (name.endsWith(QLatin1Char(':'))) name.chop(1);
    return name;
}

/// `label` labels `field`: the field takes its name, and the label's access
/// key moves the focus to it.
void labelField(QLabel* label, QWidget* field) {
    // Both the name and the key come from the label's present text, so this must run again
    // whenever the text changes, as labelFirstField does.
    label->setBuddy(field);
    field->setAccessibleName(fieldName(label));
}

}  // namespace

// --- SizeSpinBox -----------------------------------------------------------

SizeSpinBox::SizeSpinBox(QWidget* parent) : QAbstractSpinBox(parent) {
    setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    setCorrectionMode(QAbstractSpinBox::CorrectToPreviousValue);
    // A screen reader hears of every new value, typed, stepped or set.
    connect(lineEdit(), &QLineEdit::textChanged, this, [this] {
        // value() is worked out from the text, so clearing the field is announced as 0.
        QAccessibleValueChangeEvent event(this, value());
        QAccessible::updateAccessibility(&event);
    });
}

void SizeSpinBox::setRange(int lower, int upper) {
    lower_ = lower;
    upper_ = upper;
}

int SizeSpinBox::value() const {
    bool ok = false;
    const int v = lineEdit()->text().toInt(&ok);
    return ok ? v : 0;
}

void SizeSpinBox::setValue(int v) { lineEdit()->setText(QString::number(v)); }

void SizeSpinBox::clear() { lineEdit()->clear(); }

void SizeSpinBox::stepBy(int steps) {
    int v = value();
    // Each step starts from the result of the one before, so steps = -3 calls spinStep three times
    // downwards, within the limits set by setRange.
    for (int i = 0; i < (steps < 0 ? -steps : steps); ++i) v = spinStep(v, steps > 0, lower_, upper_);
    setValue(v);
    // With the whole number selected, the next digit typed replaces it.
    selectAll();
}

QValidator::State SizeSpinBox::validate(QString& input, int&) const {
    if (input.size() > kMaxFieldDigits) return QValidator::Invalid;
    for (QChar c : input)
        if (!c.isDigit()) return QValidator::Invalid;
    // Empty text gets here too, as the loop finds nothing to refuse. The limits are not checked
    // while typing: the number goes to makeDisplay on OK.
    return QValidator::Acceptable;
}

QAbstractSpinBox::StepEnabled SizeSpinBox::stepEnabled() const {
    if (!isEnabled()) return StepNone;
    // Both arrows stay enabled at the limits; what a step does there is left to spinStep.
    return StepUpEnabled | StepDownEnabled;
}

// --- ChangeDisplayDialog -----------------------------------------------------

ChangeDisplayDialog::ChangeDisplayDialog(vexil::ProfileFile& settings, const DisplayConfig& current, QWidget* parent)
    : QDialog(parent), settings_(settings), catalogue_(DisplayCatalogue::readOrSeed(settings)) {
    setWindowTitle(fromBytes(kChangeDisplayCaption));
    setObjectName(QString::number(kChangeDisplayDialog));
    warn = [this](const QString& text) { QMessageBox::warning(this, windowTitle(), text); };

    list_ = new QListWidget(this);
    firstLabel_ = new QLabel(fromBytes(kLabelColumns), this);
    first_ = new SizeSpinBox(this);
    second_ = new SizeSpinBox(this);
    single_ = new QRadioButton(fromBytes(kLabelSingle), this);
    three_ = new QRadioButton(fromBytes(kLabelThree), this);
    eight_ = new QRadioButton(fromBytes(kLabelEight), this);
    // select() does not enable it either, but still checks it for an entry with eight colours.
    eight_->setEnabled(false);
    buttons_ = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);

    auto* listLabel = new QLabel(fromBytes(kLabelDisplayList), this);
    labelField(listLabel, list_);
    labelField(firstLabel_, first_);
    auto* rowsLabel = new QLabel(fromBytes(kLabelRows), this);
    labelField(rowsLabel, second_);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(listLabel);
    layout->addWidget(list_);
    auto* sizes = new QFormLayout();
    sizes->addRow(firstLabel_, first_);
    sizes->addRow(rowsLabel, second_);
    layout->addLayout(sizes);
    auto* colours = new QGroupBox(fromBytes(kLabelColours), this);
    auto* colourRow = new QHBoxLayout(colours);
    // Adding the buttons to this layout makes the group box their parent. Qt keeps radio buttons
    // with one parent exclusive, so checking one clears the others.
    colourRow->addWidget(single_);
    colourRow->addWidget(three_);
    colourRow->addWidget(eight_);
    layout->addWidget(colours);
    layout->addWidget(buttons_);

    // Rows are added in catalogue order and must stay so, because select() and tryAccept() use the
    // row as the index of the entry.
    for (const CatalogueEntry& entry : catalogue_.entries()) list_->addItem(fromBytes(entry.head.name));
    connect(list_, &QListWidget::currentRowChanged, this, [this](int row) { select(row); });
    connect(buttons_, &QDialogButtonBox::accepted, this, [this] { tryAccept(); });
    connect(buttons_, &QDialogButtonBox::rejected, this, &QDialog::reject);

    if (catalogue_.empty()) {
        okButton()->setEnabled(false);
        // Row -1 matches no entry, which disables the size fields and the colour choices.
        select(-1);
        return;
    }
    int row = 0;
    const auto& entries = catalogue_.entries();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        // The first entry of that name wins; with no match, row 0 stays chosen.
        if (entries[i].head.name == current.name) {
            row = static_cast<int>(i);
            break;
        }
    }
    list_->setCurrentRow(row);
    // Called directly as well, so the fields are filled whether or not setCurrentRow signalled a
    // change. A second run sets the same values.
    select(row);
}

QPushButton* ChangeDisplayDialog::okButton() const { return buttons_->button(QDialogButtonBox::Ok); }

void ChangeDisplayDialog::select(int row) {
    const auto& entries = catalogue_.entries();
    if (row < 0 || static_cast<std::size_t>(row) >= entries.size()) {
        for (QWidget* w : {static_cast<QWidget*>(first_), static_cast<QWidget*>(second_),
                           static_cast<QWidget*>(single_), static_cast<QWidget*>(three_)})
            w->setEnabled(false);
        return;
    }
    const DisplayConfig& head = entries[static_cast<std::size_t>(row)].head;
    // A 0 x 0 template comes this way because its columns are not negative; 0 rows with columns of
    // -1 goes to the other branch.
    if (head.rows != 0 || head.columns >= 0) {
        labelFirstField(kLabelColumns);
        first_->setValue(head.columns);
        second_->setValue(head.rows);
        // A fixed model keeps the spin limits set earlier, which has no effect while its fields
        // are disabled.
        if (head.columns == 0) {
            first_->setRange(kFullMatrixColumnStep, kFullMatrixMaxColumns);
            second_->setRange(kFullMatrixRowStep, kFullMatrixMaxRows);
        }
    } else {
        labelFirstField(kLabelChars);
        first_->setRange(kCharMatrixCharStep, kCharMatrixMaxChars);
        second_->setRange(kCharMatrixLineStep, kCharMatrixMaxLines);
        first_->clear();
    }
    // Any count other than 1 and 8 is shown as three colours.
    if (head.colours == 1) single_->setChecked(true);
    else if (head.colours == 8) eight_->setChecked(true);
    else three_->setChecked(true);
    // Zero rows mark both kinds of template, whatever the columns say.
    const bool isTemplate = head.rows == 0;
    first_->setEnabled(isTemplate);
    second_->setEnabled(isTemplate);
    single_->setEnabled(isTemplate);
    three_->setEnabled(isTemplate);
}

void ChangeDisplayDialog::labelFirstField(std::string_view text) {
    firstLabel_->setText(fromBytes(text));
    labelField(firstLabel_, first_);
}

void ChangeDisplayDialog::tryAccept() {
    const int row = list_->currentRow();
    const auto& entries = catalogue_.entries();
    // No current row, as with an empty catalogue, leaves the dialog open without a message.
    if (row < 0 || static_cast<std::size_t>(row) >= entries.size()) return;
    DisplayChoice choice;
    choice.first = first_->value();
    choice.second = second_->value();
    // Read from the buttons even when they are disabled, so a fixed model passes on the colours
    // that select() checked.
    choice.colours = single_->isChecked()  ? ColourChoice::Single
                     : eight_->isChecked() ? ColourChoice::Eight
                                           : ColourChoice::Three;
    const DisplayChoiceResult made = makeDisplay(entries[static_cast<std::size_t>(row)], choice);
    if (!made.config) {
        // The message's Windows line ends become the single newline that Qt texts use.
        warn(fromBytes(made.error).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
        if (made.focusFirstField) first_->setFocus();
        return;
    }
    const ApplyResult applied = applyDisplay(settings_, *made.config);
    if (applied.text.empty()) {
        warn(fromBytes(applied.error));
        return;
    }
    // Set just before accepting, so result_ stays empty after a refused choice or a cancel.
    result_ = applied.text;
    accept();
}

}  // namespace vexil::sim
