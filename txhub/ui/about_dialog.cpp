/*
 * Builds the About box from an icon and three lines of text, which layOutAboutBox() arranges, and
 * supplies the version text shown in the last line.
 */
#include "txhub/ui/about_dialog.h"

#include <QLabel>
#include <QVBoxLayout>

#include "platform/qt/about_box.h"
#include "txhub/jobs/resources.h"
#include "txhub/ui/frame_icons.h"

#ifndef TXHUB_VERSION
// Stands in when the build does not define the version, so the file still compiles.
#define TXHUB_VERSION "unknown"
#endif

namespace vexil::txhub {

namespace {

// Between the icon and the texts.
constexpr int kIconGap = 16;

}  // namespace

const char* buildVersion() { return TXHUB_VERSION; }

AboutDialog::AboutDialog(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("about"));
    // Qt deletes the dialog on close, so it must be created with new.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QString::fromLatin1(kAboutCaption));
    auto* icon = new QLabel(this);
    icon->setPixmap(appIcon().pixmap(32, 32));
    icon->setAccessibleName(QStringLiteral("Communications Manager icon"));
    auto* product = new QLabel(QString::fromLatin1(kAboutProduct), this);
    product->setObjectName(QStringLiteral("aboutProduct"));
    auto* notice = new QLabel(QString::fromUtf8(kAboutNotice), this);
    notice->setObjectName(QStringLiteral("aboutNotice"));
    // arg() puts the version at the place marker in kAboutBuild.
    auto* build = new QLabel(QString::fromLatin1(kAboutBuild).arg(QString::fromLatin1(buildVersion())), this);
    build->setObjectName(QStringLiteral("aboutBuild"));
    auto* texts = new QVBoxLayout;
    texts->addWidget(product);
    texts->addWidget(notice);
    texts->addWidget(build);
    layOutAboutBox(*this, icon, texts, kIconGap);
}

}  // namespace vexil::txhub
