#pragma once

#include "integrations/integration_cubit.h"

#include <QPointer>
#include <QPushButton>
#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace hv {

class ProviderBrandIcon;
class SwitchButton;

/// Reads the chat's current session id when it is needed (a save or an MCP start), not
/// when a view was built: the chat may start its session later.
using ChatSessionSource = std::function<std::optional<QString>()>;

/// One connected integration: brand icon, title and subtitle, on/off switch, status dot,
/// edit and remove.
class _ConnectedRow : public QWidget {
  Q_OBJECT
 public:
  /// `canEdit` is false when the catalogue has no requirements for the row's provider.
  _ConnectedRow(IntegrationSummary summary, bool isDark, bool canEdit, QWidget* parent = nullptr);

  [[nodiscard]] const IntegrationSummary& summary() const { return summary_; }
  [[nodiscard]] QString titleText() const;
  [[nodiscard]] QString subtitleText() const;
  [[nodiscard]] QColor dotColor() const { return dot_; }
  [[nodiscard]] SwitchButton* toggle() const { return switch_; }
  [[nodiscard]] QToolButton* editButton() const { return edit_; }
  [[nodiscard]] QToolButton* removeButton() const { return remove_; }
  [[nodiscard]] ProviderBrandIcon* icon() const { return icon_; }

  /// The status dot's colour for an integration.
  [[nodiscard]] static QColor statusColor(const IntegrationSummary& summary, bool isDark);

 signals:
  void editRequested();
  void removeRequested();
  void toggleRequested(bool enabled);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  IntegrationSummary summary_;
  bool isDark_;
  QColor dot_;
  ProviderBrandIcon* icon_;
  QLabel* title_;
  QLabel* subtitle_;
  SwitchButton* switch_;
  QWidget* dotWidget_;
  QToolButton* edit_;
  QToolButton* remove_;
};

/// One catalogue entry: brand icon, name, and a check when the provider is connected.
class _ProviderChip : public QPushButton {
  Q_OBJECT
 public:
  _ProviderChip(RequirementsSpec spec, bool isDark, bool connected, QWidget* parent = nullptr);
  [[nodiscard]] const RequirementsSpec& spec() const { return spec_; }
  [[nodiscard]] bool isConnected() const { return connected_; }
  [[nodiscard]] QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  RequirementsSpec spec_;
  bool isDark_;
  bool connected_;
  ProviderBrandIcon* icon_;
};

/// The project's integrations in its settings tab: connected rows with on/off, edit and
/// remove, a provider search with chips that open the connect sheet, and the pasted-MCP
/// sheet. It shows what the project's IntegrationCubit holds and sends it the user's actions.
class IntegrationsSettingsSection : public QWidget {
  Q_OBJECT
 public:
  IntegrationsSettingsSection(QString projectId, bool isDark, ChatSessionSource sessionId,
                              IntegrationCubit* integrations, QWidget* parent = nullptr);

  /// The providers matching a query (trimmed, lower case, in display name or id), sorted
  /// by display name in plain character order.
  [[nodiscard]] static QList<RequirementsSpec> matchingProviders(const QList<RequirementsSpec>& providers,
                                                                 const QString& query);
  /// What tapping a provider's chip edits: its first connected integration without a
  /// repository scope; none to connect anew.
  [[nodiscard]] static std::optional<IntegrationSummary> chipTarget(const RequirementsSpec& spec,
                                                                    const QList<IntegrationSummary>& connected);

  [[nodiscard]] QLineEdit* searchField() const { return search_; }
  [[nodiscard]] QToolButton* clearButton() const { return clear_; }
  [[nodiscard]] QPushButton* mcpButton() const { return mcp_; }
  [[nodiscard]] QPushButton* retryButton() const { return retry_; }
  [[nodiscard]] QList<_ConnectedRow*> rows() const;
  [[nodiscard]] QList<_ProviderChip*> chips() const;
  /// The line under the search field (start typing, no match); empty when chips show.
  [[nodiscard]] QString searchNote() const;
  [[nodiscard]] QString errorText() const;
  [[nodiscard]] bool showsSpinner() const;
  [[nodiscard]] bool showsNoProviders() const;
  [[nodiscard]] QString addLabelText() const;
  [[nodiscard]] std::optional<QString> sessionId() const { return sessionId_ ? sessionId_() : std::nullopt; }

  /// Opens the connect sheet (the provider's requirements, the integration to edit or none).
  QWidget* _openSheet(const RequirementsSpec& spec, const std::optional<IntegrationSummary>& existing);
  QWidget* _openMcpSheet();
  QCoro::Task<void> _setEnabled(IntegrationSummary summary, bool enabled);
  QCoro::Task<void> _confirmRemove(IntegrationSummary summary);

 signals:
  /// A snack-bar message was shown.
  void messageShown(const QString& text);

 private:
  void render();
  void renderResults();
  void setQuery(const QString& query);
  void showMessage(const QString& text);

  QString projectId_;
  bool isDark_;
  ChatSessionSource sessionId_;
  QPointer<IntegrationCubit> cubit_;
  QString query_;

  QPushButton* mcp_ = nullptr;
  QWidget* errorBox_ = nullptr;
  QLabel* errorLabel_ = nullptr;
  QPushButton* retry_ = nullptr;
  QWidget* spinner_ = nullptr;
  QWidget* loadedBox_ = nullptr;
  QLabel* connectedLabel_ = nullptr;
  QWidget* rowsBox_ = nullptr;
  QVBoxLayout* rowsColumn_ = nullptr;
  QLabel* addLabel_ = nullptr;
  QLineEdit* search_ = nullptr;
  QToolButton* clear_ = nullptr;
  QLabel* note_ = nullptr;
  QWidget* chipsBox_ = nullptr;
  QLabel* noProviders_ = nullptr;
};

}  // namespace hv
