#pragma once

#include "integrations/integration_cubit.h"
#include "integrations/integration_forms.h"
#include "integrations/ui/integration_sheet_frame.h"

#include <QMap>
#include <QPointer>
#include <QSet>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QVBoxLayout;

namespace hv {

/// Turns a pasted MCP server configuration ("mcpServers", or the "servers" of editor
/// configuration files) into an integration of kind "mcp": the inputs it declares get
/// fields of their own and are filled in before the text is stored.
class AddMcpToolsSheet : public _IntegrationSheetFrame {
  Q_OBJECT
 public:
  AddMcpToolsSheet(QString projectId, QSet<QString> connectedProviders, IntegrationCubit* integrations,
                   QWidget* parent = nullptr);

  [[nodiscard]] QLineEdit* nameField() const { return name_; }
  [[nodiscard]] QPlainTextEdit* configField() const { return config_; }
  [[nodiscard]] const QList<_McpInput>& inputs() const { return inputs_; }
  [[nodiscard]] QLineEdit* inputField(const QString& id) const { return inputFields_.value(id); }
  /// The label shown above an input's field.
  [[nodiscard]] QString inputLabel(const QString& id) const;
  /// The message above the button; empty when none.
  [[nodiscard]] QString errorMessage() const { return error_; }

  void _reparseInputs(const QString& text);
  QCoro::Task<void> _save();

 private:
  void rebuildInputs();
  void setError(const QString& message);

  QString projectId_;
  QSet<QString> connectedProviders_;
  QPointer<IntegrationCubit> cubit_;
  QLineEdit* name_;
  QPlainTextEdit* config_;
  QWidget* inputsBox_;
  QVBoxLayout* inputsColumn_;
  QList<_McpInput> inputs_;
  QMap<QString, QLineEdit*> inputFields_;
  QMap<QString, QLabel*> inputLabels_;
  QWidget* errorRow_;
  QLabel* errorLabel_;
  QString error_;
};

/// Opens the sheet over the window of `context` (it deletes itself when closed).
AddMcpToolsSheet* openAddMcpToolsSheet(QWidget* context, const QString& projectId,
                                       const QSet<QString>& connectedProviders, IntegrationCubit* integrations);

}  // namespace hv
