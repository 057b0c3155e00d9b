/*
 * Builds one D-Bus method call from the notice's constants and body text, sends it and reduces the
 * outcome to a Delivery value. The call blocks its caller until an answer, an error or the time
 * limit, and a timeout counts as NoService.
 */
#include "txhub/errorbox/ui/desktop_notice.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QStringList>
#include <QVariantMap>

namespace vexil::errorbox {

namespace {

QString text(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

}  // namespace

Delivery notifyDesktop(const QDBusConnection& bus, const std::optional<FailedJob>& job, QString* detail) {
    if (!bus.isConnected()) {
        if (detail) *detail = bus.lastError().message();
        return Delivery::NoBus;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(text(kNotifyService), text(kNotifyPath), text(kNotifyInterface),
                                                       text(kNotifyMethod));
    QVariantMap hints;
    // The notification specification types this hint as a byte; a plain int would travel as
    // another D-Bus type.
    hints.insert(QStringLiteral("urgency"), QVariant::fromValue(static_cast<uchar>(kUrgencyNormal)));
    // Notify(app_name, replaces_id, app_icon, summary, body, actions, hints, expire_timeout)
    call << text(kAppName) << static_cast<uint>(0) << text(kIconName) << text(kSummary)
         << QString::fromStdString(notificationBody(job)) << QStringList() << hints << static_cast<int>(kExpireDefault);
    const QDBusMessage reply = bus.call(call, QDBus::Block, kNotifyReplyMs);
    if (reply.type() == QDBusMessage::ReplyMessage) return Delivery::Shown;
    // An error reply may carry no message text; its error name then serves as the detail.
    if (detail) *detail = reply.errorMessage().isEmpty() ? reply.errorName() : reply.errorMessage();
    return Delivery::NoService;
}

}  // namespace vexil::errorbox
