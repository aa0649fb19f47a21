#pragma once

#include "shared/ui/composer_icons.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QToolButton>

class QMenu;

namespace hv {

/// One of the chat's three modes, as the composer presents it.
struct ChatModeInfo {
  QString value;  ///< "chat", "plan" or "learn"
  QString label;
  QString description;
  ComposerIcon icon;
};

/// The three modes in menu order: chat, plan, learn.
[[nodiscard]] const QList<ChatModeInfo>& chatModes();
[[nodiscard]] const ChatModeInfo& chatModeInfo(const QString& value);
/// "plan" when plan mode is on, else "learn" when learn mode is on, else "chat".
[[nodiscard]] QString currentChatMode(bool planMode, bool learnMode);
/// The mode's colour: plan amber, learn green; chat the muted text colour, or the primary
/// colour where `inMenu`.
[[nodiscard]] QColor chatModeColor(const QString& value, bool isDark, bool inMenu = false);

/// The floating control bar's mode chip: the current mode's icon, label and an arrow,
/// tinted in plan and learn mode; opens a menu of the three modes under itself.
class ModeMenuButton : public QToolButton {
  Q_OBJECT
 public:
  explicit ModeMenuButton(QWidget* parent = nullptr);
  void setMode(const QString& value);
  [[nodiscard]] QString mode() const { return mode_; }
  /// Builds the pop-up menu of the three modes (the current one bold with a check mark).
  [[nodiscard]] QMenu* buildMenu();

 signals:
  /// A mode was chosen in the menu.
  void modeChosen(const QString& value);

 private:
  void restyle();
  QString mode_ = QStringLiteral("chat");
};

}  // namespace hv
