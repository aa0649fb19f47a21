#pragma once

#include <QString>
#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;
class QToolButton;

namespace hv {

/// How the settings page opens.
struct SettingsPageOptions {
  /// Called by the back arrow. Without one, the back arrow closes the page (closed()).
  std::function<void()> onBack;
  /// The section shown first ("providers" is the LLM providers section).
  QString initialSection;
  /// When given, the page offers "Sign out" (the account section's action).
  std::function<void()> onSignOut;
};

/// The full-page settings screen: a back arrow, the title "Settings" and the section it
/// was opened on. Escape does what the back arrow does. Whoever shows it without a back
/// callback takes it away on closed().
class SettingsPage : public QWidget {
  Q_OBJECT
 public:
  explicit SettingsPage(SettingsPageOptions options = {}, QWidget* parent = nullptr);

  /// The section on show, as it was asked for.
  [[nodiscard]] QString section() const { return section_; }
  /// The title of a section name: "providers" → "LLM providers"; unknown names as they are.
  [[nodiscard]] static QString sectionTitle(const QString& name);
  /// "Sign out"; none without the sign-out action.
  [[nodiscard]] QPushButton* signOutButton() const { return signOut_; }

  /// What the back arrow does.
  void goBack();

 signals:
  /// The back arrow closed the page (only without a back callback).
  void closed();

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void restyle();

  std::function<void()> onBack_;
  QString section_;
  QToolButton* back_;
  QLabel* sectionTitle_;
  QPushButton* signOut_ = nullptr;
};

}  // namespace hv
