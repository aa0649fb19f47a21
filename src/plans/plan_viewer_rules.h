#pragma once

#include "models/project_models.h"
#include "plans/plans_board.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace hv::plans {

// What the plan viewer and its edit form show and send, worked out without any widget.

/// The statuses a user sets by hand, in the order they are offered.
[[nodiscard]] const QStringList& manualStatuses();
/// A hand-set status's label ("📝 Draft", "▶️  Active", "✅ Completed", "🗄️  Archived");
/// the status itself for any other.
[[nodiscard]] QString manualStatusLabel(const QString& status);
/// Where the status dialog starts: the plan's status when it is one of the four, else draft.
[[nodiscard]] QString statusDialogStart(const QString& current);

/// What the viewer's footer holds for a status.
struct ViewerFooter {
  /// An AI proposal: the approve and reject row instead of Edit, Status and delete.
  bool proposal = false;
  /// "Redo" sends the plan back to the AI for a rewrite.
  bool redo = false;
  bool operator==(const ViewerFooter&) const = default;
};
[[nodiscard]] ViewerFooter viewerFooter(const QString& status);

/// The icons of the fact chips under the plan.
enum class MetaIcon { calendar, update, receipt, tree, tag };

/// One fact chip under the plan; no tone is the muted colour.
struct MetaChip {
  MetaIcon icon = MetaIcon::tag;
  QString text;
  std::optional<Tone> tone;
  bool operator==(const MetaChip&) const = default;
};
/// The fact chips of a plan, each only when its fact is known: created, updated, logs,
/// the linked task plan, then one per tag.
[[nodiscard]] QList<MetaChip> metaChips(const ProjectPlan& plan, int logCount);
/// A date of the fact chips ("MMM d, yyyy", local time).
[[nodiscard]] QString chipDate(const QDateTime& at);

/// The questions the viewer asks before it acts.
[[nodiscard]] QString viewerDeleteQuestion(const ProjectPlan& plan);
[[nodiscard]] QString approveQuestion(const ProjectPlan& plan);
[[nodiscard]] QString rejectQuestion(const ProjectPlan& plan);

/// What the edit form saves.
struct PlanEdit {
  QString status;
  QString title;
  std::optional<QString> description;
  QStringList objectives;
  bool operator==(const PlanEdit&) const = default;
};

/// What Save sends for the form's fields: the trimmed title; the description trimmed, or
/// none when it is blank and the plan had none (a description the user emptied is sent
/// empty, so the service clears it); one objective per non-blank line; the status.
struct PlanFormFields {
  QString title;
  QString description;
  QString objectives;
  QString status;
};
/// None when the title is blank: nothing is sent.
[[nodiscard]] std::optional<PlanEdit> planEdit(const ProjectPlan& plan, const PlanFormFields& fields);

}  // namespace hv::plans
