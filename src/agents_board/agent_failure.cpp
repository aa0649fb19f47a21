#include "agents_board/agent_failure.h"

#include "api/api_exception.h"
#include "shared/ui/choice_dialog.h"
#include "theme/app_theme.h"

#include <QPointer>
#include <QPushButton>

namespace hv {

QString failureText(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const ApiException& e) {
    return e.message();
  } catch (const std::exception& e) {
    return QString::fromUtf8(e.what());
  } catch (...) {
    return QStringLiteral("unknown error");
  }
}

QCoro::Task<bool> confirmAgentDelete(QWidget* parent, QString label) {
  ChoiceDialogSpec spec;
  spec.title = QStringLiteral("Delete Agent?");
  spec.blocks = {{DialogBlock::Kind::Body, QStringLiteral("Delete \"%1\"? This cannot be undone.").arg(label)}};
  spec.choices = {{QStringLiteral("Cancel"), false, CardDialog::ActionKind::Text},
                  {QStringLiteral("Delete"), true, CardDialog::ActionKind::Primary}};
  spec.contentWidth = 360;
  QPointer<ChoiceDialog> dialog = new ChoiceDialog(spec, parent);
  dialog->setAttribute(Qt::WA_DeleteOnClose, false);
  // Delete is filled in the error colour.
  for (QPushButton* b : dialog->findChildren<QPushButton*>()) {
    if (b->text() != QLatin1String("Delete")) continue;
    const QColor danger = AppTheme::dangerOf(parent);
    b->setObjectName(QStringLiteral("AgentDeleteConfirm"));
    b->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 8px; "
                                    "padding: 6px 16px; font-weight: 600; }")
                         .arg(danger.name()));
  }
  dialog->open();
  co_await dialogFinished(dialog.data());
  const bool confirmed = dialog && dialog->answer().value_or(false);
  if (dialog) dialog->deleteLater();
  co_return confirmed;
}

}  // namespace hv
