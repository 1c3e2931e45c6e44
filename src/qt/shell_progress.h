// Progress on the launcher button through the launcher-entry D-Bus signal,
// which docks and task bars of several Linux desktops listen to.
#pragma once

#include <QString>
#include <QVariantMap>

namespace palvenor::qt {

inline constexpr char kLauncherObjectPath[] = "/com/palvenor/launcher";
inline constexpr char kLauncherInterface[] = "com.canonical.Unity.LauncherEntry";
inline constexpr char kLauncherSignal[] = "Update";
inline constexpr char kLauncherAppUri[] = "application://palvenor.desktop";

// True when a session bus is reachable.
bool LauncherBusReachable();

// Sends Update(app uri, properties) on the session bus; false when it could
// not be sent. Properties used: "progress" (double 0..1), "progress-visible".
bool SendLauncherUpdate(const QVariantMap& properties);

QVariantMap LauncherProgress(qint64 done, qint64 total);
QVariantMap LauncherProgressHidden();

}  // namespace palvenor::qt
