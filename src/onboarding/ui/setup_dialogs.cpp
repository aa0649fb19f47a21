#include "onboarding/ui/setup_dialogs.h"

namespace hv {

namespace {
constexpr auto kText = CardDialog::ActionKind::Text;
constexpr auto kPrimary = CardDialog::ActionKind::Primary;
}  // namespace

ChoiceDialogSpec engineConsentDialog() {
  return ChoiceDialogSpec{
      .icon = GlyphIcon::Server,
      .title = QStringLiteral("Run your work on this computer"),
      .blocks = {{DialogBlock::Kind::Body,
                  QStringLiteral(
                      "Halvenor runs code, media and scripts on your own machine, so your files never leave "
                      "it. Setting that up installs a small container engine — about 1.2 GB, separate from "
                      "any Docker you have — and asks for your password once. Nothing asks again after that.")},
                 {DialogBlock::Kind::Body,
                  QStringLiteral("If you skip, chat and projects still work — but the agent cannot:")},
                 {DialogBlock::Kind::Body, QStringLiteral("•  generate or convert video, audio and images\n"
                                                          "•  run the Python or shell scripts it writes for you\n"
                                                          "•  produce PDFs, run OCR, or read documents")},
                 {DialogBlock::Kind::Note, QStringLiteral("You can set this up later from Settings → Sandbox.")}},
      .choices = {{QStringLiteral("Not now"), false, kText}, {QStringLiteral("Set up"), true, kPrimary}},
      .dismissible = false,
  };
}

ChoiceDialogSpec setupFailedDialog(const QString& message) {
  ChoiceDialogSpec spec{
      .icon = GlyphIcon::ErrorOutline,
      .title = QStringLiteral("Setup didn't finish"),
      .blocks = {{DialogBlock::Kind::Body,
                  QStringLiteral("Chat and projects still work. You can try again from Settings → Sandbox.")}},
      .choices = {{QStringLiteral("OK"), true, kPrimary}},
  };
  if (!message.isEmpty()) spec.blocks.append({DialogBlock::Kind::Mono, message});
  return spec;
}

ChoiceDialogSpec restartDialog() {
  return ChoiceDialogSpec{
      .icon = GlyphIcon::Restart,
      .title = QStringLiteral("Restart to finish setup"),
      .blocks = {{DialogBlock::Kind::Body,
                  QStringLiteral("Your computer needs to restart before the container engine can finish installing. "
                                 "Until then the sandbox cannot run.\n\n"
                                 "Chat and projects keep working in the meantime. When you restart, open Halvenor "
                                 "again and it picks up where it stopped.\n\n"
                                 "Restart now? Save your work in other apps first — the restart begins after a short "
                                 "countdown.")}},
      .choices = {{QStringLiteral("Not now"), false, kText}, {QStringLiteral("Restart now"), true, kPrimary}},
  };
}

ChoiceDialogSpec providerDialog() {
  return ChoiceDialogSpec{
      .icon = GlyphIcon::Key,
      .title = QStringLiteral("Choose your AI provider"),
      .blocks = {{DialogBlock::Kind::Body,
                  QStringLiteral("Halvenor runs on your own AI provider, so your conversations and API key stay under "
                                 "your account — nothing is billed to anyone else.\n\n"
                                 "Add OpenAI, OpenRouter, Groq, Ollama, or any OpenAI-compatible endpoint to get "
                                 "started.")}},
      .choices = {{QStringLiteral("Later"), false, kText}, {QStringLiteral("Add a provider"), true, kPrimary}},
  };
}

QString restartYourselfText() {
  return QStringLiteral("Could not start the restart. Restart your computer yourself, then open Halvenor again.");
}

SetupProgressDialog::SetupProgressDialog(EngineSetupService& service, QWidget* parent)
    : ProgressCardDialog(
          ProgressDialogTexts{
              .title = QStringLiteral("Setting up"),
              .closeLabel = QStringLiteral("Continue in background"),
              .footnote = QStringLiteral("This can take several minutes. You can close this and keep using chat — "
                                         "setup carries on in the background."),
          },
          parent) {
  setObjectName(QStringLiteral("SetupProgressDialog"));
  connect(&service, &EngineSetupService::progress, this, [this](const EngineProgress& event) {
    last_ = event;
    render();
  });
  render();
}

void SetupProgressDialog::render() {
  if (!last_) {
    setStep(QStringLiteral("Starting…"));
    setFraction(std::nullopt);
    setDetail(QStringLiteral("You will be asked for your password once."));
    return;
  }
  setStep(last_->label());
  setFraction(last_->percent > 0 ? std::optional<double>(last_->percent / 100.0) : std::nullopt);
  setDetail(QString::number(last_->percent) + QLatin1Char('%'));
}

}  // namespace hv
