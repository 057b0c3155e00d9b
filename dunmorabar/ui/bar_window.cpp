#include "dunmorabar/ui/bar_window.h"

#include <iostream>
#include <vector>

#include <QAction>
#include <QBuffer>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageReader>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>
#include <QScreen>
#include <QShortcut>
#include <QWindow>

#include "dunmorabar/core/bar_texts.h"
#include "dunmorabar/core/geometry.h"
#include "dunmorabar/core/skin.h"
#include "dunmorabar/ui/default_skin.h"
#include "dunmorabar/ui/picture_button.h"
#include "dunmorabar/ui/qt_dialogs.h"
#include "platform/regular_file.h"

namespace vexil::dunmorabar {

namespace {

QString qs(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

/// The window's outline as a region, rows of equal extent merged into bands.
QRegion outlineRegion(int width, int height) {
    QRegion region;
    const std::vector<Span> rows = roundedRectSpans(width, height);
    std::size_t i = 0;
    while (i < rows.size()) {
        std::size_t j = i + 1;
        while (j < rows.size() && rows[j].x0 == rows[i].x0 && rows[j].x1 == rows[i].x1) ++j;
        const int bandHeight = static_cast<int>(j - i);
        if (rows[i].x1 > rows[i].x0) region += QRect(rows[i].x0, rows[i].y, rows[i].x1 - rows[i].x0, bandHeight);
        i = j;
    }
    return region;
}

QPixmap readPicture(const QString& path, QString* error) {
    // The bytes come first, and only from a regular file (a link to one
    // will do): a FIFO or a device under a skin's name would hold the bar.
    FileRefusal why = FileRefusal::None;
    const std::optional<std::string> bytes =
        readRegularFile(QFile::encodeName(path).toStdString(), Links::Follow, &why);
    if (!bytes) {
        if (error) *error = QString::fromStdString("the file " + refusalText(why));
        return {};
    }
    QByteArray data(bytes->data(), static_cast<qsizetype>(bytes->size()));
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    const QImage image = reader.read();
    if (image.isNull()) {
        if (error) *error = reader.errorString();
        return {};
    }
    return QPixmap::fromImage(image);
}

}  // namespace

BarWindow::BarWindow(ProfileFile& settings, Options options)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint),
      settings_(settings),
      options_(std::move(options)),
      state_(BarState::load(settings)) {
    if (!options_.dialogs) {
        ownDialogs_ = std::make_unique<QtLaunchDialogs>(this);
        options_.dialogs = ownDialogs_.get();
    }
    launcher_ = std::make_unique<Launcher>(*options_.dialogs, log());
    setWindowTitle(qs(texts::kWindowTitle));
    setAccessibleName(qs(texts::kWindowTitle));
    setWindowIcon(barIcon());

    for (const ProgramEntry& entry : programTable()) {
        auto* b = new PictureButton(qs(entry.toolTip), this);
        buttons_[static_cast<std::size_t>(entry.id)] = b;
        connect(b, &QAbstractButton::clicked, this, [this, id = entry.id] { press(id); });
    }
    buildMenu();
    // From the keyboard the menu opens with the Menu key (Qt makes it a
    // keyboard request for the context menu) and with Shift+F10, made one
    // here.
    auto* menuKey = new QShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F10), this);
    connect(menuKey, &QShortcut::activated, this, [this] { showMenuFromKeyboard(); });
    layOut();
    addTrayIcon();
    restorePosition();

    if (!state_.skinPath.empty()) {
        QString error;
        if (!applySkin(QFile::decodeName(state_.skinPath.c_str()), &error))
            log() << "dunmorabar: cannot read the stored skin " << state_.skinPath << ": " << error.toStdString()
                  << "; the bar keeps its built-in look\n"
                  << std::flush;
        state_.skinChanged = false;
    }
    state_.pathsChanged = false;
}

BarWindow::~BarWindow() {
    if (tray_) tray_->hide();
}

std::ostream& BarWindow::log() const { return options_.log ? *options_.log : std::cerr; }

double BarWindow::dpiX() const {
    const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
    return s ? s->logicalDotsPerInchX() : 96.0;
}

double BarWindow::dpiY() const {
    const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
    return s ? s->logicalDotsPerInchY() : 96.0;
}

void BarWindow::layOut() {
    const double dx = dpiX();
    const double dy = dpiY();
    const QSize size(twipsToPixels(kBarWidthTwips, dx), twipsToPixels(kBarHeightTwips, dy));
    setFixedSize(size);
    setMask(outlineRegion(size.width(), size.height()));
    const qreal dpr = devicePixelRatioF();
    if (state_.skinPath.empty() || background_.isNull()) background_ = defaultBackground(size, dpr);
    const QPoint offset(twipsToPixels(kPressOffsetTwips, dx), twipsToPixels(kPressOffsetTwips, dy));
    for (const ProgramEntry& entry : programTable()) {
        PictureButton* b = button(entry.id);
        const QRect home(twipsToPixels(entry.leftTwips, dx), twipsToPixels(kButtonTopTwips, dy),
                         twipsToPixels(kButtonWidthTwips, dx), twipsToPixels(kButtonHeightTwips, dy));
        b->setHome(home, offset);
        if (b->picture().isNull()) b->setPicture(defaultButtonPicture(entry.pictureNumber, home.size(), dpr));
    }
}

void BarWindow::restorePosition() {
    const QScreen* primary = QGuiApplication::primaryScreen();
    if (!primary) return;
    QPoint at = primary->availableGeometry().center() - QPoint(width() / 2, height() / 2);
    if (state_.storedLeft) at.setX(twipsToPixels(*state_.storedLeft, dpiX()));
    if (state_.storedTop) at.setY(twipsToPixels(*state_.storedTop, dpiY()));
    std::vector<PixelRect> screens;
    for (const QScreen* s : QGuiApplication::screens()) {
        const QRect g = s->availableGeometry();
        screens.push_back({g.x(), g.y(), g.width(), g.height()});
    }
    const PixelRect placed = placeOnScreens({at.x(), at.y(), width(), height()}, screens);
    move(placed.x, placed.y);
}

void BarWindow::buildMenu() {
    menu_ = std::make_unique<QMenu>(qs(texts::kMenuTitle));
    menu_->setAccessibleName(qs(texts::kMenuTitle));
    alwaysOnTopAction_ = menu_->addAction(qs(texts::kMenuAlwaysOnTop));
    alwaysOnTopAction_->setCheckable(true);
    connect(alwaysOnTopAction_, &QAction::triggered, this, [this](bool on) { setAlwaysOnTop(on); });
    changeSkinAction_ = menu_->addAction(qs(texts::kMenuChangeSkin));
    connect(changeSkinAction_, &QAction::triggered, this, [this] { changeSkin(); });
    menu_->addSeparator();
    exitAction_ = menu_->addAction(qs(texts::kMenuExit));
    connect(exitAction_, &QAction::triggered, this, [this] { close(); });
}

void BarWindow::addTrayIcon() {
    if (!options_.trayIcon) return;
    if (!QSystemTrayIcon::isSystemTrayAvailable()) {
        log() << texts::kNoTray << '\n' << std::flush;
        return;
    }
    tray_ = std::make_unique<QSystemTrayIcon>(barIcon());
    // The notification area keeps 63 characters of a tip.
    tray_->setToolTip(qs(texts::kTrayTip).left(63));
    tray_->setContextMenu(menu_.get());
    connect(tray_.get(), &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) { trayActivated(reason); });
    tray_->show();
}

bool BarWindow::applySkin(const QString& path, QString* error) {
    QString why;
    QPixmap picture = readPicture(path, &why);
    if (picture.isNull()) {
        if (error) *error = why.isEmpty() ? QStringLiteral("not a picture") : why;
        return false;
    }
    state_.skinPath = QFile::encodeName(path).toStdString();
    background_ = std::move(picture);
    const SkinFiles files = lookUpSkin(state_.skinPath);
    for (const ProgramEntry& entry : programTable()) {
        const auto& file = files.buttons[static_cast<std::size_t>(entry.pictureNumber - 1)];
        if (!file) continue;
        QString buttonError;
        QPixmap buttonPicture = readPicture(QFile::decodeName(file->c_str()), &buttonError);
        if (buttonPicture.isNull())
            log() << "dunmorabar: cannot read the button picture " << *file << ": " << buttonError.toStdString() << '\n'
                  << std::flush;
        else button(entry.id)->setPicture(buttonPicture);
    }
    state_.skinChanged = true;
    update();
    return true;
}

void BarWindow::changeSkin() {
    const QString startIn =
        state_.skinPath.empty() ? QString() : QFileInfo(QFile::decodeName(state_.skinPath.c_str())).absolutePath();
    const QString path = options_.chooseSkin ? options_.chooseSkin() : chooseSkinFile(this, startIn);
    if (path.isEmpty()) return;
    QString error;
    if (!applySkin(path, &error))
        QMessageBox::warning(this, qs(texts::kSkinErrorTitle),
                             qs(texts::kSkinUnreadable) + QStringLiteral("\n%1\n%2").arg(path, error));
}

void BarWindow::setAlwaysOnTop(bool on) {
    alwaysOnTopAction_->setChecked(on);
    Qt::WindowFlags flags = windowFlags();
    flags.setFlag(Qt::WindowStaysOnTopHint, on);
    if (QWindow* w = windowHandle()) {
        // Through the native window, so the bar is neither hidden nor
        // re-created: it keeps its place and size.
        overrideWindowFlags(flags);
        w->setFlags(flags);
    } else {
        setWindowFlags(flags);
    }
}

bool BarWindow::alwaysOnTop() const { return windowFlags().testFlag(Qt::WindowStaysOnTopHint); }

void BarWindow::showMenuAt(QPoint globalPos) { menu_->popup(globalPos); }

void BarWindow::showMenuFromKeyboard() {
    // Under the bar's left end, where a menu bar's menu would open (the menu
    // moves above the bar when the screen ends below it).
    menu_->popup(mapToGlobal(QPoint(0, height())));
    menu_->setActiveAction(menu_->actions().value(0));
}

void BarWindow::contextMenuEvent(QContextMenuEvent* event) {
    // The right button opens the menu on its release (mouseReleaseEvent).
    if (event->reason() == QContextMenuEvent::Keyboard) showMenuFromKeyboard();
    else event->ignore();
}

void BarWindow::showAndRaise() {
    if (isMinimized()) showNormal();
    else show();
    raise();
    activateWindow();
}

void BarWindow::trayActivated(QSystemTrayIcon::ActivationReason reason) {
    // The right button's menu is the icon's context menu.
    if (reason == QSystemTrayIcon::DoubleClick) showAndRaise();
}

void BarWindow::press(ButtonId id) { launcher_->press(id, state_); }

void BarWindow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawPixmap(rect(), background_);
    // The mask's edge is stepped; an antialiased rim along the rounded
    // outline over it makes the corners look smooth.
    p.setRenderHint(QPainter::Antialiasing);
    const double radius = kCornerEllipse / 2.0;
    QPainterPath outline;
    outline.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius - 0.5, radius - 0.5);
    QPainterPath outside;
    outside.addRect(QRectF(rect()).adjusted(-1, -1, 1, 1));
    p.fillPath(outside.subtracted(outline), QColor(0x06, 0x0a, 0x12));
    p.setPen(QPen(QColor(0x9a, 0xa8, 0xc0, 160), 1));
    p.setBrush(Qt::NoBrush);
    p.drawPath(outline);
}

void BarWindow::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    // The window system moves the bar as if its caption had been grabbed;
    // where it cannot, the bar follows the mouse itself.
    if (windowHandle() && windowHandle()->startSystemMove()) return;
    dragging_ = true;
    dragOffset_ = event->globalPosition().toPoint() - pos();
}

void BarWindow::mouseMoveEvent(QMouseEvent* event) {
    if (dragging_ && (event->buttons() & Qt::LeftButton)) move(event->globalPosition().toPoint() - dragOffset_);
}

void BarWindow::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) dragging_ = false;
    else if (event->button() == Qt::RightButton) showMenuAt(event->globalPosition().toPoint());
}

void BarWindow::closeEvent(QCloseEvent* event) {
    event->accept();
    if (closed_) return;
    closed_ = true;
    menu_->close();
    const StoredPosition at{pixelsToTwips(x(), dpiX()), pixelsToTwips(y(), dpiY())};
    if (!state_.save(settings_, at))
        log() << "dunmorabar: cannot save the settings in " << settings_.path().string() << '\n' << std::flush;
    if (tray_) tray_->hide();
    if (onClosed_) onClosed_();
}

}  // namespace vexil::dunmorabar
