#include "txhub/errorbox/ui/notice_window.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>

#include "platform/qt/window_icon.h"
#include "txhub/errorbox/notice.h"

namespace vexil::errorbox {

namespace {

QString text(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

}  // namespace

NoticeWindow::NoticeWindow(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("errorNotice"));
    setWindowTitle(text(kAppName));
    // The window speaks for the Communications Manager: its icon.
    setWindowIcon(vexil::windowIcon(kWindowIconName));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    auto* icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("noticeIcon"));
    const int side = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxCritical, nullptr, this).pixmap(side, side));
    icon->setAlignment(Qt::AlignTop | Qt::AlignHCenter);

    auto* summary = new QLabel(text(kSummary), this);
    summary->setObjectName(QStringLiteral("noticeSummary"));
    QFont bold = summary->font();
    bold.setBold(true);
    summary->setFont(bold);

    auto* body = new QLabel(text(kBody), this);
    body->setObjectName(QStringLiteral("noticeBody"));
    body->setWordWrap(true);
    // About sixty characters a line: the text reads as a paragraph, not a strip.
    body->setMinimumWidth(body->fontMetrics().averageCharWidth() * 60);
    body->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("noticeOk"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto* layout = new QGridLayout(this);
    layout->setHorizontalSpacing(16);
    layout->setVerticalSpacing(8);
    layout->addWidget(icon, 0, 0, 2, 1);
    layout->addWidget(summary, 0, 1);
    layout->addWidget(body, 1, 1);
    layout->addWidget(buttons, 2, 0, 1, 2);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

}  // namespace vexil::errorbox
