#pragma once

#include "chat/voice_io.h"

#include <memory>

class QAudioSource;

namespace hv {

class WavFileWriter;

/// Records the default microphone into a WAV file of our own writing (16-bit PCM at the
/// configured rate and channels). On Linux there is no microphone permission to ask
/// for: the microphone may be used when there is one.
class QtAudioRecorder : public AudioRecorder {
  Q_OBJECT
 public:
  explicit QtAudioRecorder(QObject* parent = nullptr);
  ~QtAudioRecorder() override;

  QCoro::Task<bool> hasPermission() override;
  QCoro::Task<void> start(RecordConfig config, QString path) override;
  QCoro::Task<std::optional<QString>> stop() override;

 private:
  std::unique_ptr<QAudioSource> source_;
  std::unique_ptr<WavFileWriter> writer_;
};

}  // namespace hv
