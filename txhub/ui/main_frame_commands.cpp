// The main window's commands: menu 128 with its accelerators, the tool bar,
// the status bar with the commands' prompts, the port in use and the last
// failure, and the routing of each command to its dialog or to the
// application object.
#include <QAction>
#include <QBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>

#include "platform/folders.h"
#include "txhub/app/help.h"
#include "txhub/app/job_view.h"
#include "txhub/app/txhub_app.h"
#include "txhub/app/txhub_doc.h"
#include "txhub/app/txhub_view.h"
#include "txhub/jobs/commands.h"
#include "txhub/jobs/resources.h"
#include "txhub/ui/about_dialog.h"
#include "txhub/ui/error_log_dialog.h"
#include "txhub/ui/frame_icons.h"
#include "txhub/ui/job_view_dialog.h"
#include "txhub/ui/log_viewer_dialog.h"
#include "txhub/ui/main_frame.h"
#include "txhub/ui/options_dialog.h"
#include "txhub/ui/ui_text.h"

namespace vexil::txhub {

namespace {

struct Command {
    int id;
    const char* menu;      ///< "File" or "Help"
    const char* text;      ///< the item's text, "\t" and its accelerator shown after it
    const char* shortcut;  ///< empty: none
    const char* prompt;    ///< the status-bar prompt; after "\n" the tool bar's tip
};

constexpr Command kCommands[] = {
    {kCmdViewJob, "File", "&View", "Alt+V", "View selected job from Job List\nView Job"},
    {kCmdConfirmRemove, "File", "&Remove", "Alt+R", "Remove selected job from Job List\nRemove Job"},
    {kCmdViewLog, "File", "View &Log", "Alt+L", "View selected Transmission Log file"},
    {kCmdErrorLog, "File", "&Error Log", "Alt+E", "View Error Log"},
    {kCmdSetOptions, "File", "&Set Options", "Alt+S", "Set Program Options"},
    {kCmdAppExit, "File", "E&xit", "", "Quit the application; prompts to remove queued jobs\nExit"},
    {kCmdHelpContents, "Help", "&Contents", "F1", "Display help contents"},
    {kCmdAbout, "Help", "&About Communications Manager", "", "Display program information and version\nAbout"},
};

}  // namespace

void CMainFrame::installCommands(QBoxLayout* outer, QBoxLayout* form) {
    auto* menuBar = new QMenuBar(this);
    menuBar->setObjectName(QStringLiteral("menu128"));
    menuBar->setAccessibleName(QStringLiteral("Menu"));
    QMenu* file = menuBar->addMenu(QStringLiteral("&File"));
    QMenu* help = menuBar->addMenu(QStringLiteral("&Help"));
    for (const Command& c : kCommands) {
        QMenu* menu = QLatin1String(c.menu) == QLatin1String("File") ? file : help;
        if (c.id == kCmdAppExit) menu->addSeparator();
        QAction* a = menu->addAction(QString::fromLatin1(c.text));
        a->setObjectName(QStringLiteral("command%1").arg(c.id));
        a->setProperty("commandId", c.id);
        QString accessible = QString::fromLatin1(c.text);
        a->setProperty("accessibleName", accessible.remove(QLatin1Char('&')));
        if (*c.shortcut) {
            a->setShortcut(QKeySequence(QString::fromLatin1(c.shortcut)));
            a->setShortcutContext(Qt::WindowShortcut);
        }
        const QString prompt = QString::fromLatin1(c.prompt);
        a->setStatusTip(prompt.section(QLatin1Char('\n'), 0, 0));
        const QString tip = prompt.section(QLatin1Char('\n'), 1, 1);
        a->setToolTip(tip.isEmpty() ? a->statusTip() : tip);
        const int id = c.id;
        connect(a, &QAction::triggered, this, [this, id] { onCommand(id); });
        // The shortcuts work while the menu bar is closed: the window owns them too.
        addAction(a);
        actions_[c.id] = a;
    }
    outer->setMenuBar(menuBar);

    auto* tools = new QToolBar(QStringLiteral("Tool bar"), this);
    tools->setObjectName(QStringLiteral("toolBar128"));
    tools->setIconSize(QSize(16, 15));
    tools->setMovable(false);
    tools->setFloatable(false);
    actions_[kCmdViewJob]->setIcon(toolIcon(ToolIcon::View));
    actions_[kCmdConfirmRemove]->setIcon(toolIcon(ToolIcon::Remove));
    actions_[kCmdAbout]->setIcon(toolIcon(ToolIcon::About));
    tools->addAction(actions_[kCmdViewJob]);
    tools->addSeparator();
    tools->addAction(actions_[kCmdConfirmRemove]);
    tools->addSeparator();
    tools->addAction(actions_[kCmdAbout]);
    outer->addWidget(tools);

    outer->addLayout(form);

    statusBar_ = new QStatusBar(this);
    statusBar_->setObjectName(QStringLiteral("statusBar"));
    statusBar_->setSizeGripEnabled(false);
    // The whole text as far as the bar is wide; cut with "..." and whole in
    // its tool tip beyond that.
    failureLabel_ = new ValueLabel(statusBar_);
    failureLabel_->setObjectName(QStringLiteral("lastFailure"));
    failureLabel_->setAccessibleName(QStringLiteral("Last failure"));
    linkLabel_ = new QLabel(statusBar_);
    linkLabel_->setObjectName(QStringLiteral("linkInUse"));
    linkLabel_->setAccessibleName(QStringLiteral("Port in use"));
    linkLabel_->setMinimumWidth(
        fontMetrics().horizontalAdvance(QString::fromLatin1(kPortInUse).arg(QStringLiteral("COM16"))) + 12);
    statusBar_->addWidget(failureLabel_, 1);
    statusBar_->addPermanentWidget(linkLabel_);
    statusBar_->showMessage(QString::fromLatin1(kStatusReady));
    outer->addWidget(statusBar_);
    outer->setContentsMargins(6, 0, 6, 0);
}

QAction* CMainFrame::action(int id) const {
    auto it = actions_.find(id);
    return it == actions_.end() ? nullptr : it->second;
}

void CMainFrame::onCommand(int id) {
    if (id == kCmdAppExit) {
        close();
        return;
    }
    if (id == kCmdAbout) {
        (new AboutDialog(this))->show();
        return;
    }
    if (id == kCmdHelpContents) {
        openHelp();
        return;
    }
    if (!app_) return;
    switch (id) {
    case kCmdViewJob:
        if (const auto job = app_->doc().onViewJob()) openJobView(*job);
        break;
    case kCmdConfirmRemove: app_->sendCommand(kCmdConfirmRemove); break;
    case kCmdViewLog: (new LogViewerDialog(*app_, this))->show(); break;
    case kCmdErrorLog: (new ErrorLogDialog(*app_, this))->show(); break;
    case kCmdSetOptions: (new OptionsDialog(app_->settingsFile(), this))->show(); break;
    default: break;
    }
}

void CMainFrame::openJobView(int jobNumber) {
    std::vector<const SendJob*> records;
    for (const auto& r : app_->doc().queue())
        if (r->jobNumber == jobNumber) records.push_back(r.get());
    if (records.empty()) return;
    (new JobViewDialog(jobViewFields(records), this))->show();
}

void CMainFrame::openHelp() {
    std::string error;
    if (openHelpContents(&error)) {
        statusBar_->showMessage(QString::fromLatin1(kHelpOpened), 5000);
        return;
    }
    if (app_) app_->prompt().showError(error);
}

void CMainFrame::lendLink(std::string_view name, std::function<void()> release) {
    linkRelease_ = std::move(release);
    linkLabel_->setText(QString::fromLatin1(kPortInUse).arg(displayText(name)));
}

void CMainFrame::takeBackLink() {
    linkRelease_ = nullptr;
    linkLabel_->clear();
}

void CMainFrame::releaseLink() {
    if (!linkRelease_) return;
    auto release = std::move(linkRelease_);
    linkRelease_ = nullptr;
    release();
    if (linkLabel_) linkLabel_->clear();
}

void CMainFrame::showFailure(std::string_view text) {
    // A message in the bar ("Ready") would cover it.
    statusBar_->clearMessage();
    failureLabel_->setValue(displayText(text));
}

}  // namespace vexil::txhub
