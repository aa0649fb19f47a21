#pragma once

#include "integrations/integration_cubit.h"
#include "integrations/integration_forms.h"
#include "integrations/ui/integration_sheet_frame.h"
#include "integrations/workspace_repos.h"

#include <QMap>
#include <QPointer>

#include <functional>
#include <optional>

class QComboBox;
class QLineEdit;
class QToolButton;

namespace hv {

/// What the connect sheet is opened with.
struct IntegrationConnectSheetArgs {
  RequirementsSpec spec;
  QString projectId;
  /// The integration to edit; none to connect anew.
  std::optional<IntegrationSummary> existing;
  /// Read when the integration is saved (the chat may start its session after the sheet opened).
  std::function<std::optional<QString>()> sessionId;
  IntegrationCubit* integrations = nullptr;
  /// The project's repositories; the bridge's by default.
  WorkspaceRepoLookup repoLookup;
};

/// Connects a catalogue provider to the project, or edits a connected integration: a
/// form from the provider's requirements (secrets hidden and sent only as credentials), for a
/// version-control provider the repository the credential applies to, then connect and
/// the MCP start with its registration for the chat session.
class IntegrationConnectSheet : public _IntegrationSheetFrame {
  Q_OBJECT
 public:
  explicit IntegrationConnectSheet(IntegrationConnectSheetArgs args, QWidget* parent = nullptr);

  [[nodiscard]] bool isEditing() const { return args_.existing.has_value(); }
  [[nodiscard]] bool isVcs() const { return !args_.spec.gitHosts.isEmpty(); }
  [[nodiscard]] QLineEdit* displayNameField() const { return displayName_; }
  [[nodiscard]] QLineEdit* field(const QString& key) const { return fields_.value(key); }
  [[nodiscard]] QToolButton* eyeButton(const QString& key) const { return eyes_.value(key); }
  /// The repository drop-down; null until repositories were listed.
  [[nodiscard]] QComboBox* scopeBox() const { return scopeBox_; }
  /// The read-only scope line's text; empty when not shown.
  [[nodiscard]] QString scopeLineText() const;
  [[nodiscard]] const QList<_WorkspaceRepo>& repos() const { return repos_; }
  [[nodiscard]] std::optional<_WorkspaceRepo> selectedRepo() const;
  /// The note under a field.
  [[nodiscard]] QString fieldNote(const QString& key) const;
  [[nodiscard]] QString fieldLabel(const QString& key) const;

  /// The form as it stands.
  [[nodiscard]] ConnectForm form() const;
  QCoro::Task<void> _save();
  QCoro::Task<void> _loadWorkspaceRepos();

 private:
  void showRepos(QList<_WorkspaceRepo> repos);

  IntegrationConnectSheetArgs args_;
  QPointer<IntegrationCubit> cubit_;
  QLineEdit* displayName_ = nullptr;
  QMap<QString, QLineEdit*> fields_;
  QMap<QString, QToolButton*> eyes_;
  QMap<QString, QString> notes_;
  QMap<QString, QString> labels_;
  QWidget* scopeArea_ = nullptr;
  QComboBox* scopeBox_ = nullptr;
  QString scopeLine_;
  QList<_WorkspaceRepo> repos_;
};

/// Opens the connect sheet over the window of `context` (it deletes itself when closed).
IntegrationConnectSheet* openIntegrationConnectSheet(QWidget* context, IntegrationConnectSheetArgs args);

}  // namespace hv
