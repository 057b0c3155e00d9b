// The Designer plugin as Qt loads it: QPluginLoader for the widget box's
// view of it, QFormBuilder for a form that uses the control, the control
// in the form writing to a pseudo-terminal sign.
#include <cstdlib>
#include <filesystem>

#include <QApplication>
#include <QFile>
#include <QFormBuilder>
#include <QImage>
#include <QMessageBox>
#include <QPluginLoader>
#include <QWidget>
#include <QtDesigner/QDesignerFormEditorInterface>
#include <QtUiPlugin/QDesignerCustomWidgetInterface>
#include <gtest/gtest.h>

#include "tests/support/device_map.h"
#include "tests/support/files.h"
#include "tests/support/pty_pair.h"
#include "tests/support/scoped_env.h"

namespace vexil::str::test {
namespace {

QApplication& app() {
    static int argc = 1;
    static char name[] = "vexilstr_designer_tests";
    static char* argv[] = {name, nullptr};
    static auto* a = new QApplication(argc, argv);  // left to the process's end
    return *a;
}

std::filesystem::path binDir() {
    const char* dir = std::getenv("VEXIL_BIN_DIR");
    return dir ? std::filesystem::path(dir) : std::filesystem::canonical("/proc/self/exe").parent_path();
}
QString pluginFolder() { return QString::fromStdString((binDir().parent_path() / "plugins" / "designer").string()); }

QDesignerCustomWidgetInterface* plugin() {
    static QPluginLoader loader(pluginFolder() + "/libvexilstr_designer.so");
    QObject* o = loader.instance();
    EXPECT_TRUE(o) << loader.errorString().toStdString();
    return qobject_cast<QDesignerCustomWidgetInterface*>(o);
}

// The message boxes that design-time refusals opened (window-modal, so the
// property editor goes on), closed as they are read.
QStringList takeMessages(QWidget* over) {
    QStringList texts;
    for (QMessageBox* box : over->findChildren<QMessageBox*>()) {
        EXPECT_TRUE(box->isVisible());
        texts << box->windowTitle() + ": " + box->text();
        box->close();
        delete box;
    }
    return texts;
}

// First: the plugin is one instance per process, and once Designer has
// initialised it (the next test), it makes design-time widgets.
TEST(DesignerPlugin, AFormBuiltAtRunTimeHoldsAnInvisibleControlThatReachesTheSign) {
    app();
    test_support::TempDir runtime("vxd", "/tmp");
    test_support::ScopedEnv env;
    env.set("XDG_RUNTIME_DIR", runtime.path().string());  // no simulator of this user hears it
    test_support::DeviceMap devices;
    test_support::PtyPair pty;
    devices.map("COM2", pty.slavePath());

    QFormBuilder builder;
    builder.addPluginPath(pluginFolder());
    QFile file(QStringLiteral(VEXIL_FORM_FILE));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    std::unique_ptr<QWidget> form(builder.load(&file));
    ASSERT_TRUE(form) << builder.errorString().toStdString();
    form->show();
    QWidget* sign = form->findChild<QWidget*>("sign");
    ASSERT_TRUE(sign);
    EXPECT_EQ(sign->metaObject()->className(), std::string("vexil::str::ui::StringUpdateWidget"));
    EXPECT_FALSE(sign->isVisible());  // invisible at run time
    EXPECT_EQ(sign->property("SerialComPort").toString(), "COM2");
    EXPECT_EQ(sign->property("SignAddress").toInt(), 1);

    QWidget* refused = form->findChild<QWidget*>("refused");
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->property("SerialComPort").toString(), "COM1");
    EXPECT_EQ(refused->property("SignAddress").toInt(), 0);
    EXPECT_EQ(refused->property("NetworkPort").toInt(), 3001);
    // At run time a refusal fails the write and shows nothing.
    EXPECT_FALSE(refused->setProperty("SignAddress", 300));
    EXPECT_TRUE(takeMessages(form.get()).isEmpty());

    bool ok = false;
    ASSERT_TRUE(QMetaObject::invokeMethod(sign, "Initialize", Q_RETURN_ARG(bool, ok)));
    EXPECT_TRUE(ok);
    ASSERT_TRUE(QMetaObject::invokeMethod(sign, "UpdateString", Q_RETURN_ARG(bool, ok),
                                          Q_ARG(QString, QStringLiteral("A")), Q_ARG(QString, QStringLiteral("HELLO")),
                                          Q_ARG(int, 2), Q_ARG(int, 0)));
    EXPECT_TRUE(ok);
    EXPECT_EQ(pty.received(), std::string("\x01Z01\x02GA\x07"
                                          "0\x1C"
                                          "2HELLO\x04"));
    ASSERT_TRUE(QMetaObject::invokeMethod(sign, "UpdateString", Q_RETURN_ARG(bool, ok),
                                          Q_ARG(QString, QStringLiteral("A")), Q_ARG(QString, QStringLiteral("x")),
                                          Q_ARG(int, 4), Q_ARG(int, 0)));
    EXPECT_FALSE(ok);
    QString error;
    QMetaObject::invokeMethod(sign, "lastError", Q_RETURN_ARG(QString, error));
    EXPECT_EQ(error, "Error: Invalid argument in method UpdateString.");
}

TEST(DesignerPlugin, OffersTheControlInTheWidgetBoxAndDrawsItsPictureAtDesignTime) {
    app();
    QDesignerCustomWidgetInterface* p = plugin();
    ASSERT_TRUE(p);
    EXPECT_EQ(p->name(), "vexil::str::ui::StringUpdateWidget");
    EXPECT_EQ(p->toolTip(), "Vexil String Update Control");
    EXPECT_TRUE(p->domXml().contains("<width>32</width>"));
    EXPECT_FALSE(p->isContainer());
    EXPECT_FALSE(p->icon().isNull());

    QDesignerFormEditorInterface core;
    p->initialize(&core);
    EXPECT_TRUE(p->isInitialized());
    std::unique_ptr<QWidget> w(p->createWidget(nullptr));
    ASSERT_TRUE(w);
    EXPECT_EQ(w->size(), QSize(32, 32));
    w->show();
    EXPECT_TRUE(w->isVisible());
    const QImage image = w->grab().toImage();
    // The 16 x 16 picture stretched over 32 x 32: each dot is 2 x 2 pixels.
    EXPECT_EQ(image.pixel(0, 0), 0xFFC0C0C0u);  // background
    EXPECT_EQ(image.pixel(0, 2), 0xFF606060u);  // the frame's row
    EXPECT_EQ(image.pixel(4, 6), 0xFFFFB000u);  // an amber dot
    EXPECT_EQ(image.pixel(5, 7), 0xFFFFB000u);
    // Validation as the control's own: a refused value keeps the old one.
    EXPECT_TRUE(w->setProperty("SerialParity", QStringLiteral("Space")));
    EXPECT_EQ(w->property("SerialParity").toString(), "Space");
    w->setProperty("SerialParity", QStringLiteral("none"));
    EXPECT_EQ(w->property("SerialParity").toString(), "Space");
    QString error;
    QMetaObject::invokeMethod(w.get(), "lastError", Q_RETURN_ARG(QString, error));
    EXPECT_EQ(error, "Error: Invalid SerialParity setting.");
}

TEST(DesignerPlugin, RefusesAValueTheControlRefusesInTheFormEditorWithTheControlsText) {
    app();
    QDesignerCustomWidgetInterface* p = plugin();
    ASSERT_TRUE(p);
    QDesignerFormEditorInterface core;
    p->initialize(&core);
    std::unique_ptr<QWidget> w(p->createWidget(nullptr));
    ASSERT_TRUE(w);
    w->show();
    struct Case {
        const char* property;
        QVariant value;
        QVariant kept;
        QString message;
    };
    const Case refused[] = {
        {"SignAddress", 300, 0, "SignAddress not changed: Error: Invalid SignAddress setting."},
        {"SerialComPort", QStringLiteral("com1"), QStringLiteral("COM1"),
         "SerialComPort not changed: Error: Invalid SerialComPort setting."},
        {"ConnectMode", 2, 0, "ConnectMode not changed: Error: ConnectMode must be 0 (Serial) or 1 (TCP/IP)."},
        {"SerialBaudRate", 9601, 9600, "SerialBaudRate not changed: Error: Invalid SerialBaudRate setting."},
        {"SignAddress", 70000, 0, "SignAddress not changed: 70000 is out of range."},
        {"NetworkPort", 65536, 3001, "NetworkPort not changed: NetworkPort must be a number from 0 to 65535."},
        {"NetworkPort", -1, 3001, "NetworkPort not changed: NetworkPort must be a number from 0 to 65535."},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.property);
        EXPECT_FALSE(w->setProperty(c.property, c.value));
        EXPECT_EQ(w->property(c.property), c.kept);
        EXPECT_EQ(takeMessages(w.get()), QStringList{c.message});
    }
    // Every value of the control's 16-bit port, and accepted values, set
    // without a message.
    for (int port : {0, 32768, 50000, 65535}) {
        EXPECT_TRUE(w->setProperty("NetworkPort", port));
        EXPECT_EQ(w->property("NetworkPort").toInt(), port);
    }
    EXPECT_TRUE(w->setProperty("SignAddress", 255));
    EXPECT_EQ(w->property("SignAddress").toInt(), 255);
    EXPECT_TRUE(takeMessages(w.get()).isEmpty());
}

}  // namespace
}  // namespace vexil::str::test
