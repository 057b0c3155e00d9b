/*
 * Shows the simulated display in a fixed-size window and passes messages, menu commands and dialog
 * results to the core. After a change of display or zoom, fitWindowToCore brings title, size,
 * image and actions into line with the core. Changed pixels go another way: screenChanged merges
 * their rectangles on the renderer's thread, a queued flushDirty copies them into image_ on the
 * window's thread, and paintEvent draws from image_. dirtyLock_ guards the rectangle and the
 * posted flag that the two threads share. Once closing_ is set, messages and commands are ignored.
 */
#include "vexilsim/ui/simulator_window.h"

#include <cstring>
#include <utility>

#include <QAction>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QImage>
#include <QKeySequence>
#include <QMenu>
#include <QMetaObject>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <QShortcut>
#include <QWindow>

#include "platform/cp1252.h"
#include "platform/qt/window_icon.h"
#include "vexilsim/core/window_rules.h"
#include "vexilsim/model/display_catalogue.h"
#include "vexilsim/model/operator_texts.h"
#include "vexilsim/model/settings_keys.h"
#include "vexilsim/ui/about_dialog.h"
#include "vexilsim/ui/change_display_dialog.h"

namespace vexil::sim {

namespace {

QString fromBytes(std::string_view bytes) { return QString::fromStdU16String(vexil::cp1252::toUtf16(bytes)); }

}  // namespace

SimulatorWindow::SimulatorWindow(vexil::EventLoop& loop, vexil::ProfileFile settings, const Startup& startup)
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                           Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      loop_(loop),
      settings_(settings),
      core_(startup.display, std::move(settings)),
      threaded_(startup.threaded) {
    // The image covers the whole client area: no background to erase.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // With no background drawn by Qt, paintEvent has to cover every pixel it is asked for,
    // including those outside the image.
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::StrongFocus);
    // Icon 128; the dialogs, the window's children, show it too.
    setWindowIcon(vexil::windowIcon(kIconMainName));
    core_.setTwentyFourHourClock(startup.twentyFourHour);

    // Menu 156 and accelerators 155: the actions carry the shortcuts, so a
    // disabled command is ignored from the keyboard too.
    menu_ = new QMenu(this);
    // The actions must exist before applySizing below, which ends in updateActions and uses their
    // pointers.
    menu_->addAction(makeAction(Command::ChangeDisplay, kMenuChangeDisplay));
    menu_->addAction(makeAction(Command::MakeLarger, kMenuMakeLarger));
    menu_->addAction(makeAction(Command::MakeSmaller, kMenuMakeSmaller));
    menu_->addSeparator();
    menu_->addAction(makeAction(Command::TwentyFourHourClock, kMenuTwentyFourHour));
    menu_->addAction(makeAction(Command::StayOnTop, kMenuStayOnTop));
    menu_->addSeparator();
    menu_->addAction(makeAction(Command::About, kMenuAbout));
    actions_[Command::ChangeDisplay]->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_D));
    actions_[Command::MakeLarger]->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_PageUp));
    actions_[Command::MakeSmaller]->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_PageDown));
    actions_[Command::TwentyFourHourClock]->setCheckable(true);
    actions_[Command::StayOnTop]->setCheckable(true);
    // Qt turns the Menu key into a keyboard request for the menu; Shift+F10,
    // the other key for it, is made one here.
    auto* menuKey = new QShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F10), this);
    connect(menuKey, &QShortcut::activated, this, [this] { showMenu(QPoint(0, 0)); });

    core_.setChangedCallback([this](const DotRect& pixels) { screenChanged(pixels); });
    // A large text is answered at once and read on the core's worker; its
    // end comes back here as a queued call.
    core_.setBackgroundReading(
        [this](std::function<void()> done) { QMetaObject::invokeMethod(this, std::move(done), Qt::QueuedConnection); });
    core_.setClock(startup.clock);
    // Sizing comes before placing, because centring and keeping the window on the screen both need
    // its final size.
    applySizing(startup.display, startup.zoom);
    placeAtStart();
    // The window is not visible yet, so changing the flag here does not show it early.
    setStayOnTop(settings_.getInt(kSettingsSection, kKeyTopmost, 0) != 0);
}

// Covers a window that is destroyed without having had a close event.
SimulatorWindow::~SimulatorWindow() {
    // The renderer's thread calls back into this window: it stops first.
    core_.stopRenderer();
}

QAction* SimulatorWindow::makeAction(Command command, std::string_view text) {
    auto* action = new QAction(fromBytes(text), this);
    action->setShortcutContext(Qt::WindowShortcut);
    connect(action, &QAction::triggered, this, [this, command] { runCommand(command); });
    addAction(action);  // the accelerators work without the menu open
    actions_[command] = action;
    return action;
}

ScreenRoom SimulatorWindow::screenRoom() const {
    const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
    // With no screen to ask, a square of 1048576 pixels stands for unlimited room.
    if (!s) return {1 << 20, 1 << 20};
    const QRect area = s->availableGeometry();
    return {area.width(), area.height()};
}

void SimulatorWindow::applySizing(const DisplayConfig& config, int zoom) {
    // The core is sized first, since fitWindowToCore reads the title, the client size and the
    // screen back from it.
    core_.applySizing(config, zoom, screenRoom(), threaded_);
    fitWindowToCore();
}

void SimulatorWindow::fitWindowToCore() {
    // An existing window keeps its position as far as the screen lets it:
    // title and size change, and a window that grew past the screen's edge
    // is moved back onto it.
    setWindowTitle(fromBytes(core_.config().name));
    // Must come before keepOnScreen, which works with the new width and height.
    setFixedSize(core_.clientWidth(), core_.clientHeight());
    keepOnScreen();
    {
        std::lock_guard lock(dirtyLock_);
        // The whole screen is copied below, so older rectangles are not needed. Clearing comes
        // before the copy: a change arriving in between is noted again and copied twice, whereas
        // clearing afterwards could lose it. dirtyPosted_ is left alone, because a call already
        // queued will still run and reset it.
        dirty_ = QRect();
    }
    const ScreenCopy* screen = core_.screen();
    // Without a screen the image is null; fill and the copy then do nothing, and paintEvent paints
    // black.
    image_ = screen ? QImage(screen->width(), screen->height(), QImage::Format_RGB32) : QImage();
    image_.fill(Qt::black);
    copyFromScreen(image_.rect());
    update();
    updateActions();
}

void SimulatorWindow::placeAtStart() {
    // A missing key reads as -1, and usableSavedPosition decides whether the pair can be used.
    const long left = settings_.getInt(kSettingsSection, kKeyLeft, -1);
    const long top = settings_.getInt(kSettingsSection, kKeyTop, -1);
    const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
    const QRect area = s ? s->availableGeometry() : QRect(0, 0, 1 << 20, 1 << 20);
    if (usableSavedPosition(left, top, area.width(), area.height())) {
        move(static_cast<int>(left), static_cast<int>(top));
    } else {
        const QSize size = frameGeometry().size();
        // Centres the whole frame: in a 1920 x 1040 area at (0, 0) the centre is (959, 519), so a
        // 400 x 300 frame goes to (759, 369).
        move(area.center() - QPoint(size.width() / 2, size.height() / 2));
    }
    keepOnScreen();
    // Recorded after the last move, so saveOnClose has a position even if no move event has
    // arrived.
    normalPos_ = pos();
}

void SimulatorWindow::keepOnScreen() {
    // A minimized or maximized window has no normal position to correct.
    if (isMinimized() || isMaximized()) return;
    const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
    if (!s) return;
    const QRect area = s->availableGeometry();
    // The frame at the new client size: pos() is the frame's corner, and the
    // window manager's margins (none before it has framed the window) go
    // around the client area.
    const QMargins m = windowHandle() ? windowHandle()->frameMargins() : QMargins();
    // The margins are added because the frame has to fit, not just the client area: a client 400
    // wide with margins of 8 on both sides needs 416.
    const ScreenRect want{pos().x(), pos().y(), width() + m.left() + m.right(), height() + m.top() + m.bottom()};
    const ScreenRect kept = keepWithin(want, {area.left(), area.top(), area.width(), area.height()});
    // Moves only when keepWithin changed the corner, which avoids a needless move.
    if (kept.left != want.left || kept.top != want.top) move(kept.left, kept.top);
}

void SimulatorWindow::updateActions() {
    actions_[Command::MakeLarger]->setEnabled(commandEnabled(Command::MakeLarger));
    actions_[Command::MakeSmaller]->setEnabled(commandEnabled(Command::MakeSmaller));
    actions_[Command::TwentyFourHourClock]->setChecked(core_.twentyFourHourClock());
    actions_[Command::StayOnTop]->setChecked(stayOnTop_);
}

// Only the two size commands can be disabled: growing when the core says it cannot, shrinking at
// zoom 0. runCommand and updateActions both ask here, so menu and behaviour agree.
bool SimulatorWindow::commandEnabled(Command command) const {
    switch (command) {
    case Command::MakeLarger: return !core_.cannotGrow();
    case Command::MakeSmaller: return core_.zoom() > 0;
    default: return true;
    }
}

bool SimulatorWindow::commandChecked(Command command) const {
    if (command == Command::TwentyFourHourClock) return core_.twentyFourHourClock();
    if (command == Command::StayOnTop) return stayOnTop_;
    return false;
}

void SimulatorWindow::runCommand(Command command) {
    // Checked again here, so a call that does not come through a disabled action is ignored too.
    if (closing_ || !commandEnabled(command)) return;
    switch (command) {
    case Command::ChangeDisplay: changeDisplay(); break;
    case Command::MakeLarger: applySizing(core_.config(), core_.zoom() + 1); break;
    case Command::MakeSmaller: applySizing(core_.config(), core_.zoom() - 1); break;
    case Command::TwentyFourHourClock: {
        // The new state is derived from the core, not from the action, whose check mark Qt has
        // already flipped when triggered arrives.
        const bool on = !core_.twentyFourHourClock();
        core_.setTwentyFourHourClock(on);
        settings_.writeString(kSettingsSection, kKeyTwentyFourHour, on ? "1" : "0");
        break;
    }
    case Command::StayOnTop:
        setStayOnTop(!stayOnTop_);
        settings_.writeString(kSettingsSection, kKeyTopmost, stayOnTop_ ? "1" : "0");
        break;
    case Command::About: showAbout(); break;
    }
    // Sets the check marks from the real state and the size commands from the new zoom. setChecked
    // does not emit triggered, so this cannot start a command again.
    updateActions();
}

void SimulatorWindow::setStayOnTop(bool on) {
    stayOnTop_ = on;
    // Returns when the flag is already right, because changing it would hide the window and show
    // it again.
    if (on == windowFlags().testFlag(Qt::WindowStaysOnTopHint)) return;
    const bool wasVisible = isVisible();
    setWindowFlag(Qt::WindowStaysOnTopHint, on);  // hides the window
    // Shown again only if it was visible, so the call at startup leaves the window hidden.
    if (wasVisible) show();
}

void SimulatorWindow::changeDisplay() {
    if (changeDisplayHook) {
        changeDisplayHook();
        return;
    }
    ChangeDisplayDialog dialog(settings_, core_.config(), this);
    // exec() runs its own event loop, so the window may have been closed meanwhile; the core is
    // then left alone.
    if (dialog.exec() != QDialog::Accepted || closing_) return;
    // The chosen display goes the way of a display switch (code 330).
    if (core_.switchDisplay(dialog.resultText(), screenRoom())) fitWindowToCore();
}

void SimulatorWindow::showAbout() {
    if (aboutHook) {
        aboutHook();
        return;
    }
    AboutDialog dialog(this);
    dialog.exec();
}

void SimulatorWindow::showAndRaise() {
    // show() alone would leave a minimized window minimized.
    if (isMinimized()) showNormal();
    show();
    // Window-less platforms (offscreen, minimal) have no stacking order.
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal")) return;
    raise();
    activateWindow();
}

// Passes null for the data, so the caller's message is left untouched and the core reads it by
// reference.
std::int64_t SimulatorWindow::handleMessage(const vexil::PortMessage& message) { return handle(message, nullptr); }

// Passes the address of the message's own data, so handle may move a large text into the core
// instead of copying it.
std::int64_t SimulatorWindow::handleMessage(vexil::PortMessage&& message) { return handle(message, &message.data); }

std::int64_t SimulatorWindow::handle(const vexil::PortMessage& message, std::string* ownData) {
    if (closing_) return 0;
    if (message.kind == vexil::MessageKind::Show) {
        showAndRaise();
        return 1;
    }
    // A copy, not a reference, because the call below may change the core's display and the two
    // are compared afterwards.
    const DisplayConfig before = core_.config();
    const int zoomBefore = core_.zoom();
    const auto result = ownData ? core_.takeCopyData(message.dwData, std::move(*ownData), screenRoom())
                                : core_.handleCopyData(message.dwData, message.data, screenRoom());
    // A message that the core gives no result for is answered with 0.
    if (!result) return 0;
    // Refitting replaces the image and resizes the window, so it is kept for a new display or
    // zoom; other screen changes arrive through screenChanged.
    if (!(core_.config() == before) || core_.zoom() != zoomBefore) fitWindowToCore();
    return *result;
}

void SimulatorWindow::screenChanged(const DotRect& pixels) {
    // Renderer's thread: collect the rectangle, post one repaint at a time.
    std::lock_guard lock(dirtyLock_);
    // The union is the bounding rectangle: 10 x 10 areas at (0, 0) and (90, 0) become one of 100 x
    // 10. Some unchanged pixels are copied too, but one rectangle is enough.
    dirty_ |= QRect(pixels.left, pixels.top, pixels.width, pixels.height);
    if (dirtyPosted_) return;
    // Set under the same lock that flushDirty clears it with, so at most one call is queued
    // however fast changes come.
    dirtyPosted_ = true;
    QMetaObject::invokeMethod(
        this, [this] { flushDirty(); }, Qt::QueuedConnection);
}

void SimulatorWindow::flushDirty() {
    QRect area;
    {
        std::lock_guard lock(dirtyLock_);
        // Rectangle and flag are taken in one locked step: a change after it posts a new call, one
        // before it is in this area. The copy runs after the lock is released, so it does not hold
        // up screenChanged.
        area = dirty_;
        dirty_ = QRect();
        dirtyPosted_ = false;
    }
    // Empty when fitWindowToCore dropped the rectangle after this call was queued.
    if (area.isEmpty()) return;
    copyFromScreen(area);
    update(area);
}

void SimulatorWindow::copyFromScreen(const QRect& area) {
    const ScreenCopy* screen = core_.screen();
    if (!screen || image_.isNull()) return;
    screen->read([&](const Rgb32* pixels, int width, int height) {
        // Cut to both the image and the size the screen reports now, so neither the read nor the
        // write leaves its buffer if the two differ.
        const QRect part = area & image_.rect() & QRect(0, 0, width, height);
        if (part.isEmpty()) return;
        const auto bytes = static_cast<std::size_t>(part.width()) * sizeof(Rgb32);
        for (int y = part.top(); y <= part.bottom(); ++y) {
            // Source rows follow each other without gaps: with width 100, row 2 and left 5 start
            // at pixel 205. The raw copy relies on Rgb32 having the memory layout of QImage's
            // Format_RGB32.
            const Rgb32* from = pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                                static_cast<std::size_t>(part.left());
            std::memcpy(image_.scanLine(y) + static_cast<std::size_t>(part.left()) * sizeof(Rgb32), from, bytes);
        }
    });
}

void SimulatorWindow::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    const QRect want = event->rect();
    const QRect part = want & image_.rect();
    // Black fills what the image does not cover, before the image is drawn over its own part.
    if (part != want) painter.fillRect(want, Qt::black);
    if (!part.isEmpty()) painter.drawImage(part.topLeft(), image_, part);
}

void SimulatorWindow::contextMenuEvent(QContextMenuEvent* event) {
    // A keyboard request opens the menu at the client origin; a mouse
    // request only inside the client area.
    QPoint at = event->pos();
    if (event->reason() == QContextMenuEvent::Keyboard) at = QPoint(0, 0);
    showMenu(at);
}

void SimulatorWindow::showMenu(QPoint at) {
    // A point outside the client area, such as one on the frame, opens no menu.
    if (!rect().contains(at)) return;
    updateActions();
    menu_->exec(mapToGlobal(at));
}

void SimulatorWindow::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    // Remembers the last place in the normal state, which saveOnClose stores when the window
    // closes minimized or maximized.
    if (!isMinimized() && !isMaximized()) normalPos_ = pos();
}

void SimulatorWindow::saveOnClose() {
    const QPoint at = (isMinimized() || isMaximized()) ? normalPos_ : pos();
    settings_.writeString(kSettingsSection, kKeyLeft, std::to_string(at.x()));
    settings_.writeString(kSettingsSection, kKeyTop, std::to_string(at.y()));
    // A name that cannot travel in the text form is not saved: the line
    // would not read back as this display.
    if (const auto text = formatDisplayConfig(core_.config()))
        settings_.writeString(kSettingsSection, kKeyCmdInfo, *text);
}

void SimulatorWindow::closeEvent(QCloseEvent* event) {
    if (!closing_) {
        // Set first, so that commands and messages arriving during the rest are refused. The
        // settings are written before the renderer and the loop are stopped. A second close event
        // skips all this and is just accepted.
        closing_ = true;
        saveOnClose();
        core_.stopRenderer();
        loop_.quit(0);
    }
    event->accept();
}

}  // namespace vexil::sim
