#include "chat/pocketsphinx_recognizer.h"

#include "chat/audio_feed.h"
#include "core/log.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMetaObject>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

#include <pocketsphinx.h>

#include <stdexcept>

#ifndef HV_POCKETSPHINX_MODEL_DIR
#define HV_POCKETSPHINX_MODEL_DIR "/usr/share/pocketsphinx/model/en-us"
#endif

namespace hv {

/// The decoder: owns the pocketsphinx state and runs on the recogniser's thread.
class SphinxDecoder : public QObject {
  Q_OBJECT
 public:
  ~SphinxDecoder() override {
    if (ps_ != nullptr) ps_free(ps_);
  }

  // Called once, off the UI thread, before any other member.
  bool load(const QString& modelDir) {
    const QDir dir(modelDir);
    const QString hmm = dir.filePath(QStringLiteral("en-us"));
    const QString lm = dir.filePath(QStringLiteral("en-us.lm.bin"));
    const QString dict = dir.filePath(QStringLiteral("cmudict-en-us.dict"));
    if (!QFileInfo(hmm).isDir() || !QFileInfo::exists(lm) || !QFileInfo::exists(dict)) return false;
    const QByteArray hmmPath = hmm.toLocal8Bit(), lmPath = lm.toLocal8Bit(), dictPath = dict.toLocal8Bit();
    cmd_ln_t* config = cmd_ln_init(nullptr, ps_args(), TRUE, "-hmm", hmmPath.constData(), "-lm", lmPath.constData(),
                                   "-dict", dictPath.constData(), "-logfn", "/dev/null", nullptr);
    if (config == nullptr) return false;
    ps_ = ps_init(config);
    cmd_ln_free_r(config);  // the decoder keeps its own reference
    return ps_ != nullptr;
  }

 public slots:
  void begin(int session) {
    session_ = session;
    endUtterance(false);
    if (ps_start_utt(ps_) == 0) {
      inUtterance_ = true;
      heardSpeech_ = false;
    }
  }

  void feed(int session, const QByteArray& pcm) {
    if (session != session_ || !inUtterance_) return;
    ps_process_raw(ps_, reinterpret_cast<const int16*>(pcm.constData()), static_cast<size_t>(pcm.size() / 2), FALSE,
                   FALSE);
    const bool inSpeech = ps_get_in_speech(ps_) != 0;
    if (inSpeech) {
      heardSpeech_ = true;
      const char* partial = ps_get_hyp(ps_, nullptr);
      if (partial != nullptr && *partial != '\0') emit result(session_, QString::fromUtf8(partial), false);
    } else if (heardSpeech_) {
      // Silence after speech closes the utterance; the next one starts at once.
      endUtterance(true);
      if (ps_start_utt(ps_) == 0) inUtterance_ = true;
    }
  }

  void finish(int session, bool deliver) {
    if (session == session_) endUtterance(deliver && heardSpeech_);
    emit finished(session);
  }

 signals:
  void result(int session, const QString& words, bool final);
  void finished(int session);

 private:
  void endUtterance(bool deliver) {
    if (!inUtterance_) return;
    inUtterance_ = false;
    heardSpeech_ = false;
    ps_end_utt(ps_);
    if (!deliver) return;
    const char* hyp = ps_get_hyp(ps_, nullptr);
    const QString words = hyp != nullptr ? QString::fromUtf8(hyp).trimmed() : QString();
    if (!words.isEmpty()) emit result(session_, words, true);
  }

  ps_decoder_t* ps_ = nullptr;
  int session_ = 0;
  bool inUtterance_ = false;
  bool heardSpeech_ = false;
};

PocketSphinxRecognizer::PocketSphinxRecognizer(Options options, QObject* parent)
    : SpeechRecognizer(parent), options_(std::move(options)) {
  if (options_.modelDir.isEmpty()) options_.modelDir = defaultModelDir();
  if (!options_.makeFeed) options_.makeFeed = [] { return std::make_unique<MicrophoneFeed>(); };
  thread_.setObjectName(QStringLiteral("speech"));
  decoder_ = new SphinxDecoder;
  decoder_->moveToThread(&thread_);
  connect(&thread_, &QThread::finished, decoder_, &QObject::deleteLater);
  connect(decoder_, &SphinxDecoder::result, this, &PocketSphinxRecognizer::onResult);
  connect(decoder_, &SphinxDecoder::finished, this, &PocketSphinxRecognizer::onFinished);
  thread_.start();
}

PocketSphinxRecognizer::~PocketSphinxRecognizer() {
  cancel();
  if (loading_) loading_->waitForFinished();  // the load uses the decoder
  thread_.quit();
  thread_.wait();
}

PocketSphinxRecognizer& PocketSphinxRecognizer::instance() {
  static QPointer<PocketSphinxRecognizer> recognizer;
  if (!recognizer) {
    recognizer = new PocketSphinxRecognizer;
    // Gone, and the decoder's thread stopped, while the application object goes: a thread
    // left running when the process exits reaches libraries already torn down.
    qAddPostRoutine([] { delete recognizer.data(); });
  }
  return *recognizer;
}

QString PocketSphinxRecognizer::defaultModelDir() { return QStringLiteral(HV_POCKETSPHINX_MODEL_DIR); }

QCoro::Task<bool> PocketSphinxRecognizer::initialize() {
  if (available_) co_return *available_;
  QPointer<PocketSphinxRecognizer> self(this);
  if (!loading_) {
    SphinxDecoder* decoder = decoder_;
    const QString dir = options_.modelDir;
    // Loading the model takes a while; the decoder is not used by anyone else until then,
    // and callers arriving meanwhile wait for the same load.
    loading_ = QtConcurrent::run([decoder, dir] { return decoder->load(dir); });
  }
  const QFuture<bool> loading = *loading_;
  const bool loaded = co_await loading;
  if (!self) co_return false;
  const QString dir = options_.modelDir;
  if (!available_) {
    available_ = loaded;
    if (!loaded) hvLog("ChatInputField") << "on-device speech model not found in " << dir;
  }
  co_return *available_;
}

QCoro::Task<void> PocketSphinxRecognizer::listen(ResultCallback onResult) {
  QPointer<PocketSphinxRecognizer> self(this);
  auto init = initialize();
  const bool ready = co_await std::move(init);
  if (!self) co_return;
  if (!ready) throw std::runtime_error("on-device speech recognition is not available");
  cancel();
  const int session = ++session_;
  callback_ = std::move(onResult);
  feed_ = options_.makeFeed();
  QMetaObject::invokeMethod(decoder_, [d = decoder_, session] { d->begin(session); });
  connect(feed_.get(), &AudioFeed::samples, decoder_,
          [d = decoder_, session](const QByteArray& pcm) { d->feed(session, pcm); });
  connect(feed_.get(), &AudioFeed::ended, this, [this] { stop(); });
  try {
    feed_->start();
  } catch (...) {
    feed_.reset();
    callback_ = {};
    QMetaObject::invokeMethod(decoder_, [d = decoder_, session] { d->finish(session, false); });
    throw;
  }
}

void PocketSphinxRecognizer::endFeed() {
  if (!feed_) return;
  feed_->stop();
  feed_.release()->deleteLater();  // may be inside one of its own signals
}

void PocketSphinxRecognizer::stop() {
  if (!feed_) return;
  endFeed();
  QMetaObject::invokeMethod(decoder_, [d = decoder_, session = session_] { d->finish(session, true); });
}

void PocketSphinxRecognizer::cancel() {
  if (!feed_) return;
  endFeed();
  const int session = session_++;  // later results of that session are dropped
  callback_ = {};
  QMetaObject::invokeMethod(decoder_, [d = decoder_, session] { d->finish(session, false); });
}

void PocketSphinxRecognizer::onResult(int session, const QString& words, bool final) {
  if (session != session_ || !callback_) return;
  callback_(SpeechResult{words, final});
}

void PocketSphinxRecognizer::onFinished(int session) {
  if (session == session_) callback_ = {};
  emit listeningEnded();
}

}  // namespace hv

#include "pocketsphinx_recognizer.moc"
