#include "chat/ui/composer_extras.h"

#include "chat/pocketsphinx_recognizer.h"
#include "chat/qt_audio_recorder.h"
#include "chat/ui/chat_input_field.h"
#include "chat/ui/composer_text_box.h"
#include "chat/ui/mic_button.h"
#include "chat/ui/model_pickers.h"
#include "settings/ui/model_search_sheet.h"
#include "shared/ui/snack_bar_host.h"

#include <QHBoxLayout>
#include <QTextCursor>
#include <QToolButton>

namespace hv {

void installComposerPickers(ComposerServices services) {
  ChatInputField::setModelListLoader([services](ChatInputField& composer) -> QCoro::Task<std::optional<QString>> {
    ComposerExtras* extras = ComposerExtras::of(composer);
    if (extras == nullptr) extras = new ComposerExtras(composer, services);
    auto load = extras->models().load();
    co_return co_await std::move(load);
  });
}

ComposerExtras::ComposerExtras(ChatInputField& composer, const ComposerServices& services)
    : QObject(&composer),
      composer_(composer),
      models_(new ComposerModelsCubit({.preferences = services.preferences,
                                       .fetchProfiles = services.fetchProfiles,
                                       .saveSelection = services.saveSelection},
                                      this)),
      providerPicker_(new ProviderPicker(&composer)),
      modelPicker_(new ModelPicker(&composer)) {
  setObjectName(QStringLiteral("composerExtras"));
  providerPicker_->hide();
  modelPicker_->hide();
  connect(models_, &CubitBase::changed, this, &ComposerExtras::onModelsChanged);
  connect(providerPicker_, &ProviderPicker::providerChosen, models_, &ComposerModelsCubit::switchProvider);
  connect(modelPicker_, &ModelPicker::modelChosen, models_, &ComposerModelsCubit::switchModel);
  connect(modelPicker_, &ModelPicker::searchRequested, this, &ComposerExtras::openModelSearch);

  if (!services.voice || composer.micSlot() == nullptr) return;
  SpeechRecognizer* speech = services.speech != nullptr ? services.speech : &PocketSphinxRecognizer::instance();
  std::unique_ptr<AudioRecorder> recorder =
      services.makeRecorder ? services.makeRecorder() : std::make_unique<QtAudioRecorder>();
  voice_ = new VoiceInputCubit({.recorder = std::move(recorder),
                                .speech = speech,
                                .transcribe = services.transcribe,
                                .clock = services.clock,
                                .tempDir = services.tempDir},
                               this);
  mic_ = new MicButton(composer.micSlot());
  composer.micSlot()->layout()->addWidget(mic_);
  connect(voice_, &CubitBase::changed, mic_, [this] {
    mic_->setIconSize(composer_.attachButton()->iconSize().width());
    mic_->setState(voice_->state());
  });
  connect(mic_, &MicButton::tapped, voice_, [this] {
    voice_->onMicTap(composer_.chat().sessionId.value_or(QString()),
                     models_->state().selectedProvider.value_or(QString()));
  });
  connect(voice_, &VoiceInputCubit::transcriptReady, this, &ComposerExtras::onTranscript);
  connect(voice_, &VoiceInputCubit::message, this, &ComposerExtras::showMessage);
}

ComposerExtras* ComposerExtras::of(const ChatInputField& composer) {
  return composer.findChild<ComposerExtras*>(QStringLiteral("composerExtras"), Qt::FindDirectChildrenOnly);
}

void ComposerExtras::onModelsChanged() {
  const ComposerModelsState& state = models_->state();
  providerPicker_->setState(state);
  modelPicker_->setState(state);
  composer_.setSelectedModel(state.selectedModel);
  // Each row shows only when it has something to offer.
  const bool providerRow = !state.providers.isEmpty();
  const bool modelRow = !state.models.isEmpty();
  if (providerRow != providerRow_ || modelRow != modelRow_) {
    providerRow_ = providerRow;
    modelRow_ = modelRow;
    composer_.setPickers(providerRow ? providerPicker_ : nullptr, modelRow ? modelPicker_ : nullptr);
    if (!providerRow) providerPicker_->hide();
    if (!modelRow) modelPicker_->hide();
  }
}

void ComposerExtras::openModelSearch() {
  QPointer<ComposerExtras> self(this);
  const ComposerModelsState state = models_->state();
  [](QPointer<ComposerExtras> self, QWidget* context, QStringList models, QString current) -> QCoro::Task<void> {
    auto search = showModelSearch(context, std::move(models), std::move(current));
    const std::optional<QString> chosen = co_await std::move(search);
    if (self && chosen) self->models_->switchModel(*chosen);
  }(self, &composer_, state.models, state.selectedModel.value_or(QString()));
}

void ComposerExtras::onTranscript(const QString& text) {
  ComposerTextBox* box = composer_.textBox();
  box->setPlainText(appendTranscript(box->toPlainText(), text));
  QTextCursor cursor = box->textCursor();
  cursor.movePosition(QTextCursor::End);
  box->setTextCursor(cursor);
}

void ComposerExtras::showMessage(const QString& text) {
  if (SnackBarHost* host = SnackBarHost::of(&composer_)) host->showMessage(text);
}

}  // namespace hv
