#pragma once

#include "chat/composer_models_cubit.h"
#include "chat/voice_input_cubit.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

namespace hv {

class ChatInputField;
class MicButton;
class ModelPicker;
class ProviderPicker;

/// What every composer gets besides its own controls: the provider and model pickers in
/// its setup panel, and the microphone. Empty members take the real ones.
struct ComposerServices {
  /// Selection and profile cache; the process-wide preferences by default.
  PreferencesStore* preferences = nullptr;
  std::function<QCoro::Task<QList<Json>>()> fetchProfiles;
  std::function<void(const QString& provider, const QString& model)> saveSelection;
  /// Whether composers get a microphone.
  bool voice = true;
  /// A recorder per composer (the microphone through Qt Multimedia by default).
  std::function<std::unique_ptr<AudioRecorder>()> makeRecorder;
  /// The on-device recogniser of the process (pocketsphinx by default).
  SpeechRecognizer* speech = nullptr;
  std::function<QCoro::Task<std::optional<QString>>(QByteArray wav, QString sessionId)> transcribe;
  Clock* clock = nullptr;
  QString tempDir;
};

/// Installs the pickers and the microphone into every composer created from now on.
/// Call once at start-up, before the first composer is built.
void installComposerPickers(ComposerServices services = {});

/// The pickers and microphone of one composer, owned by it.
class ComposerExtras : public QObject {
  Q_OBJECT
 public:
  ComposerExtras(ChatInputField& composer, const ComposerServices& services);

  /// The extras of `composer`, none before its first load.
  [[nodiscard]] static ComposerExtras* of(const ChatInputField& composer);

  [[nodiscard]] ComposerModelsCubit& models() const { return *models_; }
  /// None when the composers have no microphone.
  [[nodiscard]] VoiceInputCubit* voice() const { return voice_; }
  [[nodiscard]] ProviderPicker* providerPicker() const { return providerPicker_; }
  [[nodiscard]] ModelPicker* modelPicker() const { return modelPicker_; }
  [[nodiscard]] MicButton* micButton() const { return mic_; }

  /// Opens the model search over the current models and switches to the chosen one.
  void openModelSearch();

 private:
  void onModelsChanged();
  void onTranscript(const QString& text);
  void showMessage(const QString& text);

  ChatInputField& composer_;
  ComposerModelsCubit* models_;
  VoiceInputCubit* voice_ = nullptr;
  ProviderPicker* providerPicker_;
  ModelPicker* modelPicker_;
  MicButton* mic_ = nullptr;
  bool providerRow_ = false;
  bool modelRow_ = false;
};

}  // namespace hv
