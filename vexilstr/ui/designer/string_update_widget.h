// The string update control as a Qt widget, for forms: a 32 x 32 box that
// shows the control's toolbox picture at design time and stays hidden at
// run time, with the control's properties as Qt properties and its two
// methods as invokable members. A value the control refuses keeps the old
// one, as the control's own setters do; QObject::setProperty then returns
// false and the widget signals refused() with the control's text. The
// control comes from libvexilstr.so: the file that VEXILSTR_LIBRARY names,
// else the one the system's loader finds.
#pragma once

#include <utility>

#include <QWidget>

#include "platform/com/unknown.h"

namespace vexil::str {
class IVexilStringUpdateCtrl;
}

namespace vexil::str::ui {

/// A widget whose property WRITE functions can make the write fail.
/// QMetaProperty::write (and so QObject::setProperty) returns the status word
/// that it passes as the third argument of a WriteProperty meta-call: it
/// stays true unless the call sets it to 0. The meta-call of a derived
/// class's property passes through here first (moc calls its base class's
/// qt_metacall before its own), so the status word is kept for the WRITE
/// function that runs next.
class PropertyWriteStatusWidget : public QWidget {
public:
    using QWidget::QWidget;
    int qt_metacall(QMetaObject::Call call, int id, void** args) override;

protected:
    /// In a WRITE function, first: the status word of the meta-call that
    /// runs it (null when the function was called directly); 0 in it fails
    /// the write.
    int* takePropertyWrite() { return std::exchange(writeStatus_, nullptr); }

private:
    int* writeStatus_ = nullptr;
};

class StringUpdateWidget final : public PropertyWriteStatusWidget {
    Q_OBJECT
    Q_PROPERTY(int ConnectMode READ ConnectMode WRITE setConnectMode)
    Q_PROPERTY(QString NetworkAddress READ NetworkAddress WRITE setNetworkAddress)
    Q_PROPERTY(int NetworkPort READ NetworkPort WRITE setNetworkPort)
    Q_PROPERTY(QString SerialComPort READ SerialComPort WRITE setSerialComPort)
    Q_PROPERTY(int SerialBaudRate READ SerialBaudRate WRITE setSerialBaudRate)
    Q_PROPERTY(QString SerialParity READ SerialParity WRITE setSerialParity)
    Q_PROPERTY(int SerialDataBits READ SerialDataBits WRITE setSerialDataBits)
    Q_PROPERTY(double SerialStopBits READ SerialStopBits WRITE setSerialStopBits)
    Q_PROPERTY(int SignAddress READ SignAddress WRITE setSignAddress)
public:
    /// `designTime`: drawn in a form editor; otherwise never shown.
    explicit StringUpdateWidget(QWidget* parent = nullptr, bool designTime = false);
    ~StringUpdateWidget() override;

    /// The control (null when the library could not be loaded: see lastError).
    IVexilStringUpdateCtrl* control() const { return control_; }
    /// The text of the last failure (the control's text of the case).
    Q_INVOKABLE QString lastError() const { return lastError_; }

    Q_INVOKABLE bool Initialize();
    Q_INVOKABLE bool UpdateString(const QString& label, const QString& text, int color, int flash);
    /// Opens the property frame with the control's pages; true when it was shown.
    Q_INVOKABLE bool showProperties();

    int ConnectMode() const;
    void setConnectMode(int v);
    QString NetworkAddress() const;
    void setNetworkAddress(const QString& v);
    int NetworkPort() const;
    void setNetworkPort(int v);
    QString SerialComPort() const;
    void setSerialComPort(const QString& v);
    int SerialBaudRate() const;
    void setSerialBaudRate(int v);
    QString SerialParity() const;
    void setSerialParity(const QString& v);
    int SerialDataBits() const;
    void setSerialDataBits(int v);
    double SerialStopBits() const;
    void setSerialStopBits(double v);
    int SignAddress() const;
    void setSignAddress(int v);

    QSize sizeHint() const override { return {32, 32}; }
    void setVisible(bool visible) override;

signals:
    /// A value of `property` was refused (the old one stays); `text` is the
    /// control's text of the case.
    void refused(const QString& property, const QString& text);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    bool check(com::HRESULT h);
    /// Sets `property` through `put`: its refusal keeps the old value, fails
    /// the property write, and is signalled with the control's text.
    void write(const char* property, com::HRESULT put, int* status);
    /// Refuses a value of `property` that never reaches the control.
    void refuse(const char* property, const QString& text, int* status);

    IVexilStringUpdateCtrl* control_ = nullptr;
    bool designTime_;
    QString lastError_;
};

}  // namespace vexil::str::ui
