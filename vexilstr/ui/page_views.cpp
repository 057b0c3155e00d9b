/*
 * Supplies the page logic with Qt views of its dialogs. The factory makes a view only in a process
 * with a QApplication, and each view owns a DialogWidget placed inside the given parent. Since
 * that parent may delete the widget first, the view holds it through a QPointer and tests it
 * before use.
 */
#include "vexilstr/ui/page_views.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>

#include "platform/cp1252.h"
#include "vexilstr/ui/dialog_widget.h"

namespace vexil::str::ui {

namespace {

class QtPageView final : public pages::PageView {
public:
    QtPageView(pages::PageLogic& logic, QWidget* parent, const com::RECT& rect)
        : widget_(new DialogWidget(logic, parent)) {
        widget_->move(rect.left, rect.top);
        widget_->show();
    }
    // The pointer is null if the parent has already deleted the widget, and deleting null does
    // nothing.
    ~QtPageView() override { delete widget_.data(); }
    void refresh() override {
        if (widget_) widget_->refresh();
    }
    void warn(std::string_view text, std::string_view caption) override {
        auto q = [](std::string_view s) { return QString::fromStdU16String(cp1252::toUtf16(s)); };
        QMessageBox box(QMessageBox::Warning, q(caption), q(text), QMessageBox::Ok, widget_);
        box.setAccessibleName(q(caption));
        // Blocks until the user closes the box, while events continue to be handled.
        box.exec();
    }
    void setVisible(bool visible) override {
        if (widget_) widget_->setVisible(visible);
    }
    void setGeometry(pages::PixelRect r) override {
        if (widget_) widget_->setGeometry(r.x, r.y, r.width, r.height);
    }

private:
    QPointer<DialogWidget> widget_;
};

class QtPageViews final : public PageViewFactory {
public:
    std::unique_ptr<pages::PageView> create(pages::PageLogic& logic, com::HWND parent, const com::RECT& rect) override {
        // Widgets can't exist without a QApplication; a plain QCoreApplication isn't enough, so
        // the cast tests the type too.
        if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return nullptr;
        // The window handle is a QWidget pointer in this program, and the cast can't verify it, so
        // callers must pass no other kind of handle.
        return std::make_unique<QtPageView>(logic, static_cast<QWidget*>(parent), rect);
    }
    pages::BaseUnits baseUnits() const override {
        if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return {};
        return baseUnitsOf(QApplication::font());
    }
};

}  // namespace

PageViewFactory& pageViews() {
    static QtPageViews views;
    return views;
}

}  // namespace vexil::str::ui
