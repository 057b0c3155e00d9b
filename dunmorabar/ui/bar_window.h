// The launcher bar's window: borderless, with rounded corners, five picture
// buttons, dragged by its background, a menu on the right button, on the
// keyboard's Menu key and Shift+F10, and in the notification area. It restores its settings when made and saves them
// when it closes (bar_state.h says what is saved when).
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <ostream>

#include <QPixmap>
#include <QPoint>
#include <QSystemTrayIcon>
#include <QWidget>

#include "dunmorabar/core/bar_state.h"
#include "dunmorabar/core/launcher.h"
#include "platform/profile.h"

class QAction;
class QMenu;

namespace vexil::dunmorabar {

class PictureButton;

class BarWindow final : public QWidget {
public:
    struct Options {
        /// Where failures that the operator is not shown go (program starts,
        /// unreadable settings or skins, a desktop without a tray).
        std::ostream* log = nullptr;  ///< nullptr: standard error
        /// The question and file choice of a launch; nullptr: the Qt dialogs.
        LaunchDialogs* dialogs = nullptr;
        /// The "Change Skin..." choice; empty: the Qt file dialog.
        std::function<QString()> chooseSkin;
        /// Whether to put an icon into the notification area when it has one.
        bool trayIcon = true;
    };

    /// Reads `settings` (kept by reference; it must outlive the window),
    /// places the bar, applies the stored skin and adds the tray icon.
    BarWindow(ProfileFile& settings, Options options);
    ~BarWindow() override;

    /// Applies the skin at `path`: its picture becomes the background and
    /// the button pictures found beside it replace the buttons' pictures
    /// (the others keep theirs). Returns false, with the reason in `error`
    /// and nothing changed, when the background picture cannot be read.
    bool applySkin(const QString& path, QString* error = nullptr);

    void setAlwaysOnTop(bool on);
    bool alwaysOnTop() const;

    /// Shows the bar's menu at `globalPos` (not modal).
    void showMenuAt(QPoint globalPos);
    /// Shows the menu under the bar with its first item active, as the
    /// Menu key and Shift+F10 do.
    void showMenuFromKeyboard();
    /// Shows the bar and brings it to the front (the tray's double-click).
    void showAndRaise();
    /// What the tray icon's clicks do.
    void trayActivated(QSystemTrayIcon::ActivationReason reason);

    PictureButton* button(ButtonId id) const { return buttons_[static_cast<std::size_t>(id)]; }
    QMenu* menu() const { return menu_.get(); }
    QAction* alwaysOnTopAction() const { return alwaysOnTopAction_; }
    QAction* changeSkinAction() const { return changeSkinAction_; }
    QAction* exitAction() const { return exitAction_; }
    QSystemTrayIcon* trayIcon() const { return tray_.get(); }
    const BarState& state() const { return state_; }
    const QPixmap& background() const { return background_; }
    /// The screen's resolution the twips are converted at (logical dpi).
    double dpiX() const;
    double dpiY() const;

    /// Called once after the bar closed and saved its settings.
    void onClosed(std::function<void()> callback) { onClosed_ = std::move(callback); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void layOut();
    void restorePosition();
    void buildMenu();
    void addTrayIcon();
    void press(ButtonId id);
    void changeSkin();
    std::ostream& log() const;

    ProfileFile& settings_;
    Options options_;
    BarState state_;
    std::unique_ptr<LaunchDialogs> ownDialogs_;
    std::unique_ptr<Launcher> launcher_;
    std::array<PictureButton*, 5> buttons_{};
    QPixmap background_;
    std::unique_ptr<QMenu> menu_;
    QAction* alwaysOnTopAction_ = nullptr;
    QAction* changeSkinAction_ = nullptr;
    QAction* exitAction_ = nullptr;
    std::unique_ptr<QSystemTrayIcon> tray_;
    bool dragging_ = false;
    QPoint dragOffset_;
    bool closed_ = false;
    std::function<void()> onClosed_;
};

}  // namespace vexil::dunmorabar
