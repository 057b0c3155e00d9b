#include "txhub/ui/log_viewer_dialog.h"

#include <vector>

#include <QFileDialog>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "txhub/app/log_viewer.h"
#include "txhub/app/txhub_app.h"
#include "txhub/jobs/resources.h"
#include "txhub/ui/log_list.h"
#include "txhub/ui/ui_text.h"

namespace vexil::txhub {

namespace {

const QStringList kLogFilters{QStringLiteral("Log Files (*.log)"), QStringLiteral("All Files (*.*)")};

// The list's four tab stops, in dialog units, and the width it scrolls over.
const std::vector<int> kLogTabStops{30, 60, 90, 120};
constexpr int kLogExtentPx = 600;

}  // namespace

LogViewerDialog::LogViewerDialog(CTxhubApp& app, QWidget* parent)
    : QDialog(parent), app_(app), list_(new LogList(this)) {
    setObjectName(QStringLiteral("transmissionLog"));
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    setWindowTitle(QStringLiteral("Transmission Log "));
    markControl(list_, 1021, QStringLiteral("Log lines"));
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setMinimumSize(600, 300);
    list_->setTabStops(kLogTabStops);
    list_->setHorizontalExtent(kLogExtentPx);

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    markControl(ok, 1);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::close);
    auto* past = new QPushButton(QStringLiteral("&Past Logs..."), this);
    markControl(past, 1035);
    past->setAutoDefault(false);
    connect(past, &QPushButton::clicked, this, &LogViewerDialog::onPastLogs);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(past);
    buttons->addWidget(ok);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(list_);
    layout->addLayout(buttons);
    openToday();
}

void LogViewerDialog::openToday() {
    const std::string name = dailyLogName(app_.loop().clock().localTime());
    const std::filesystem::path file = app_.home() / name;
    std::error_code ec;
    if (std::filesystem::is_regular_file(file, ec)) {
        showFile(file, true);
        return;
    }
    askForFile(QStringLiteral("\"%1\" Does Not Exist").arg(QString::fromStdString(name)), true);
}

void LogViewerDialog::onPastLogs() { askForFile(QStringLiteral("Past Logs"), false); }

void LogViewerDialog::askForFile(const QString& title, bool scrollToEnd) {
    if (fileDialog_) return;
    auto* dialog = new QFileDialog(this, title, QString::fromStdString(app_.home().string()));
    dialog->setObjectName(QStringLiteral("logFileDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setNameFilters(kLogFilters);
    dialog->setDefaultSuffix(QStringLiteral("log"));
    fileDialog_ = dialog;
    connect(dialog, &QFileDialog::fileSelected, this, [this, scrollToEnd](const QString& path) {
        list_->clear();
        showFile(path.toStdString(), scrollToEnd);
    });
    connect(dialog, &QObject::destroyed, this, [this] { fileDialog_ = nullptr; });
    dialog->open();
}

void LogViewerDialog::showFile(const std::filesystem::path& file, bool scrollToEnd) {
    // The log writer and the viewer take turns at the day's file.
    if (!takeLogTurn(app_.loop(), app_.flags())) return;
    const LoadedLog log = loadLogFile(file);
    app_.flags().setWritingLog(false);
    list_->clear();
    if (!log.opened) {
        list_->addItem(QString::fromLatin1(kLogUnreadable).arg(QString::fromStdString(file.filename().string())));
        return;
    }
    for (const std::string& line : log.lines) {
        list_->addItem(displayText(line));
    }
    // Once the list has its size: the end of the day's log is what the operator looks for.
    if (scrollToEnd) QTimer::singleShot(0, list_, [list = list_] { list->scrollToBottom(); });
}

}  // namespace vexil::txhub
