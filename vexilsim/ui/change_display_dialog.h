// The Change Display dialog (157): the catalogue of display models in the
// settings file as a list, two size fields with spins for the templates of
// custom displays, the colour choices, and OK, which checks the size, names
// the display, writes the catalogue and "ExtendedMem", and leaves the
// display's text form in resultText() for the display switch.
//
// Selecting an entry: a fixed model (or any entry with rows, or columns not
// negative) labels the first field "Columns:" and shows its columns and
// rows; a full-matrix template (0 x 0) sets the spins to 32-640 and 16-480;
// a character-matrix template (columns below 0) labels the field "Chars:",
// sets the spins to 8-104 and 2-60 and clears the first field. The size
// fields and the "Single" and "Three" choices are enabled only for
// templates; "Eight" never is. An empty catalogue disables OK.
//
// The list and the size fields are named by their labels ("Display",
// "Columns" or "Chars", "Rows"), so a screen reader says what each holds.
#pragma once

#include <functional>
#include <string>

#include <QAbstractSpinBox>
#include <QDialog>

#include "platform/profile.h"
#include "vexilsim/model/display_catalogue.h"
#include "vexilsim/model/display_config.h"

class QDialogButtonBox;
class QLabel;
class QListWidget;
class QPushButton;
class QRadioButton;

namespace vexil::sim {

/// An edit field with a spin whose arrows step in multiples of its lower
/// limit (window_rules.h spinStep). The field holds digits only and may be
/// empty (value 0), as a plain edit field with a spin buddy can. Its value
/// is the property that screen readers read as the spin button's value.
class SizeSpinBox final : public QAbstractSpinBox {
    Q_OBJECT
    Q_PROPERTY(int value READ value WRITE setValue USER true)
    Q_PROPERTY(int minimum READ lower)
    Q_PROPERTY(int maximum READ upper)

public:
    explicit SizeSpinBox(QWidget* parent = nullptr);

    void setRange(int lower, int upper);
    int lower() const { return lower_; }
    int upper() const { return upper_; }
    /// The number in the field; 0 when it is empty.
    int value() const;
    void setValue(int v);
    void clear() override;

    void stepBy(int steps) override;
    QValidator::State validate(QString& input, int& pos) const override;

protected:
    StepEnabled stepEnabled() const override;

private:
    int lower_ = 1;
    int upper_ = 9999;
};

class ChangeDisplayDialog final : public QDialog {
public:
    /// Reads the catalogue from `settings` (which the dialog writes on OK)
    /// and selects the entry named like `current`, else the first.
    ChangeDisplayDialog(vexil::ProfileFile& settings, const DisplayConfig& current, QWidget* parent = nullptr);

    /// The text of the chosen display after OK; empty otherwise.
    const std::string& resultText() const { return result_; }

    /// How a validation message is shown (a warning box by default); tests
    /// replace it.
    std::function<void(const QString&)> warn;

    // The controls, for tests.
    QListWidget* list() const { return list_; }
    QLabel* firstLabel() const { return firstLabel_; }
    SizeSpinBox* firstField() const { return first_; }
    SizeSpinBox* secondField() const { return second_; }
    QRadioButton* single() const { return single_; }
    QRadioButton* three() const { return three_; }
    QRadioButton* eight() const { return eight_; }
    QPushButton* okButton() const;

    /// OK: validates, applies and accepts, or shows the message and stays.
    void tryAccept();

private:
    void select(int row);
    /// Shows `text` on the first field's label and names the field by it.
    void labelFirstField(std::string_view text);

    vexil::ProfileFile& settings_;
    DisplayCatalogue catalogue_;
    std::string result_;
    QListWidget* list_ = nullptr;
    QLabel* firstLabel_ = nullptr;
    SizeSpinBox* first_ = nullptr;
    SizeSpinBox* second_ = nullptr;
    QRadioButton* single_ = nullptr;
    QRadioButton* three_ = nullptr;
    QRadioButton* eight_ = nullptr;
    QDialogButtonBox* buttons_ = nullptr;
};

}  // namespace vexil::sim
