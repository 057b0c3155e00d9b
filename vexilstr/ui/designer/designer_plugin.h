// The Qt Designer plugin: "Vexil String Update Control" in the widget box,
// drawn as the control draws itself, its properties in the property editor,
// and "Properties..." in its context menu, which opens the control's pages
// and writes what they changed back into the form. A value the control
// refuses stays unchanged, and a message box over the form shows the
// control's text.
#pragma once

#include <QObject>
#include <QtUiPlugin/QDesignerCustomWidgetInterface>

class QDesignerFormEditorInterface;

namespace vexil::str::ui {

class StringUpdateWidgetPlugin final : public QObject, public QDesignerCustomWidgetInterface {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "org.qt-project.Qt.QDesignerCustomWidgetInterface")
    Q_INTERFACES(QDesignerCustomWidgetInterface)
public:
    explicit StringUpdateWidgetPlugin(QObject* parent = nullptr) : QObject(parent) {}

    QString name() const override;
    QString group() const override { return QStringLiteral("Vexil"); }
    QString toolTip() const override { return QStringLiteral("Vexil String Update Control"); }
    QString whatsThis() const override;
    QString includeFile() const override { return QStringLiteral("vexilstr/ui/designer/string_update_widget.h"); }
    QIcon icon() const override;
    bool isContainer() const override { return false; }
    QString domXml() const override;
    QWidget* createWidget(QWidget* parent) override;
    bool isInitialized() const override { return core_ != nullptr; }
    /// Designer calls this with its core; a form loader at run time does not,
    /// and so gets widgets that stay hidden.
    void initialize(QDesignerFormEditorInterface* core) override;

private:
    QDesignerFormEditorInterface* core_ = nullptr;
};

}  // namespace vexil::str::ui
