#pragma once

#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace hv {

/// How a dictation is recorded for the service: 16-bit PCM WAV with the platform's
/// automatic gain, echo cancellation and noise suppression left off.
struct RecordConfig {
  int sampleRate = 44100;
  int channels = 2;
  bool autoGain = false;
  bool echoCancel = false;
  bool noiseSuppress = false;
};

/// Records the microphone into a WAV file. Destroying it ends a running recording.
class AudioRecorder : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;
  /// Whether the microphone may be used (on Linux: whether there is one to open).
  virtual QCoro::Task<bool> hasPermission() = 0;
  /// Starts recording into a new file at `path`; throws when it cannot start.
  virtual QCoro::Task<void> start(RecordConfig config, QString path) = 0;
  /// Ends the recording; the path of the written file, or none when nothing was written.
  virtual QCoro::Task<std::optional<QString>> stop() = 0;
};

/// One result of on-device recognition: the words heard, and whether the utterance is over.
struct SpeechResult {
  QString words;
  bool final = false;
};

/// On-device speech-to-text of the microphone, with partial and final results.
class SpeechRecognizer : public QObject {
  Q_OBJECT
 public:
  using ResultCallback = std::function<void(const SpeechResult&)>;
  using QObject::QObject;
  /// Prepares recognition; whether it is available here. May be called again.
  virtual QCoro::Task<bool> initialize() = 0;
  /// Starts listening; results arrive on the caller's thread until stop() or cancel().
  /// Throws when listening cannot start.
  virtual QCoro::Task<void> listen(ResultCallback onResult) = 0;
  /// Stops listening; what was heard so far still arrives as a final result.
  virtual void stop() = 0;
  /// Stops listening and drops what was not delivered yet.
  virtual void cancel() = 0;
};

}  // namespace hv
