/*
 * Builds the property map that shows or hides a launcher's progress and broadcasts it as a signal
 * on the session bus.
 */
#include "qt/shell_progress.h"

#include <QDBusConnection>
#include <QDBusMessage>

namespace palvenor::qt {

bool LauncherBusReachable() {
    return QDBusConnection::sessionBus().isConnected();
}

bool SendLauncherUpdate(const QVariantMap& properties) {
    QDBusMessage signal = QDBusMessage::createSignal(QString::fromLatin1(kLauncherObjectPath),
                                                     QString::fromLatin1(kLauncherInterface),
                                                     QString::fromLatin1(kLauncherSignal));
    signal << QString::fromLatin1(kLauncherAppUri) << properties;
    // True means the message was queued, not that a launcher received it.
    return QDBusConnection::sessionBus().send(signal);
}

QVariantMap LauncherProgress(qint64 done, qint64 total) {
    // A total of 0 or less gives 0.0 instead of a division; 3 of 4 gives 0.75, and 5 of 4 is held
    // at 1.0.
    const double fraction =
        total > 0 ? static_cast<double>(done) / static_cast<double>(total) : 0.0;
    return {{QStringLiteral("progress"), qBound(0.0, fraction, 1.0)},
            {QStringLiteral("progress-visible"), true}};
}

QVariantMap LauncherProgressHidden() {
    return {{QStringLiteral("progress"), 0.0}, {QStringLiteral("progress-visible"), false}};
}

}  // namespace palvenor::qt
