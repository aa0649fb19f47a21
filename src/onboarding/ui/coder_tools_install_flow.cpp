#include "onboarding/ui/coder_tools_install_flow.h"

#include "shared/ui/choice_dialog.h"
#include "shared/ui/progress_card_dialog.h"

#include <QPointer>
#include <QWidget>

#include <memory>

namespace hv {

namespace {

ChoiceDialogSpec consentSpec() {
  return ChoiceDialogSpec{
      .icon = GlyphIcon::AccountTree,
      .title = QStringLiteral("Add code intelligence"),
      .blocks = {{DialogBlock::Kind::Body,
                  QStringLiteral("This downloads a small tool (about 20 MB) that lets the agent understand your code "
                                 "the way an IDE does — finding a symbol, its callers, and real errors instead of "
                                 "searching the text.")},
                 {DialogBlock::Kind::Body,
                  QStringLiteral("It uses the language tools already installed on your machine. Nothing is sent "
                                 "anywhere: your code is read locally.")},
                 {DialogBlock::Kind::Note,
                  QStringLiteral("If you skip, coding still works — the agent falls back to text search.")}},
      .choices = {{QStringLiteral("Not now"), false, CardDialog::ActionKind::Text},
                  {QStringLiteral("Add"), true, CardDialog::ActionKind::Primary}},
      .dismissible = false,
  };
}

void showProgress(ProgressCardDialog* dialog, const CoderToolsProgress& progress) {
  dialog->setStep(progress.message);
  dialog->setFraction(progress.fraction);
}

}  // namespace

QCoro::Task<bool> CoderToolsInstallFlow::run(QWidget* context, CoderToolsService* service) {
  QPointer<QWidget> guard(context);
  CoderToolsService* installer = service ? service : &CoderToolsService::instance();
  const std::optional<bool> answer = co_await _askConsent(context);
  if (answer != true || !guard) co_return false;
  const bool installed = co_await _installWithProgress(guard.data(), installer);
  co_return installed;
}

QCoro::Task<std::optional<bool>> CoderToolsInstallFlow::_askConsent(QWidget* context) {
  ChoiceDialogSpec spec = consentSpec();
  const std::optional<bool> answer = co_await askChoice(context, std::move(spec));
  co_return answer;
}

QPointer<ProgressCardDialog> CoderToolsInstallFlow::unawaitedShow(QWidget* context,
                                                                  Observable<CoderToolsProgress>* progress,
                                                                  std::function<void()> onClosed) {
  auto* dialog = new ProgressCardDialog(ProgressDialogTexts{.title = QStringLiteral("Adding code intelligence"),
                                                            .closeLabel = QStringLiteral("Hide"),
                                                            .stepBelowBar = true},
                                        context);
  dialog->setObjectName(QStringLiteral("CoderToolsProgressDialog"));
  dialog->setDetail(QStringLiteral("You can keep working — this continues in the background."));
  showProgress(dialog, progress->value());
  QObject::connect(progress, &ObservableBase::changed, dialog,
                   [dialog, progress] { showProgress(dialog, progress->value()); });
  auto once = std::make_shared<std::function<void()>>(std::move(onClosed));
  const auto closed = [once] {
    if (!*once) return;
    auto callback = std::move(*once);
    *once = nullptr;
    callback();
  };
  QObject::connect(dialog, &QDialog::finished, dialog, [dialog, closed] {
    closed();
    dialog->deleteLater();
  });
  QObject::connect(dialog, &QObject::destroyed, closed);
  dialog->open();
  return dialog;
}

QCoro::Task<bool> CoderToolsInstallFlow::_installWithProgress(QWidget* context, CoderToolsService* service) {
  QPointer<QWidget> guard(context);
  QPointer<CoderToolsService> installer(service);
  auto progress = std::make_unique<Observable<CoderToolsProgress>>(CoderToolsProgress{QStringLiteral("Starting"), 0.0});
  auto dialogOpen = std::make_shared<bool>(true);
  QPointer<ProgressCardDialog> dialog = unawaitedShow(context, progress.get(), [dialogOpen] { *dialogOpen = false; });
  Observable<CoderToolsProgress>* holder = progress.get();
  std::function<void(const CoderToolsProgress&)> onProgress = [holder](const CoderToolsProgress& p) { holder->set(p); };
  bool ok = false;
  if (installer) ok = co_await installer->install(std::move(onProgress));
  if (*dialogOpen && guard && dialog) dialog->done(QDialog::Accepted);
  co_return ok;
}

}  // namespace hv
