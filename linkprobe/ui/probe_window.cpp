#include "linkprobe/ui/probe_window.h"

#include <algorithm>

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "linkprobe/core/line_settings.h"
#include "linkprobe/core/texts.h"
#include "platform/qt/window_icon.h"

namespace vexil::probe {

namespace {

QString qs(std::string_view s) { return QString::fromLatin1(s.data(), static_cast<qsizetype>(s.size())); }

// A list with its label; the label's text is also the list's accessible
// name, since a list shows no text of its own that names it.
QComboBox* addList(QGridLayout* grid, int row, int column, const char* label, const QStringList& entries,
                   const QString& start, const char* objectName) {
    auto* text = new QLabel(QString::fromLatin1(label));
    auto* list = new QComboBox;
    list->addItems(entries);
    list->setCurrentText(start);
    list->setObjectName(QString::fromLatin1(objectName));
    list->setAccessibleName(text->text());
    text->setBuddy(list);
    grid->addWidget(text, row, column);
    grid->addWidget(list, row, column + 1);
    return list;
}

QLineEdit* addTextBox(QFormLayout* form, const char* label, const char* objectName) {
    auto* box = new QLineEdit;
    box->setObjectName(QString::fromLatin1(objectName));
    box->setAccessibleName(QString::fromLatin1(label));
    form->addRow(QString::fromLatin1(label), box);
    return box;
}

}  // namespace

ProbeWindow::ProbeWindow(EventLoop& loop, QWidget* parent) : QWidget(parent), tester_(loop, *this) {
    setWindowTitle(QString::fromLatin1(text::kWindowTitle));
    setAccessibleName(windowTitle());
    // The messages, the window's children, show it too.
    setWindowIcon(vexil::windowIcon("linkprobe"));
    // A fixed border with the close button only.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);

    auto* column = new QVBoxLayout(this);
    column->setSizeConstraint(QLayout::SetFixedSize);

    serialOption_ = new QRadioButton(QString::fromLatin1(text::kSerialOption));
    serialOption_->setObjectName(QStringLiteral("serialOption"));
    column->addWidget(serialOption_);
    serialFrame_ = new QGroupBox;
    serialFrame_->setObjectName(QStringLiteral("serialFrame"));
    serialFrame_->setAccessibleName(QString::fromLatin1(text::kSerialFrameName));
    auto* serialGrid = new QGridLayout(serialFrame_);
    auto* comRow = new QHBoxLayout;
    for (std::size_t i = 0; i < comBoxes_.size(); ++i) {
        comBoxes_[i] = new QCheckBox(QString::fromLatin1(text::kComBox) + QString::number(i + 1));
        comBoxes_[i]->setObjectName(QStringLiteral("com%1").arg(i + 1));
        comRow->addWidget(comBoxes_[i]);
    }
    comBoxes_[0]->setChecked(true);
    serialGrid->addLayout(comRow, 0, 0, 1, 4);

    QStringList bauds, dataBits, parities, stopBits;
    for (long b : kBaudRates) bauds << QString::number(b);
    for (int d : kDataBits) dataBits << QString::number(d);
    for (std::string_view p : kParityEntries) parities << qs(p);
    for (int s : kStopBits) stopBits << QString::number(s);
    baudList_ = addList(serialGrid, 1, 0, text::kBaudRate, bauds, QStringLiteral("9600"), "baudRate");
    dataBitsList_ = addList(serialGrid, 1, 2, text::kDataBits, dataBits, QStringLiteral("8"), "dataBits");
    parityList_ = addList(serialGrid, 2, 0, text::kParity, parities, QStringLiteral("None"), "parity");
    stopBitsList_ = addList(serialGrid, 2, 2, text::kStopBits, stopBits, QStringLiteral("1"), "stopBits");
    column->addWidget(serialFrame_);

    tcpOption_ = new QRadioButton(QString::fromLatin1(text::kTcpOption));
    tcpOption_->setObjectName(QStringLiteral("tcpOption"));
    column->addWidget(tcpOption_);
    tcpFrame_ = new QGroupBox;
    tcpFrame_->setObjectName(QStringLiteral("tcpFrame"));
    tcpFrame_->setAccessibleName(QString::fromLatin1(text::kTcpFrameName));
    auto* tcpForm = new QFormLayout(tcpFrame_);
    ipAddress_ = addTextBox(tcpForm, text::kIpAddress, "ipAddress");
    port_ = addTextBox(tcpForm, text::kPort, "port");
    column->addWidget(tcpFrame_);

    broadcast_ = new QCheckBox(QString::fromLatin1(text::kBroadcast));
    broadcast_->setObjectName(QStringLiteral("broadcast"));
    column->addWidget(broadcast_);

    status_ = new QLineEdit;
    status_->setObjectName(QStringLiteral("status"));
    status_->setReadOnly(true);
    status_->setAccessibleName(QString::fromLatin1(text::kStatusName));
    status_->setMinimumWidth(320);
    column->addWidget(status_);

    startStop_ = new QPushButton(QString::fromLatin1(text::kStart));
    startStop_->setObjectName(QStringLiteral("startStop"));
    column->addWidget(startStop_, 0, Qt::AlignHCenter);

    serialOption_->setChecked(true);
    modeChosen();
    QObject::connect(serialOption_, &QRadioButton::toggled, this, [this] { modeChosen(); });
    QObject::connect(startStop_, &QPushButton::clicked, this, [this] { tester_.startOrStop(); });
}

ProbeWindow::~ProbeWindow() = default;

void ProbeWindow::modeChosen() {
    const bool serial = serialOption_->isChecked();
    serialFrame_->setEnabled(serial);
    tcpFrame_->setEnabled(!serial);
}

Setup ProbeWindow::setup() {
    Setup s;
    s.mode = serialOption_->isChecked() ? Mode::Serial : Mode::Tcp;
    s.ports.clear();
    for (std::size_t i = 0; i < comBoxes_.size(); ++i)
        if (comBoxes_[i]->isChecked()) s.ports.push_back(static_cast<int>(i));
    LineSettings line;
    line.baud = baudList_->currentText().toLong();
    line.parity = parityLetter(parityList_->currentText().toStdString());
    line.dataBits = dataBitsList_->currentText().toInt();
    line.stopBits = stopBitsList_->currentText().toInt();
    s.settingsText = settingsText(line);
    s.host = ipAddress_->text().toStdString();
    s.portText = port_->text().toStdString();
    s.broadcast = broadcast_->isChecked();
    return s;
}

void ProbeWindow::setCaption(std::string_view caption) { startStop_->setText(qs(caption)); }

void ProbeWindow::setStatus(std::string_view status) {
    status_->setText(qs(status));
    // A line longer than the field shows its start ("Broadcast # 3 Stopped:
    // ..."); the whole line is the tip.
    status_->setCursorPosition(0);
    status_->setToolTip(status_->text());
}

void ProbeWindow::showMessage(const Message& message) {
    // Shown without waiting: the tester goes on (it has stopped already).
    auto* box = new QMessageBox(message.icon == Message::Icon::Error ? QMessageBox::Critical : QMessageBox::Information,
                                QString::fromStdString(message.title), QString::fromStdString(message.text),
                                QMessageBox::Ok, this);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setAccessibleName(box->windowTitle());
    box->setAccessibleDescription(box->text());
    box->setWindowModality(Qt::WindowModal);
    box->open();
}

void ProbeWindow::closeEvent(QCloseEvent* event) {
    tester_.close();
    event->accept();
    if (onClosed_) onClosed_();
}

}  // namespace vexil::probe
