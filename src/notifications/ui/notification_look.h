#pragma once

#include "notifications/app_notification.h"
#include "shared/ui/glyph_icons.h"

#include <QColor>
#include <QDateTime>
#include <QString>

namespace hv {

/// The colour that carries a type's meaning: amber asks for the user, blue is in
/// progress, green finished, red failed, grey is news.
[[nodiscard]] QColor notificationColor(NotificationType type, bool isDark);
/// "Needs you", "Running", "Done", "Failed", "Info".
[[nodiscard]] QString notificationLabel(NotificationType type);
[[nodiscard]] GlyphIcon notificationIcon(NotificationType type);
/// "Open canvas", "View", or empty for no action.
[[nodiscard]] QString notificationActionLabel(NotificationAction action);
/// How long ago `createdAt` was at `now`, in whole units: "just now", "<m>m ago",
/// "<h>h ago", "<d>d ago".
[[nodiscard]] QString notificationAgo(const QDateTime& createdAt, const QDateTime& now);
/// The row's meta line: label · subtitle · time (events only) · "muted".
[[nodiscard]] QString notificationMeta(const AppNotification& n, bool muted, const QDateTime& now);

}  // namespace hv
