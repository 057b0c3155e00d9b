#include "txhub/ui/main_frame.h"

#include <string>
#include <vector>

#include <QCloseEvent>
#include <QFont>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QTreeWidget>

#include "platform/cp1252.h"
#include "txhub/app/txhub_app.h"
#include "txhub/app/txhub_view.h"
#include "txhub/jobs/commands.h"
#include "txhub/ui/frame_icons.h"
#include "txhub/ui/ui_text.h"

namespace vexil::txhub {

namespace {

QString fromBytes(std::string_view bytes) { return displayText(bytes); }

}  // namespace

CMainFrame::CMainFrame(EventLoop& loop, bool exitWhenIdle)
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                           Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      loop_(loop),
      exitWhenIdle_(exitWhenIdle) {
    setObjectName(kMainClassName);
    setWindowTitle(kAppTitle);
    setWindowIcon(appIcon());

    auto* jobs = new QGroupBox(QStringLiteral("Present Job List"), this);
    list_ = new QTreeWidget(jobs);
    markControl(list_, kCtlJobList, QStringLiteral("Present Job List"));
    list_->setColumnCount(3);
    list_->setHeaderLabels({QStringLiteral("Job #"), QStringLiteral("Site"), QStringLiteral("Phone Number")});
    list_->setRootIsDecorated(false);
    list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list_->setUniformRowHeights(true);
    list_->header()->setSectionsMovable(false);
    list_->setColumnWidth(0, 60);
    list_->setColumnWidth(1, 170);
    list_->setMinimumSize(400, 200);
    auto* jobsLayout = new QHBoxLayout(jobs);
    jobsLayout->addWidget(list_);

    auto* active = new QGroupBox(QStringLiteral("Active Job"), this);
    auto* form = new QFormLayout(active);
    const std::pair<int, const char*> fields[] = {
        {kCtlJobNumber, "Job #:"},      {kCtlFileName, "File:"},
        {kCtlBytesSent, "Bytes Sent:"}, {kCtlElapsedTime, "Elapsed Time:"},
        {kCtlPercent, "% Complete:"},   {kCtlFileSize, "File Size:"},
        {kCtlStatus, "Status:"},
    };
    // Room for the longest status, "Dialing" with an international number;
    // a longer value is cut with "..." and shown whole in its tool tip.
    const int valueWidth = fontMetrics().horizontalAdvance(QStringLiteral("Dialing +44 (20) 7946 0958 . . .")) + 8;
    for (const auto& [id, caption] : fields) {
        auto* value = new ValueLabel(active);
        markControl(value, id, QString::fromLatin1(caption).remove(QLatin1Char(':')));
        value->setMinimumWidth(valueWidth);
        form->addRow(QString::fromLatin1(caption), value);
        controls_[id] = value;
    }

    auto* panes = new QHBoxLayout;
    panes->addWidget(jobs, 3);
    panes->addWidget(active, 2);
    auto* layout = new QVBoxLayout(this);
    installCommands(layout, panes);
    // Not resizable: the window keeps the size its contents ask for.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(list_, &QTreeWidget::itemSelectionChanged, this, [this] { takeSelection(); });
}

CMainFrame::~CMainFrame() {
    releaseLink();
    detach();
}

void CMainFrame::detach() {
    if (!app_) return;
    app_->view().jobList().setListener({});
    app_->view().panel().setListener({});
    app_ = nullptr;
}

void CMainFrame::attach(CTxhubApp& app) {
    app_ = &app;
    CTxhubView& view = app.view();
    view.jobList().setListener([this] { showRows(); });
    view.panel().setListener([this](int id, const std::string& text) {
        if (QLabel* label = control(id)) static_cast<ValueLabel*>(label)->setValue(fromBytes(text));
    });
    for (int id = ActiveJobPanel::kFirstControl; id <= ActiveJobPanel::kLastControl; ++id)
        if (QLabel* label = control(id)) static_cast<ValueLabel*>(label)->setValue(fromBytes(view.panel().text(id)));
    showRows();
}

QLabel* CMainFrame::control(int id) const {
    auto it = controls_.find(id);
    return it == controls_.end() ? nullptr : it->second;
}

void CMainFrame::showRows() {
    // The selection that the operator just made comes back from the model:
    // the widget holds it already.
    if (!app_ || takingSelection_) return;
    const JobList& model = app_->view().jobList();
    showing_ = true;
    list_->clear();
    for (std::size_t i = 0; i < model.size(); ++i) {
        // Three columns: the row's text up to the first TAB, up to the second, the rest.
        std::string_view rest = model.row(i);
        QStringList columns;
        for (int c = 0; c < 3; ++c) {
            const std::size_t tab = c < 2 ? rest.find('\t') : std::string_view::npos;
            columns << fromBytes(rest.substr(0, tab));
            rest = tab == std::string_view::npos ? std::string_view() : rest.substr(tab + 1);
        }
        auto* item = new QTreeWidgetItem(list_, columns);
        for (int c = 0; c < 3; ++c) item->setToolTip(c, columns[c]);
        // A job being sent is marked (several at once with Parallel Links).
        if (model.isActive(i)) {
            QFont bold = item->font(0);
            bold.setBold(true);
            for (int c = 0; c < 3; ++c) item->setFont(c, bold);
        }
        item->setSelected(model.isSelected(i));
    }
    showing_ = false;
}

void CMainFrame::takeSelection() {
    if (showing_ || !app_) return;
    JobList& model = app_->view().jobList();
    takingSelection_ = true;
    const int n = list_->topLevelItemCount();
    for (int i = 0; i < n && static_cast<std::size_t>(i) < model.size(); ++i)
        model.setSelected(static_cast<std::size_t>(i), list_->topLevelItem(i)->isSelected());
    takingSelection_ = false;
    // With links side by side the Active Job panel follows the selected job.
    if (app_->view().sideBySide())
        loop_.post([this] {
            if (app_) app_->view().activeRunsChanged();
        });
}

bool CMainFrame::isMinimized() const { return exitWhenIdle_ || QWidget::isMinimized(); }

void CMainFrame::closeWindow() {
    closing_ = true;
    releaseLink();
    close();
    loop_.quit(0);
}

void CMainFrame::bringToFront() {
    if (QWidget::isMinimized()) showNormal();
    show();
    raise();
    activateWindow();
}

void CMainFrame::closeEvent(QCloseEvent* event) {
    if (closing_ || !app_) {
        event->accept();
        return;
    }
    // The close rule decides; when it closes the window (an empty list),
    // closeWindow ran inside this event and the event is accepted.
    event->ignore();
    app_->closeRequest();
    if (closing_) event->accept();
}

}  // namespace vexil::txhub
