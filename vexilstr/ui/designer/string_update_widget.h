// The string update control as a Qt widget, for forms: a 32 x 32 box that
// shows the control's toolbox picture at design time and stays hidden at
// run time, with the control's properties as Qt properties (refused values
// keep the old one, as the control's own setters do) and its two methods as
// invokable members. The control comes from libvexilstr.so: the file that
// VEXILSTR_LIBRARY names, else the one the system's loader finds.
#pragma once

#include <QWidget>

#include "platform/com/unknown.h"

namespace vexil::str {
class IVexilStringUpdateCtrl;
}

namespace vexil::str::ui {

class StringUpdateWidget final : public QWidget {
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

protected:
    void paintEvent(QPaintEvent*) override;

private:
    bool check(com::HRESULT h);

    IVexilStringUpdateCtrl* control_ = nullptr;
    bool designTime_;
    QString lastError_;
};

}  // namespace vexil::str::ui
