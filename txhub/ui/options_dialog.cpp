#include "txhub/ui/options_dialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "txhub/app/log_options.h"
#include "txhub/engine/parallel_run.h"
#include "txhub/jobs/resources.h"
#include "txhub/jobs/settings_keys.h"
#include "txhub/ui/ui_text.h"

namespace vexil::txhub {

OptionsDialog::OptionsDialog(std::filesystem::path settingsFile, QWidget* parent)
    : QDialog(parent), settingsFile_(std::move(settingsFile)) {
    setObjectName(QStringLiteral("options"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Options"));

    auto* logGroup = new QGroupBox(QStringLiteral("Log Options"), this);
    enabled_ = new QCheckBox(QStringLiteral("Log &Enabled"), logGroup);
    markControl(enabled_, 1024);
    limited_ = new QCheckBox(QStringLiteral("&Limit Log to"), logGroup);
    markControl(limited_, 1034);
    days_ = new QLineEdit(logGroup);
    markControl(days_, 1031, QStringLiteral("Days to keep"));
    days_->setMaxLength(kDaysToTrackMaxLength);
    days_->setFixedWidth(days_->fontMetrics().horizontalAdvance(QStringLiteral("0000000")) + 12);
    daysLabel_ = new QLabel(QStringLiteral("Days."), logGroup);
    markControl(daysLabel_, 1029);
    daysLabel_->setBuddy(days_);
    auto* limitRow = new QHBoxLayout;
    limitRow->addWidget(limited_);
    limitRow->addWidget(days_);
    limitRow->addWidget(daysLabel_);
    limitRow->addStretch();
    auto* logLayout = new QVBoxLayout(logGroup);
    logLayout->addWidget(enabled_);
    logLayout->addLayout(limitRow);

    auto* timeGroup = new QGroupBox(QStringLiteral("Time Format"), this);
    clock24_ = new QCheckBox(QStringLiteral("Enable &24-hour clock"), timeGroup);
    markControl(clock24_, 1040);
    auto* timeLayout = new QVBoxLayout(timeGroup);
    timeLayout->addWidget(clock24_);

    auto* runGroup = new QGroupBox(QStringLiteral("Transmission"), this);
    parallel_ = new QSpinBox(runGroup);
    markControl(parallel_, 1042, QStringLiteral("Parallel Links"));
    parallel_->setRange(1, settings::kParallelLinksMax);
    parallel_->setToolTip(QStringLiteral("Jobs sent at once, each over a link of its own (another COM port, "
                                         "TCP/IP address and port, or printer port); 1 sends one at a time"));
    auto* parallelLabel = new QLabel(QStringLiteral("Parallel &Links:"), runGroup);
    parallelLabel->setBuddy(parallel_);
    auto* runLayout = new QHBoxLayout(runGroup);
    runLayout->addWidget(parallelLabel);
    runLayout->addWidget(parallel_);
    runLayout->addStretch();

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("control1"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("control2"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(logGroup);
    layout->addWidget(timeGroup);
    layout->addWidget(runGroup);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    const LogOptions o = readLogOptions(ProfileFile(settingsFile_));
    enabled_->setChecked(o.logEnabled);
    limited_->setChecked(o.logLimited);
    if (o.logLimited) days_->setText(QString::number(o.daysToTrack));
    clock24_->setChecked(o.clock24);
    parallelRead_ = parallelLinksSetting(settingsFile_);
    parallel_->setValue(parallelRead_);
    applyEnabling();
    connect(enabled_, &QCheckBox::clicked, this, [this] { applyEnabling(); });
}

void OptionsDialog::applyEnabling() {
    const bool on = enabled_->isChecked();
    limited_->setEnabled(on);
    days_->setEnabled(on);
    daysLabel_->setEnabled(on);
}

void OptionsDialog::accept() {
    ProfileFile file(settingsFile_);
    // The count is written only when it changed: a file without it keeps the default.
    if (!writeLogOptions(file, enabled_->isChecked(), limited_->isChecked(), days_->text().toStdString(),
                         clock24_->isChecked()) ||
        (parallel_->value() != parallelRead_ && !writeParallelLinksSetting(settingsFile_, parallel_->value()))) {
        QMessageBox::warning(this, windowTitle(),
                             QString::fromLatin1(kOptionsNotSaved).arg(QString::fromStdString(settingsFile_.string())));
        return;
    }
    QDialog::accept();
}

}  // namespace vexil::txhub
