/*
 * Connects the string update widget to Qt Designer. Designer's call to initialize() stores its
 * core and registers the factory that makes the context menu entry for such widgets. The stored
 * core also decides how createWidget() builds: with it a widget is drawn and reports refusals in a
 * message box, without it the widget stays hidden. The menu entry runs the control's property
 * pages and then copies the widget's properties into the form.
 */
#include "vexilstr/ui/designer/designer_plugin.h"

#include <QAction>
#include <QExtensionFactory>
#include <QExtensionManager>
#include <QImage>
#include <QMessageBox>
#include <QMetaProperty>
#include <QPainter>
#include <QtDesigner/QDesignerFormEditorInterface>
#include <QtDesigner/QDesignerFormWindowCursorInterface>
#include <QtDesigner/QDesignerFormWindowInterface>
#include <QtDesigner/QDesignerTaskMenuExtension>

#include "vexilstr/ui/designer/string_update_widget.h"

namespace vexil::str::ui {

namespace {

constexpr const char* kClassName = "vexil::str::ui::StringUpdateWidget";

// "Properties..." in the widget's context menu.
class TaskMenu final : public QObject, public QDesignerTaskMenuExtension {
    Q_OBJECT
    Q_INTERFACES(QDesignerTaskMenuExtension)
public:
    TaskMenu(StringUpdateWidget* widget, QObject* parent) : QObject(parent), widget_(widget) {
        action_ = new QAction(tr("Properties..."), this);
        connect(action_, &QAction::triggered, this, &TaskMenu::open);
    }
    QAction* preferredEditAction() const override { return action_; }
    QList<QAction*> taskActions() const override { return {action_}; }

private:
    void open() {
        widget_->showProperties();
        // What the pages changed goes into the form through its cursor, so
        // the property editor and the saved form see it.
        QDesignerFormWindowInterface* form = QDesignerFormWindowInterface::findFormWindow(widget_);
        // A widget outside a form window has no cursor to write through, so its changes stay in
        // the control alone.
        if (!form) return;
        const QMetaObject* mo = widget_->metaObject();
        // Starting at propertyOffset() leaves out what QWidget and QObject declare, such as
        // geometry, so just the nine properties of the control are written. They are written
        // whether or not they changed.
        for (int i = mo->propertyOffset(); i < mo->propertyCount(); ++i) {
            const QMetaProperty p = mo->property(i);
            form->cursor()->setWidgetProperty(widget_, QString::fromLatin1(p.name()), p.read(widget_));
        }
    }
    StringUpdateWidget* widget_;
    QAction* action_;
};

class TaskMenuFactory final : public QExtensionFactory {
public:
    explicit TaskMenuFactory(QExtensionManager* parent) : QExtensionFactory(parent) {}

protected:
    QObject* createExtension(QObject* object, const QString& iid, QObject* parent) const override {
        // Null tells the extension manager that this factory has nothing for the requested
        // interface or object, so both tests must come before a TaskMenu is made.
        if (iid != Q_TYPEID(QDesignerTaskMenuExtension)) return nullptr;
        if (auto* w = qobject_cast<StringUpdateWidget*>(object)) return new TaskMenu(w, parent);
        return nullptr;
    }
};

}  // namespace

QString StringUpdateWidgetPlugin::name() const { return QString::fromLatin1(kClassName); }

QString StringUpdateWidgetPlugin::whatsThis() const {
    return QStringLiteral("Writes one text string to a message sign over a serial port or TCP/IP. "
                          "Invisible at run time: call Initialize() and UpdateString(label, text, color, flash).");
}

QIcon StringUpdateWidgetPlugin::icon() const {
    StringUpdateWidget w(nullptr, true);
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    w.render(&image, QPoint(), QRegion(0, 0, 16, 16));
    // The control draws its 16 x 16 picture stretched over its box: at 16 x 16 it is the picture.
    QImage full(32, 32, QImage::Format_ARGB32);
    // A new QImage holds uninitialised pixels, and parts that the control leaves undrawn would
    // show them.
    full.fill(Qt::transparent);
    // The widget has a fixed size of 32 x 32, so it is rendered whole at that size and then halved
    // to the 16 x 16 icon.
    w.render(&full);
    return QIcon(QPixmap::fromImage(full.scaled(16, 16)));
}

QString StringUpdateWidgetPlugin::domXml() const {
    return QStringLiteral(
        "<ui language=\"c++\">\n"
        " <widget class=\"vexil::str::ui::StringUpdateWidget\" name=\"stringUpdateControl\">\n"
        "  <property name=\"geometry\"><rect><x>0</x><y>0</y><width>32</width><height>32</height></rect>"
        "</property>\n"
        "  <property name=\"toolTip\"><string>Vexil String Update Control</string></property>\n"
        " </widget>\n"
        "</ui>\n");
}

QWidget* StringUpdateWidgetPlugin::createWidget(QWidget* parent) {
    auto* w = new StringUpdateWidget(parent, core_ != nullptr);
    // In Designer a refused value shows the control's text in a message box
    // over the form; the property editor then shows the value kept.
    if (core_)
        QObject::connect(w, &StringUpdateWidget::refused, w, [w](const QString& property, const QString& text) {
            // The box is made on the heap and shown with open(), which returns at once, so the
            // setter that emitted refused() can finish while the box is still up. It deletes
            // itself when closed.
            auto* box = new QMessageBox(QMessageBox::Warning, tr("%1 not changed").arg(property), text, QMessageBox::Ok,
                                        w->window());
            box->setAttribute(Qt::WA_DeleteOnClose);
            box->open();
        });
    return w;
}

void StringUpdateWidgetPlugin::initialize(QDesignerFormEditorInterface* core) {
    // A second call must not register another factory, and a null core must not count as
    // initialized.
    if (core_ || !core) return;
    core_ = core;
    // The manager is the factory's parent and deletes it, so the plugin keeps no pointer to it.
    if (QExtensionManager* m = core->extensionManager())
        m->registerExtensions(new TaskMenuFactory(m), Q_TYPEID(QDesignerTaskMenuExtension));
}

}  // namespace vexil::str::ui

#include "designer_plugin.moc"
