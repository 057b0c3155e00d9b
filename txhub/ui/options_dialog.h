// The Options dialog ("Options"): group "Log Options" with "Log Enabled"
// (1024), "Limit Log to" (1034), the days (1031) and "Days." (1029); group
// "Time Format" with "Enable 24-hour clock" (1040); group "Transmission"
// with "Parallel Links" (1042, jobs sent at once over links of their own,
// 1-1000, from the next run on); OK and Cancel. "Log
// Enabled" enables the three controls of the limit. OK writes the values
// (LogOptions); Cancel writes nothing.
#pragma once

#include <filesystem>

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QSpinBox;

namespace vexil::txhub {

class OptionsDialog final : public QDialog {
public:
    /// Reads `settingsFile` now; OK writes it.
    OptionsDialog(std::filesystem::path settingsFile, QWidget* parent);

    void accept() override;

private:
    void applyEnabling();

    std::filesystem::path settingsFile_;
    QCheckBox* enabled_;
    QCheckBox* limited_;
    QLineEdit* days_;
    QLabel* daysLabel_;
    QCheckBox* clock24_;
    QSpinBox* parallel_;
    int parallelRead_ = 1;
};

}  // namespace vexil::txhub
