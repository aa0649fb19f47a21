#pragma once

#include "chat/pcm_resampler.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>

class QAudioSource;
class QIODevice;

namespace hv {

/// A source of speech for the recogniser: mono 16-bit PCM at 16 kHz, in chunks.
class AudioFeed : public QObject {
  Q_OBJECT
 public:
  /// The rate the recogniser's acoustic model was trained at.
  static constexpr int kSampleRate = 16000;

  using QObject::QObject;
  /// Starts delivering samples; throws std::runtime_error when it cannot.
  virtual void start() = 0;
  /// Stops delivering samples.
  virtual void stop() = 0;

 signals:
  /// The next chunk of mono 16 kHz 16-bit PCM.
  void samples(const QByteArray& pcm);
  /// No more samples will come (the source ran out).
  void ended();
};

/// The default microphone, converted to what the recogniser hears.
class MicrophoneFeed : public AudioFeed {
  Q_OBJECT
 public:
  explicit MicrophoneFeed(QObject* parent = nullptr);
  ~MicrophoneFeed() override;
  void start() override;
  void stop() override;

 private:
  std::unique_ptr<QAudioSource> source_;
  QPointer<QIODevice> io_;
  std::unique_ptr<MonoResampler> resampler_;
};

/// A WAV file played to the recogniser as fast as it can take it (tests and tools).
class WavFileFeed : public AudioFeed {
  Q_OBJECT
 public:
  explicit WavFileFeed(QString path, QObject* parent = nullptr);
  /// Reads and converts the whole file, then delivers it in chunks from the event loop.
  void start() override;
  void stop() override { stopped_ = true; }

 private:
  QString path_;
  bool stopped_ = false;
};

}  // namespace hv
