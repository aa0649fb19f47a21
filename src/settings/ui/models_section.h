#pragma once

#include "settings/provider_models.h"

#include <QFrame>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QLabel;
class QNetworkAccessManager;
class QPushButton;
class QVBoxLayout;

namespace hv {
class PreferencesStore;
class SecureStore;
}  // namespace hv

namespace hv::settings_views {

/// What the Models section reads and calls; empty fields take the real ones.
struct ModelsSectionDeps {
  PreferencesStore* preferences = nullptr;
  SecureStore* secure = nullptr;
  /// The client of the provider's own "/models" request.
  QNetworkAccessManager* network = nullptr;
  /// Asks before an API key goes to a public http:// address: true to go on.
  std::function<QCoro::Task<bool>(QWidget* parent, QString url)> confirmInsecure;
  /// The embedding setting at the foot; none leaves it out.
  std::function<QWidget*()> makeEmbeddingSetting;
};

/// One model of the list: the default one marked, the others with "Set default".
class _ModelRow : public QFrame {
  Q_OBJECT
 public:
  _ModelRow(const QString& model, bool isDefault, QWidget* parent = nullptr);
  [[nodiscard]] QString model() const { return model_; }
  [[nodiscard]] bool isDefault() const { return isDefault_; }
  /// "Set default"; none on the default row.
  [[nodiscard]] QPushButton* setDefaultButton() const { return setDefault_; }

 signals:
  /// The user asked to make this model the default.
  void setDefaultRequested(const QString& model);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString model_;
  bool isDefault_;
  QLabel* icon_;
  QPushButton* setDefault_ = nullptr;
};

/// The "Models" section: the models the composer offers for the active profile (this
/// machine's copy of it), refreshed from the provider's own "/models" (or Anthropic's
/// fixed list), the default model, a link to the provider profiles, and the code-index
/// embedding setting at its foot.
class _ModelsSection : public QWidget {
  Q_OBJECT
 public:
  explicit _ModelsSection(ModelsSectionDeps deps = {}, QWidget* parent = nullptr);

  [[nodiscard]] bool isLoading() const { return loading_; }
  [[nodiscard]] bool isFetching() const { return fetching_; }
  [[nodiscard]] const QStringList& models() const { return models_; }
  [[nodiscard]] const std::optional<QString>& defaultModel() const { return default_; }
  [[nodiscard]] QString errorText() const;
  [[nodiscard]] QString subtitle() const { return subtitle_; }
  [[nodiscard]] QPushButton* refreshButton() const { return refresh_; }
  [[nodiscard]] QPushButton* manageButton() const { return manage_; }
  [[nodiscard]] QList<_ModelRow*> rows() const;

  /// The refresh button's work.
  QCoro::Task<void> _fetchFromProvider();
  /// A row's "Set default".
  void _selectDefault(const QString& model);

 signals:
  /// A load or a refresh has settled.
  void settled();

 private:
  QCoro::Task<void> _load();
  void build();
  void renderList();
  void renderButtons();

  ModelsSectionDeps deps_;
  LocalModels local_;
  QStringList models_;
  std::optional<QString> default_;
  bool loading_ = true;
  bool fetching_ = false;
  QString error_;
  QString subtitle_;
  QWidget* spinner_ = nullptr;
  QPushButton* refresh_ = nullptr;
  QPushButton* manage_ = nullptr;
  QLabel* errorLabel_ = nullptr;
  QLabel* empty_ = nullptr;
  QWidget* rowsHost_ = nullptr;
  QVBoxLayout* rowsColumn_ = nullptr;
};

/// The question asked before an API key goes to a public http:// address.
[[nodiscard]] QCoro::Task<bool> _confirmInsecureFetch(QWidget* parent, QString url);

}  // namespace hv::settings_views
