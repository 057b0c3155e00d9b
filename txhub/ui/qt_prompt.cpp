#include "txhub/ui/qt_prompt.h"

#include "platform/cp1252.h"
#include "txhub/app/commands.h"
#include "txhub/app/resources.h"

#include <QMessageBox>
#include <QPushButton>

#include <memory>

namespace vexil::txhub {

namespace {

QString fromBytes(std::string_view bytes) { return QString::fromStdU16String(cp1252::toUtf16(bytes)); }

QMessageBox* makeBox(QWidget* parent, QMessageBox::Icon icon, const char* title, std::string_view text) {
    auto* box = new QMessageBox(icon, QString::fromLatin1(title), fromBytes(text), QMessageBox::NoButton, parent);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::NonModal);
    return box;
}

}  // namespace

void QtPrompt::showError(std::string_view text) {
    QMessageBox* box = makeBox(parent_, QMessageBox::Critical, kErrorCaption, text);
    box->setObjectName(QStringLiteral("errorBox"));
    box->addButton(QMessageBox::Ok);
    box->show();
}

void QtPrompt::showMessage(std::string_view text, MessageIcon icon) {
    const QMessageBox::Icon qicon = icon == MessageIcon::Information ? QMessageBox::Information
                                    : icon == MessageIcon::Warning   ? QMessageBox::Warning
                                                                     : QMessageBox::Critical;
    QMessageBox* box = makeBox(parent_, qicon, kAppTitle, text);
    box->setObjectName(QStringLiteral("messageBox"));
    box->addButton(QMessageBox::Ok);
    box->show();
}

void QtPrompt::askYesNo(std::string_view caption, std::string_view text, std::function<void(bool yes)> answer) {
    QMessageBox* box = makeBox(parent_, QMessageBox::Question, "", text);
    box->setObjectName(QStringLiteral("yesNoBox"));
    box->setWindowTitle(fromBytes(caption));
    QPushButton* yes = box->addButton(QMessageBox::Yes);
    QPushButton* no = box->addButton(QMessageBox::No);
    box->setDefaultButton(no);
    box->setEscapeButton(no);
    // Closing the box by its title bar counts as "No"; the answer runs once.
    auto pending = std::make_shared<std::function<void(bool)>>(std::move(answer));
    QObject::connect(box, &QMessageBox::finished, box, [box, yes, pending] {
        if (!*pending) return;
        auto cb = std::move(*pending);
        *pending = nullptr;
        cb(box->clickedButton() == yes);
    });
    box->show();
}

BusyAnswer QtPrompt::askAbortRetryIgnore(std::string_view text) {
    QMessageBox box(QMessageBox::Warning, QString::fromLatin1(kAppTitle), fromBytes(text),
                    QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore, parent_);
    box.setObjectName(QStringLiteral("busyBox"));
    switch (box.exec()) {
    case QMessageBox::Retry: return BusyAnswer::Retry;
    case QMessageBox::Ignore: return BusyAnswer::Ignore;
    default: return BusyAnswer::Abort;
    }
}

}  // namespace vexil::txhub
