#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>

namespace hv {

/// Line icons of the setup flows and full-page screens, drawn in any colour so they
/// follow the theme.
enum class GlyphIcon {
  Tune,
  AccountTree,
  Server,
  Key,
  Restart,
  ErrorOutline,
  ArrowBack,
  BrokenImage,
  Close,
  Send,
  ChatBubbleOutline,
  Check,
  Sparkle,
  SmartToy,
  FolderOpen,
  Search,
  Bell,
  BellActive,
  PendingActions,
  Autorenew,
  CheckCircle,
  Info,
  CloudOff,
  Folder,
  Download,
  Refresh,
  Receipt,
  Map,
  Lightbulb,
  StickyNote,
  Article,
  SearchOff,
  Person,
  Palette,
  Dashboard,
  Plug,
  Terminal,
  Storage,
  SystemUpdate,
  AccountCircle,
  LightMode,
  DarkMode,
  BrightnessAuto,
  Brightness,
  Logout,
  Login,
  Memory,
  CenterFocus,
  Widgets,
};

/// `icon` drawn `size` logical pixels square in `color`.
[[nodiscard]] QPixmap glyphPixmap(GlyphIcon icon, int size, const QColor& color, qreal devicePixelRatio = 2.0);
[[nodiscard]] QIcon glyphIcon(GlyphIcon icon, int size, const QColor& color);

}  // namespace hv
