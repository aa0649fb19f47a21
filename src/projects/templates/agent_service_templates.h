#pragma once

#include "models/project_models.h"
#include "shared/ui/card_dialog.h"
#include "shared/ui/glyph_icons.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <optional>

class QLineEdit;

namespace hv {

/// One agent-service template the service can scaffold into a new project.
struct AgentServiceTemplateInfo {
  QString title;
  QString subtitle;
  QString description;
  GlyphIcon icon = GlyphIcon::Sparkle;
  /// Offered in the port field and used when the field holds no number.
  int defaultPort = 8090;
  QString packageHint;
};

/// The templates on offer, in gallery order.
[[nodiscard]] const QList<AgentServiceTemplateInfo>& agentServiceTemplates();

/// What the new-service dialog answers: the service's name, its Java package (none when
/// left blank) and its port.
struct AgentServiceTemplateSpec {
  QString name;
  std::optional<QString> package;
  int port = 0;
  bool operator==(const AgentServiceTemplateSpec&) const = default;
};

/// The new-service dialog's answer for its three fields: none when the trimmed name is empty;
/// the port is the trimmed port text read as a whole number, else the template's default.
/// The service judges the name and the port.
[[nodiscard]] std::optional<AgentServiceTemplateSpec> templateSpecFrom(const QString& name, const QString& package,
                                                                       const QString& port,
                                                                       const AgentServiceTemplateInfo& info);

/// "Start from a template": one card per template; a card closes the dialog with it.
class _TemplateGalleryDialog : public CardDialog {
  Q_OBJECT
 public:
  explicit _TemplateGalleryDialog(QWidget* parent = nullptr);
  /// The template chosen, none while open or after Cancel.
  [[nodiscard]] std::optional<AgentServiceTemplateInfo> chosen() const { return chosen_; }

 private:
  std::optional<AgentServiceTemplateInfo> chosen_;
};

/// "New <template>": the name, package and port of the service to scaffold.
class _TemplateSpecDialog : public CardDialog {
  Q_OBJECT
 public:
  explicit _TemplateSpecDialog(AgentServiceTemplateInfo info, QWidget* parent = nullptr);
  [[nodiscard]] std::optional<AgentServiceTemplateSpec> answer() const { return answer_; }
  [[nodiscard]] QLineEdit* nameField() const { return _name; }
  [[nodiscard]] QLineEdit* packageField() const { return _package; }
  [[nodiscard]] QLineEdit* portField() const { return _port; }

 private:
  void create();
  AgentServiceTemplateInfo info_;
  QLineEdit* _name;
  QLineEdit* _package;
  QLineEdit* _port;
  std::optional<AgentServiceTemplateSpec> answer_;
};

/// Whether the signed-in user may create agent-service template projects: true only
/// when the service answers "canCreate" with the value true. Every failure is logged and
/// answers false.
QCoro::Task<bool> canUseAgentServiceTemplates();

/// The template flow over `context`: the user picks a template and names the service,
/// the service creates the project. Yields the created project, or none when the user
/// cancelled or the creation failed (the flow tells the user itself in a snack bar).
QCoro::Task<std::optional<Project>> startProjectFromTemplate(QPointer<QWidget> context);

}  // namespace hv
