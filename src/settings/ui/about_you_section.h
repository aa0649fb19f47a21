#pragma once

#include "settings/personalization_api.h"

#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class QAbstractButton;
class QVBoxLayout;

namespace hv::settings_views {

class _SwitchRow;

/// A profile text field: a one-line or growing multi-line editor that takes at most
/// `maxLength` characters, under its label.
class _ProfileField : public QWidget {
  Q_OBJECT
 public:
  struct Spec {
    QString label;
    QString hint;
    int maxLength = 2000;
    int maxLines = 1;
  };
  explicit _ProfileField(Spec spec, QWidget* parent = nullptr);
  [[nodiscard]] QString text() const;
  void setText(const QString& text);
  /// The editor (a QLineEdit or a QPlainTextEdit).
  [[nodiscard]] QWidget* editor() const;

 signals:
  /// The text, the caret or the selection changed.
  void touched();

 private:
  void fitHeight();
  Spec spec_;
  QLineEdit* line_ = nullptr;
  QPlainTextEdit* lines_ = nullptr;
};

/// The "About you" section: consent to personalization, the profile texts agents read,
/// whether agents may learn facts, and every learned fact with "Forget this". All of it
/// lives in the service; the section loads it each time it is shown.
class _AboutYouSection : public QWidget {
  Q_OBJECT
 public:
  /// Asks "Turn off personalization?": true for "Turn off & delete".
  using ConfirmTurnOff = std::function<QCoro::Task<bool>(QWidget* parent)>;
  explicit _AboutYouSection(ConfirmTurnOff confirm = {}, QWidget* parent = nullptr);

  [[nodiscard]] const std::optional<UserProfile>& profile() const { return profile_; }
  [[nodiscard]] bool isBusy() const { return busy_; }
  [[nodiscard]] bool isDirty() const { return dirty_; }
  [[nodiscard]] QString errorText() const { return error_; }
  /// The five fields, in the order shown: name, occupation, interests, answer style, about.
  [[nodiscard]] QList<_ProfileField*> fields() const { return fields_; }
  [[nodiscard]] QPushButton* saveButton() const { return save_; }
  [[nodiscard]] QPushButton* retryButton() const { return retry_; }
  [[nodiscard]] QPushButton* turnOffButton() const { return turnOff_; }
  [[nodiscard]] QPushButton* consentLearnButton() const { return consentLearn_; }
  [[nodiscard]] QPushButton* consentOnlyButton() const { return consentOnly_; }
  [[nodiscard]] QAbstractButton* learningSwitch() const;
  /// The "Forget this" buttons, one per fact in order.
  [[nodiscard]] QList<QToolButton*> forgetButtons() const { return forget_; }
  /// Whether "Unsaved changes" is on show.
  [[nodiscard]] bool showsUnsaved() const;

  QCoro::Task<void> _load();
  QCoro::Task<void> _save();
  QCoro::Task<void> _forget(UserProfileFact fact);
  QCoro::Task<void> _turnOff();

 signals:
  /// An operation with the service has settled.
  void settled();

 private:
  /// `fromSave`: the answer to the fields' own save, which always takes their texts.
  QCoro::Task<void> _run(std::function<QCoro::Task<UserProfile>()> action, bool fromSave = false);
  void _adopt(const UserProfile& profile, bool fromSave);
  void build();
  void render();
  void renderFacts();

  ConfirmTurnOff confirm_;
  std::optional<UserProfile> profile_;
  QString error_;
  bool busy_ = false;
  bool dirty_ = false;
  bool adopting_ = false;

  QLabel* errorLabel_ = nullptr;
  QWidget* spinner_ = nullptr;
  QPushButton* retry_ = nullptr;
  QWidget* consentCard_ = nullptr;
  QPushButton* consentLearn_ = nullptr;
  QPushButton* consentOnly_ = nullptr;
  QWidget* onBlock_ = nullptr;
  QPushButton* turnOff_ = nullptr;
  _SwitchRow* learning_ = nullptr;
  QList<_ProfileField*> fields_;
  QPushButton* save_ = nullptr;
  QLabel* unsaved_ = nullptr;
  QWidget* previewHost_ = nullptr;
  QVBoxLayout* factsColumn_ = nullptr;
  QList<QToolButton*> forget_;
};

/// "Turn off personalization?" over `parent`: true only for "Turn off & delete".
[[nodiscard]] QCoro::Task<bool> _confirmTurnOff(QWidget* parent);

}  // namespace hv::settings_views
