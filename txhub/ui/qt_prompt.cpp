/*
 * Puts the program's messages and questions up as Qt boxes. Errors share one box: showError()
 * updates the list of texts and counts, then showErrors() rebuilds the whole box text from that
 * list, so the list must start over whenever a new box is due. Messages and yes/no questions each
 * get a box of their own that deletes itself on closing. Only askAbortRetryIgnore() hands its
 * answer straight back, because exec() holds the caller until the box is done.
 */
#include "txhub/ui/qt_prompt.h"

#include <memory>

#include <QMessageBox>
#include <QPushButton>

#include "platform/cp1252.h"
#include "txhub/jobs/commands.h"
#include "txhub/jobs/resources.h"

namespace vexil::txhub {

namespace {

QString fromBytes(std::string_view bytes) { return QString::fromStdU16String(cp1252::toUtf16(bytes)); }

// The box frees itself once closed, so a caller that keeps it needs a guarded pointer, as
// errorBox_ is.
QMessageBox* makeBox(QWidget* parent, QMessageBox::Icon icon, const char* title, std::string_view text) {
    auto* box = new QMessageBox(icon, QString::fromLatin1(title), fromBytes(text), QMessageBox::NoButton, parent);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::NonModal);
    return box;
}

}  // namespace

namespace {

/// Distinct errors listed in one box; later ones are counted only.
constexpr std::size_t kErrorsListed = 20;

}  // namespace

void QtPrompt::showError(std::string_view text) {
    // A box the operator closed is gone, even before Qt deletes it.
    if (errorBox_ && !errorBox_->isVisible()) errorBox_ = nullptr;
    // No open box means the old texts were dismissed. Without this, their counts would come back
    // in the new box.
    if (!errorBox_) errors_.clear();
    bool known = false;
    for (auto& [shown, count] : errors_)
        if (shown == text) {
            ++count;
            known = true;
        }
    if (!known) errors_.emplace_back(std::string(text), 1);
    if (!errorBox_) {
        QMessageBox* box = makeBox(parent_, QMessageBox::Critical, kErrorCaption, text);
        box->setObjectName(QStringLiteral("errorBox"));
        box->addButton(QMessageBox::Ok);
        errorBox_ = box;
        box->show();
    }
    showErrors();
}

void QtPrompt::showErrors() {
    std::string all;
    std::size_t unlisted = 0;
    // With 22 distinct errors, the last two seen three times and once, 20 are listed and the end
    // reads "... and 4 more errors."
    for (std::size_t i = 0; i < errors_.size(); ++i) {
        if (i >= kErrorsListed) {
            unlisted += static_cast<std::size_t>(errors_[i].second);
            continue;
        }
        if (!all.empty()) all += "\n\n";
        all += errors_[i].first;
        if (errors_[i].second > 1) all += " (" + std::to_string(errors_[i].second) + " times)";
    }
    if (unlisted > 0) all += "\n\n... and " + std::to_string(unlisted) + " more errors.";
    errorBox_->setText(fromBytes(all));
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
    // Enter and Escape both land on No, so a stray key cannot confirm.
    box->setDefaultButton(no);
    box->setEscapeButton(no);
    // Closing the box by its title bar counts as "No"; the answer runs once.
    auto pending = std::make_shared<std::function<void(bool)>>(std::move(answer));
    QObject::connect(box, &QMessageBox::finished, box, [box, yes, pending] {
        if (!*pending) return;
        // Moved out and cleared before the call, so a callback that runs an event loop cannot be
        // entered a second time.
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
    // Any result other than Retry or Ignore counts as Abort.
    switch (box.exec()) {
    case QMessageBox::Retry: return BusyAnswer::Retry;
    case QMessageBox::Ignore: return BusyAnswer::Ignore;
    default: return BusyAnswer::Abort;
    }
}

}  // namespace vexil::txhub
