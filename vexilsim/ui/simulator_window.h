// SimulatorWindow: the simulator's only window, the picture of one LED
// sign. A fixed-size window (no resizable frame, a minimise box) whose
// client area is the renderer's screen image; a context menu (156), opened
// by the right button or from the keyboard (the Menu key, Shift+F10), and
// accelerators (155) with the six commands; the Change Display and About
// dialogs; the copy-data messages of other programs through its message
// port; its position, zoom, clock format and stay-on-top state in the
// settings file.
//
// Painting: the renderer presents changed areas into the SimulatorCore's
// ScreenCopy on its own thread; the window collects those rectangles and,
// on its own thread (a queued call, never a wait), copies only them into an
// image of its own and repaints them. Painting reads that image alone, so
// the effects thread never waits for a paint (only for the short copy).
// Background erasing is off: the image covers the whole client area. The
// image is true colour (each presented part in the colour table it came
// with), so there is no palette to realise on focus or palette changes.
//
// Closing (the close box, SIGTERM or SIGINT through close()) writes "left",
// "top" (the normal position) and "cmdInfo", stops the renderer and ends
// the event loop with 0.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QWidget>

#include "platform/event_loop.h"
#include "platform/message_port.h"
#include "platform/profile.h"
#include "vexilsim/core/resource_ids.h"
#include "vexilsim/core/simulator_core.h"
#include "vexilsim/model/settings_keys.h"

class QAction;
class QMenu;

namespace vexil::sim {

class SimulatorWindow final : public QWidget {
public:
    struct Startup {
        DisplayConfig display = defaultDisplayConfig();
        int zoom = kDefaultZoom;
        bool twentyFourHour = false;
        /// Run the renderer on its effects thread (false: tests tick it).
        bool threaded = true;
        /// The clock of the time and date insertions; null: the machine's.
        /// Must outlive the window.
        const vexil::Clock* clock = nullptr;
    };

    /// Creates the window: the sizing, then the saved position (or the
    /// centre of the screen) and "Topmost". `loop` is quit when the window
    /// closes; it must outlive the window. Call show() afterwards.
    SimulatorWindow(vexil::EventLoop& loop, vexil::ProfileFile settings, const Startup& startup);
    ~SimulatorWindow() override;

    /// A message of the port: "show" restores and raises the window; the
    /// three copy-data codes go to the core (answer 1; a large replace or
    /// add is answered before it is read, see SimulatorCore); anything else
    /// is answered 0, as the system's default handling would.
    std::int64_t handleMessage(const vexil::PortMessage& message);
    /// The same for a message the window may take the data of (the port's
    /// own): a large replace or add keeps those bytes rather than a copy.
    std::int64_t handleMessage(vexil::PortMessage&& message);

    /// The menu's commands (also bound to the accelerators).
    void runCommand(Command command);
    /// Whether a command is enabled now (Make Larger when the last sizing
    /// did not have to lower the zoom, Make Smaller above zoom 0).
    bool commandEnabled(Command command) const;
    bool commandChecked(Command command) const;

    SimulatorCore& core() { return core_; }
    bool stayOnTop() const { return stayOnTop_; }

    /// Hooks for tests: run instead of the modal dialogs.
    std::function<void()> changeDisplayHook;
    std::function<void()> aboutHook;

    /// The room that sizing may use: the available area of the window's
    /// screen (the screen's full-screen client area).
    ScreenRoom screenRoom() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

private:
    /// Both forms of handleMessage: `ownData`, when not null, is the message's
    /// own data, which the core may take.
    std::int64_t handle(const vexil::PortMessage& message, std::string* ownData);
    void applySizing(const DisplayConfig& config, int zoom);
    void fitWindowToCore();
    void placeAtStart();
    void keepOnScreen();
    void setStayOnTop(bool on);
    /// The context menu at `at` (client coordinates), when it lies inside
    /// the client area.
    void showMenu(QPoint at);
    void changeDisplay();
    void showAbout();
    void showAndRaise();
    void saveOnClose();
    void updateActions();
    void screenChanged(const DotRect& pixels);  // renderer's thread
    void flushDirty();
    /// Copies `area` (pixels) of the core's screen copy into image_.
    void copyFromScreen(const QRect& area);

    QAction* makeAction(Command command, std::string_view text);

    vexil::EventLoop& loop_;
    vexil::ProfileFile settings_;
    SimulatorCore core_;
    bool threaded_ = true;
    bool stayOnTop_ = false;
    bool closing_ = false;
    QPoint normalPos_;
    QMenu* menu_ = nullptr;
    std::map<Command, QAction*> actions_;

    QImage image_;          // what the window shows: the screen copy as of the last flush
    std::mutex dirtyLock_;  // guards dirty_ and dirtyPosted_
    QRect dirty_;
    bool dirtyPosted_ = false;
};

}  // namespace vexil::sim
