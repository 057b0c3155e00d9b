// CMainFrame: the Communications Manager's main window, a thin Qt layer over
// the application object. Fixed size, minimise and close boxes only, title
// "VexilNET Communications Manager". Its form shows the "Present Job List"
// (control 1000, columns "Job #", "Site", "Phone Number", extended selection)
// and the "Active Job" panel (controls 1002-1008), mirroring the models of
// CTxhubView; the operator's selection goes back into the job list model.
// Every widget that stands for a control carries its number in the property
// "controlId" and is named "control<id>".
#pragma once

#include <functional>
#include <map>

#include <QWidget>

#include "platform/event_loop.h"
#include "txhub/app/app_state.h"

class QAction;
class QBoxLayout;
class QCloseEvent;
class QLabel;
class QStatusBar;
class QTreeWidget;

namespace vexil::txhub {

class CTxhubApp;
class ValueLabel;

class CMainFrame final : public QWidget, public FrameWindow {
public:
    /// `loop` ends when the window closes for good. With `exitWhenIdle` the
    /// exit rule of a minimised window applies always.
    CMainFrame(EventLoop& loop, bool exitWhenIdle);
    ~CMainFrame() override;

    /// Binds the window to the application's models (call once, before
    /// show). The application object detaches the window when it goes.
    void attach(CTxhubApp& app);

    bool isMinimized() const override;
    void closeWindow() override;
    void bringToFront() override;
    void detach() override;
    void lendLink(std::string_view name, std::function<void()> release) override;
    void takeBackLink() override;
    void showFailure(std::string_view text) override;

    QTreeWidget* jobListWidget() const { return list_; }
    QLabel* control(int id) const;

    /// The menu and tool bar commands (main_frame_commands.cpp): 32771
    /// Remove, 32772 View, 32773 View Log, 32774 Error Log, 32775 Set
    /// Options, 32776 Help Contents, 57664 About, 57665 Exit.
    void onCommand(int id);
    /// The menu item of a command; null for other ids.
    QAction* action(int id) const;
    QStatusBar* statusBar() const { return statusBar_; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void showRows();
    void takeSelection();
    // main_frame_commands.cpp: the menu bar above `form`, the tool bar, the status bar below.
    void installCommands(QBoxLayout* outer, QBoxLayout* form);
    void openJobView(int jobNumber);
    void openHelp();
    void releaseLink();

    EventLoop& loop_;
    bool exitWhenIdle_;
    CTxhubApp* app_ = nullptr;
    QTreeWidget* list_ = nullptr;
    std::map<int, QLabel*> controls_;
    bool showing_ = false;          ///< the widget is being filled from the model
    bool takingSelection_ = false;  ///< the operator's selection is going into the model
    bool closing_ = false;
    std::map<int, QAction*> actions_;
    QStatusBar* statusBar_ = nullptr;
    QLabel* linkLabel_ = nullptr;         ///< the port in use
    ValueLabel* failureLabel_ = nullptr;  ///< the last failed job
    std::function<void()> linkRelease_;
};

}  // namespace vexil::txhub
