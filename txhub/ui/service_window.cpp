/*
 * Builds a dialog about an already running service and carries out the operator's wish to stop it.
 * The constructor lays out the texts and buttons, and the presence of a console address decides
 * both the wording and whether a console button exists. onStop() runs the given callback on the
 * window's own thread and either ends the dialog as accepted or returns it to a usable state. The
 * caller learns the outcome from serviceStopped().
 */
#include "txhub/ui/service_window.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

#include "txhub/jobs/commands.h"
#include "txhub/ui/frame_icons.h"

namespace vexil::txhub {

namespace {

constexpr int kIconGap = 16;

}  // namespace

ServiceWindow::ServiceWindow(std::optional<std::string> console, std::function<bool()> stop, QWidget* parent)
    : QDialog(parent), stop_(std::move(stop)) {
    setObjectName(QStringLiteral("serviceWindow"));
    setWindowTitle(QString::fromLatin1(kServiceWindowTitle));
    setWindowIcon(appIcon());

    auto* icon = new QLabel(this);
    icon->setPixmap(appIcon().pixmap(32, 32));
    icon->setAccessibleName(QStringLiteral("Communications Manager icon"));
    auto* headline = new QLabel(QString::fromLatin1(kServiceWindowText), this);
    headline->setObjectName(QStringLiteral("serviceText"));
    QFont bold = headline->font();
    bold.setBold(true);
    headline->setFont(bold);
    detail_ = new QLabel(this);
    detail_->setObjectName(QStringLiteral("serviceDetail"));
    detail_->setWordWrap(true);
    detail_->setText(
        console ? QStringLiteral("It sends the queue and takes the Site Manager's jobs. Its queue, logs and Error Log "
                                 "are in its console.")
                : QStringLiteral("It sends the queue and takes the Site Manager's jobs. Stop the service to open the "
                                 "Communications Manager with its window here; the queue goes with it."));

    auto* buttons = new QDialogButtonBox(this);
    if (console) {
        auto* open = buttons->addButton(QStringLiteral("Open the &Console"), QDialogButtonBox::ActionRole);
        open->setObjectName(QStringLiteral("openConsole"));
        // The URL is copied into the click handler, since `console` is gone once the constructor
        // returns.
        const QUrl url(QString::fromStdString(*console));
        connect(open, &QPushButton::clicked, this, [url] { QDesktopServices::openUrl(url); });
    }
    stopButton_ = buttons->addButton(QStringLiteral("&Stop the Service"), QDialogButtonBox::ActionRole);
    stopButton_->setObjectName(QStringLiteral("stopService"));
    connect(stopButton_, &QPushButton::clicked, this, [this] { onStop(); });
    QPushButton* close = buttons->addButton(QDialogButtonBox::Close);
    close->setObjectName(QStringLiteral("closeWindow"));
    // Close has the reject role, so it ends the dialog with stopped_ still false.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* texts = new QVBoxLayout;
    texts->addWidget(headline);
    texts->addWidget(detail_);
    auto* top = new QHBoxLayout;
    top->addWidget(icon, 0, Qt::AlignTop);
    top->addSpacing(kIconGap);
    top->addLayout(texts, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(buttons);
    setMinimumWidth(520);
}

void ServiceWindow::onStop() {
    // Disabled before events are processed, so a second click cannot start another stop inside the
    // first.
    stopButton_->setEnabled(false);
    detail_->setText(QStringLiteral("Stopping the service . . ."));
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The callback blocks this thread; without this pass the new text might not be painted until
    // it is over.
    QApplication::processEvents();
    // An empty callback counts as a service that did not stop.
    const bool gone = stop_ && stop_();
    QApplication::restoreOverrideCursor();
    if (gone) {
        // Set before accept(), so whoever reacts to the closing already reads the right value.
        stopped_ = true;
        accept();
        return;
    }
    // The window stays open after a failure, and the operator may try again.
    stopButton_->setEnabled(true);
    detail_->setText(QStringLiteral("The service did not stop. See its messages: journalctl --user -u txhub"));
}

}  // namespace vexil::txhub
