#include "shared/ui/choice_dialog.h"

#include "core/signal_wait.h"
#include "theme/app_theme.h"

#include <QDialog>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

namespace hv {

namespace {

// Result codes of a choice: QDialog's own Rejected (0) stands for "dismissed".
constexpr int kAnsweredYes = 1;
constexpr int kAnsweredNo = 2;
constexpr int kChoiceDialogIconSize = 28;

std::optional<bool> answerFor(int code) {
  if (code == kAnsweredYes) return true;
  if (code == kAnsweredNo) return false;
  return std::nullopt;
}

QLabel* blockLabel(const DialogBlock& block, QWidget* parent) {
  auto* label = new QLabel(block.text, parent);
  label->setTextFormat(Qt::PlainText);
  label->setWordWrap(true);
  switch (block.kind) {
    case DialogBlock::Kind::Body:
      label->setProperty("hvRole", QStringLiteral("dialogContent"));
      break;
    case DialogBlock::Kind::Note:
      label->setProperty("hvText", QStringLiteral("bodySmall"));
      label->setProperty("hvTone", QStringLiteral("muted"));
      break;
    case DialogBlock::Kind::SmallNote:
      label->setProperty("hvText", QStringLiteral("labelSmall"));
      label->setProperty("hvTone", QStringLiteral("muted"));
      break;
    case DialogBlock::Kind::Mono:
      label->setProperty("hvRole", QStringLiteral("code"));
      label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
      label->setCursor(Qt::IBeamCursor);
      break;
  }
  return label;
}

}  // namespace

void addDialogBlocks(QWidget* content, const QList<DialogBlock>& blocks) {
  auto* column = qobject_cast<QVBoxLayout*>(content->layout());
  if (!column) {
    column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
  }
  for (const DialogBlock& block : blocks) column->addWidget(blockLabel(block, content));
}

ChoiceDialog::ChoiceDialog(ChoiceDialogSpec spec, QWidget* parent) : CardDialog(parent), spec_(std::move(spec)) {
  setObjectName(QStringLiteral("ChoiceDialog"));
  setTitle(spec_.title);
  auto* content = new QWidget;
  content->setFixedWidth(spec_.contentWidth);
  addDialogBlocks(content, spec_.blocks);
  setContent(content);
  for (const DialogChoice& choice : spec_.choices) {
    QPushButton* button = addAction(choice.label, choice.kind);
    const int code = choice.answer ? kAnsweredYes : kAnsweredNo;
    connect(button, &QPushButton::clicked, this, [this, code] { done(code); });
  }
  restyleIcon();
  connect(AppTheme::notifier(), &ThemeNotifier::changed, this, &ChoiceDialog::restyleIcon);
}

std::optional<bool> ChoiceDialog::answer() const { return isVisible() ? std::nullopt : answerFor(result()); }

void ChoiceDialog::reject() {
  if (spec_.dismissible) CardDialog::reject();
}

void ChoiceDialog::restyleIcon() {
  if (!spec_.icon) return;
  setIcon(
      glyphPixmap(*spec_.icon, kChoiceDialogIconSize, AppTheme::primary(AppTheme::isDark(this)), devicePixelRatioF()));
}

QCoro::Task<int> dialogFinished(QDialog* dialog) {
  auto code = std::make_shared<int>(0);
  SignalOrGone finished(dialog, [dialog, code](std::function<void()> fire) {
    return QObject::connect(dialog, &QDialog::finished, [code, fire](int result) {
      *code = result;
      fire();
    });
  });
  const bool fired = co_await finished;
  co_return fired ? *code : 0;
}

QCoro::Task<std::optional<bool>> askChoice(QWidget* parent, ChoiceDialogSpec spec) {
  QPointer<ChoiceDialog> dialog = new ChoiceDialog(std::move(spec), parent);
  dialog->open();
  const int code = co_await dialogFinished(dialog.data());
  if (dialog) dialog->deleteLater();
  co_return answerFor(code);
}

}  // namespace hv
