#pragma once

#include "settings/endpoint_risk_check.h"
#include "settings/llm_profile_actions.h"
#include "settings/llm_provider_catalogue.h"

#include <QFrame>
#include <QSet>
#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QAction;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QToolButton;

namespace hv::settings_views {

/// The warning under an inference URL field: nothing for an encrypted or loopback
/// endpoint, a warning-coloured box for a private network and an error-coloured one for
/// plain HTTP over the public internet.
class _TransportWarning : public QFrame {
  Q_OBJECT
 public:
  explicit _TransportWarning(const QString& url = {}, QWidget* parent = nullptr);
  /// Judges `url` again (on every keystroke of the field).
  void setUrl(const QString& url);
  [[nodiscard]] EndpointRisk risk() const { return risk_; }
  [[nodiscard]] QString text() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void restyle();
  EndpointRisk risk_ = EndpointRisk::secure;
  QLabel* icon_;
  QLabel* text_;
};

/// "Send your API key unencrypted?" over `parent`: true only for "Save anyway".
[[nodiscard]] QCoro::Task<bool> _confirmInsecure(QWidget* parent, QString url);

/// What the provider form is opened for.
struct ConfigSheetInput {
  _ProviderDef entry;
  /// The edited profile; none when adding.
  std::optional<LlmProfileEntry> profile;
  /// Keys of the profiles that exist already.
  QSet<QString> existingKeys;
};

/// The form that adds or edits an LLM provider profile: name (custom endpoints), inference
/// URL with its transport warning, API key, models with the chosen one; it tests the
/// endpoint, fetches its models through the service, and saves the profile as the active
/// one. `done` runs after a save and on Cancel or close.
class _ConfigSheet : public QWidget {
  Q_OBJECT
 public:
  _ConfigSheet(ConfigSheetInput input, LlmProfilesDeps deps, std::function<void()> done, QWidget* parent = nullptr);

  /// The key the profile would be saved under now.
  [[nodiscard]] QString _profileKey() const;
  [[nodiscard]] QString _profileDisplayName() const;
  [[nodiscard]] const QStringList& models() const { return models_; }
  [[nodiscard]] std::optional<QString> selectedModel() const { return selected_; }

  [[nodiscard]] QLineEdit* nameField() const { return name_; }
  [[nodiscard]] QLineEdit* urlField() const { return url_; }
  [[nodiscard]] QLineEdit* keyField() const { return key_; }
  [[nodiscard]] QLineEdit* modelNameField() const { return modelName_; }
  [[nodiscard]] QLineEdit* modelFilterField() const { return filter_; }
  [[nodiscard]] QListWidget* modelList() const { return list_; }
  [[nodiscard]] _TransportWarning* warning() const { return warning_; }
  [[nodiscard]] QPushButton* testButton() const { return test_; }
  [[nodiscard]] QPushButton* fetchButton() const { return fetch_; }
  [[nodiscard]] QPushButton* saveButton() const { return save_; }
  [[nodiscard]] QPushButton* cancelButton() const { return cancel_; }
  [[nodiscard]] QString testResult() const;
  [[nodiscard]] QString fetchError() const;
  [[nodiscard]] QString saveError() const;

  QCoro::Task<void> _test();
  QCoro::Task<void> _fetchModels();
  QCoro::Task<void> _save();

 private:
  [[nodiscard]] Json probeBody(const QString& model) const;
  void selectModel(const std::optional<QString>& model);
  void replaceModels(const QStringList& models);
  void renderModels();
  void renderFlags();
  void setMessage(QLabel* label, const QString& text, const QColor& color);
  void restyle();

  ConfigSheetInput input_;
  LlmProfilesDeps deps_;
  std::function<void()> done_;
  QStringList models_;
  std::optional<QString> selected_;
  bool saving_ = false;
  bool testing_ = false;
  bool fetching_ = false;

  QLabel* title_ = nullptr;
  QToolButton* close_ = nullptr;
  QLineEdit* name_ = nullptr;
  QLineEdit* url_ = nullptr;
  _TransportWarning* warning_ = nullptr;
  QLineEdit* key_ = nullptr;
  QToolButton* eye_ = nullptr;
  QWidget* modelsBox_ = nullptr;
  QLabel* selectedLabel_ = nullptr;
  QLineEdit* filter_ = nullptr;
  QAction* searchIcon_ = nullptr;
  QListWidget* list_ = nullptr;
  QLabel* noMatch_ = nullptr;
  QLabel* modelNameLabel_ = nullptr;
  QLineEdit* modelName_ = nullptr;
  QPushButton* fetch_ = nullptr;
  QLabel* fetchError_ = nullptr;
  QLabel* saveError_ = nullptr;
  QPushButton* test_ = nullptr;
  QPushButton* cancel_ = nullptr;
  QPushButton* save_ = nullptr;
  QLabel* testResult_ = nullptr;
};

}  // namespace hv::settings_views
