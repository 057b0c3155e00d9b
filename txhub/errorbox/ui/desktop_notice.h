// The notice as a desktop notification: one Notify call to the freedesktop
// notification service on a D-Bus connection (the session bus in the
// program, a private bus in tests).
#pragma once

#include <optional>

#include <QDBusConnection>
#include <QString>

#include "txhub/errorbox/notice.h"

namespace vexil::errorbox {

enum class Delivery {
    Shown,      ///< the service took the notification
    NoService,  ///< the bus answers, but no notification service is on it (or it refused the call)
    NoBus,      ///< no bus to talk to
};

/// Sends the notice of `job` (none: the notice alone) to the notification
/// service on `bus` and waits for its answer (kNotifyReplyMs at most).
/// `detail` gets the bus's error text when it was not shown.
Delivery notifyDesktop(const QDBusConnection& bus, const std::optional<FailedJob>& job, QString* detail = nullptr);

}  // namespace vexil::errorbox
