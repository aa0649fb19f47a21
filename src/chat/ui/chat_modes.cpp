#include "chat/ui/chat_modes.h"

#include "theme/app_theme.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QVBoxLayout>
#include <QWidgetAction>

namespace hv {

const QList<ChatModeInfo>& chatModes() {
  static const QList<ChatModeInfo> modes{
      {QStringLiteral("chat"), QStringLiteral("Chat"), QStringLiteral("Normal assistant — can act and edit."),
       ComposerIcon::ChatBubble},
      {QStringLiteral("plan"), QStringLiteral("Plan"), QStringLiteral("Propose a plan first; act after you approve."),
       ComposerIcon::Clipboard},
      {QStringLiteral("learn"), QStringLiteral("Learn"), QStringLiteral("Read-only — short answers with a diagram."),
       ComposerIcon::SchoolCap},
  };
  return modes;
}

const ChatModeInfo& chatModeInfo(const QString& value) {
  for (const ChatModeInfo& mode : chatModes()) {
    if (mode.value == value) return mode;
  }
  return chatModes().first();
}

QString currentChatMode(bool planMode, bool learnMode) {
  if (planMode) return QStringLiteral("plan");
  if (learnMode) return QStringLiteral("learn");
  return QStringLiteral("chat");
}

QColor chatModeColor(const QString& value, bool isDark, bool inMenu) {
  // Plan and learn borrow the warning and success tones: amber and green.
  if (value == QLatin1String("plan")) return AppTheme::warning(isDark);
  if (value == QLatin1String("learn")) return AppTheme::success(isDark);
  return inMenu ? AppTheme::primary(isDark) : AppTheme::muted(isDark);
}

ModeMenuButton::ModeMenuButton(QWidget* parent) : QToolButton(parent) {
  setToolTip(QStringLiteral("Mode"));
  setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  setCursor(Qt::PointingHandCursor);
  connect(this, &QToolButton::clicked, this, [this] {
    QMenu* menu = buildMenu();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(mapToGlobal(QPoint(0, height())));
  });
  // Not on palette changes: the chip's own style sheet would trigger one again.
  connect(AppTheme::notifier(), &ThemeNotifier::changed, this, &ModeMenuButton::restyle);
  restyle();
}

void ModeMenuButton::setMode(const QString& value) {
  if (value == mode_) return;
  mode_ = value;
  restyle();
}

void ModeMenuButton::restyle() {
  const bool dark = AppTheme::isDark(this);
  const ChatModeInfo& info = chatModeInfo(mode_);
  const bool tinted = mode_ != QLatin1String("chat");
  const QColor color = tinted ? chatModeColor(mode_, dark) : AppTheme::muted(dark);
  setIcon(composerIcon(info.icon, 16, color));
  setText(info.label + QStringLiteral(" \u25BE"));
  setStyleSheet(
      QStringLiteral("QToolButton { color: %1; background-color: %2; border: 1px solid %3; "
                     "border-radius: 8px; padding: 3px 8px; font-weight: 600; }")
          .arg(color.name(),
               withOpacity(tinted ? color : AppTheme::border(dark), tinted ? 0.12 : 0.0).name(QColor::HexArgb),
               (tinted ? withOpacity(color, 0.4) : AppTheme::border(dark)).name(QColor::HexArgb)));
}

QMenu* ModeMenuButton::buildMenu() {
  auto* menu = new QMenu(this);
  const bool dark = AppTheme::isDark(this);
  for (const ChatModeInfo& info : chatModes()) {
    const bool current = info.value == mode_;
    const QColor color = chatModeColor(info.value, dark, /*inMenu=*/true);
    auto* row = new QWidget(menu);
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(10, 6, 10, 6);
    h->setSpacing(10);
    auto* icon = new QLabel(row);
    icon->setPixmap(composerPixmap(info.icon, 18, color, row->devicePixelRatioF()));
    h->addWidget(icon, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(1);
    auto* label = new QLabel(info.label, row);
    label->setFont(AppTheme::ui(color, 13.5, {.fontWeight = current ? 700 : 500}).font(menu->font()));
    label->setStyleSheet(QStringLiteral("color: %1;").arg((current ? color : AppTheme::onBg(dark)).name()));
    texts->addWidget(label);
    auto* description = new QLabel(info.description, row);
    description->setFont(AppTheme::ui(AppTheme::muted(dark), 12).font(menu->font()));
    description->setStyleSheet(QStringLiteral("color: %1;").arg(AppTheme::muted(dark).name()));
    texts->addWidget(description);
    h->addLayout(texts, 1);
    auto* check = new QLabel(row);
    check->setFixedSize(16, 16);
    if (current) check->setPixmap(composerPixmap(ComposerIcon::Check, 16, color, row->devicePixelRatioF()));
    h->addWidget(check, 0, Qt::AlignVCenter);
    auto* action = new QWidgetAction(menu);
    action->setDefaultWidget(row);
    action->setData(info.value);
    menu->addAction(action);
    connect(action, &QAction::triggered, this, [this, value = info.value] { emit modeChosen(value); });
  }
  return menu;
}

}  // namespace hv
