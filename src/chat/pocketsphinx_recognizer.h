#pragma once

#include "chat/voice_io.h"

#include <QFuture>
#include <QPointer>
#include <QString>
#include <QThread>

#include <functional>
#include <memory>
#include <optional>

namespace hv {

class AudioFeed;
class SphinxDecoder;

/// On-device dictation with Debian's pocketsphinx and its US-English model. The model
/// is loaded once, and every utterance decoded, on a thread of its own; results come
/// back on the thread that called listen(). An utterance ends where the decoder hears
/// silence, or when listening stops.
class PocketSphinxRecognizer : public SpeechRecognizer {
  Q_OBJECT
 public:
  struct Options {
    /// Folder holding "en-us" (acoustic model), "en-us.lm.bin" and "cmudict-en-us.dict".
    QString modelDir;
    /// Where the speech comes from; the microphone by default.
    std::function<std::unique_ptr<AudioFeed>()> makeFeed;
  };

  explicit PocketSphinxRecognizer(Options options = {}, QObject* parent = nullptr);
  ~PocketSphinxRecognizer() override;

  /// The recogniser of the process, created on first use.
  [[nodiscard]] static PocketSphinxRecognizer& instance();
  /// The model folder installed with the project's dependencies.
  [[nodiscard]] static QString defaultModelDir();

  QCoro::Task<bool> initialize() override;
  QCoro::Task<void> listen(ResultCallback onResult) override;
  void stop() override;
  void cancel() override;
  [[nodiscard]] bool isListening() const { return feed_ != nullptr; }

 signals:
  /// A listening session is over and its last result was delivered (or dropped).
  void listeningEnded();

 private:
  void onResult(int session, const QString& words, bool final);
  void onFinished(int session);
  void endFeed();

  Options options_;
  QThread thread_;
  SphinxDecoder* decoder_ = nullptr;  // lives on thread_
  std::optional<bool> available_;
  std::optional<QFuture<bool>> loading_;
  std::unique_ptr<AudioFeed> feed_;
  ResultCallback callback_;
  int session_ = 0;
};

}  // namespace hv
