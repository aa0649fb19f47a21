#pragma once

#include "chat/voice_io.h"
#include "core/cubit.h"
#include "platform/clock.h"

#include <QByteArray>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace hv {

/// Which way dictation goes for the selected provider.
enum class VoiceRoute {
  Untried,      ///< try the service first
  Server,       ///< the service transcribed
  OnDevice,     ///< the service could not; use on-device dictation
  Unavailable,  ///< neither worked last time; the next tap tries the service again
};

/// The microphone of one composer.
struct VoiceState {
  bool recording = false;     ///< a recording for the service is running
  bool listening = false;     ///< on-device dictation is running
  bool transcribing = false;  ///< the service is transcribing a recording
  int elapsedSeconds = 0;     ///< length of the running dictation
  VoiceRoute route = VoiceRoute::Untried;
  /// The provider for which `route` holds.
  std::optional<QString> routeProvider;
  bool operator==(const VoiceState&) const = default;
};

/// "mm:ss" of a dictation's length; seconds are those left after whole minutes.
[[nodiscard]] QString formatElapsed(int seconds);

/// The text box after dictating `transcript` into `current`: one space between them
/// unless the box is empty or already ends with a space; an empty transcript changes nothing.
[[nodiscard]] QString appendTranscript(const QString& current, const QString& transcript);

/// Voice input of one composer. A tap records a WAV for the service's transcription; a
/// second tap stops and transcribes it. When the service cannot transcribe (the user's
/// model has none), dictation falls back to the on-device recogniser. The choice is kept
/// while the selected provider stays the same. The transcript is handed out for the text
/// box, never sent.
class VoiceInputCubit : public Cubit<VoiceState> {
  Q_OBJECT
 public:
  struct Collaborators {
    /// This composer's recorder.
    std::unique_ptr<AudioRecorder> recorder;
    /// The process-wide on-device recogniser (may be null: none on this platform).
    SpeechRecognizer* speech = nullptr;
    /// The service's transcription: the transcript, or none when it did not transcribe;
    /// throws ApiException on failure. Default: the backend client.
    std::function<QCoro::Task<std::optional<QString>>(QByteArray wav, QString sessionId)> transcribe;
    Clock* clock = nullptr;
    /// Where recordings are written; the system's temporary folder by default.
    QString tempDir;
  };

  explicit VoiceInputCubit(Collaborators collaborators, QObject* parent = nullptr);
  ~VoiceInputCubit() override;

  /// The microphone button's action. `sessionId` goes with a recording; `provider` is
  /// the composer's selected provider, which scopes the route (empty: none of either).
  QCoro::Task<void> onMicTap(QString sessionId, QString provider);

  static constexpr const char* kPermissionMessage = "Microphone permission is required for voice input.";

 signals:
  /// Text to append to the text box.
  void transcriptReady(const QString& text);
  /// A short message for the user (snack bar).
  void message(const QString& text);
  /// A recording's temporary file was deleted after it was read.
  void recordingDeleted(const QString& path);

 private:
  QCoro::Task<void> startServerRecording();
  QCoro::Task<void> stopServerRecordingAndTranscribe(QString sessionId);
  QCoro::Task<void> fallbackToOnDeviceOrUnavailable();
  QCoro::Task<void> startOnDeviceListening();
  void startTicker();
  void update(const std::function<void(VoiceState&)>& change);
  void deleteInBackground(const QString& path);

  Collaborators c_;
  TimerHandle ticker_;
  /// A start is being prepared (permission, recogniser); taps wait for it to settle.
  bool starting_ = false;
};

}  // namespace hv
