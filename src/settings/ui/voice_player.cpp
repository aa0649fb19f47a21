#include "settings/ui/voice_player.h"

#include "core/log.h"

#include <QAudioOutput>
#include <QMediaPlayer>
#include <QPointer>
#include <QTimer>

#include <qcoro/qcorosignal.h>

#include <stdexcept>
#include <tuple>

namespace hv {

namespace {

/// How long a source may take to start playing before the test counts as failed: a
/// sample is a few seconds of audio on a server the user just reached.
constexpr int kStartTimeoutMs = 30'000;

class MediaVoicePlayer final : public VoicePlayer {
  Q_OBJECT
 public:
  MediaVoicePlayer() {
    player_.setAudioOutput(&output_);
    connect(&player_, &QMediaPlayer::playbackStateChanged, this, [this](QMediaPlayer::PlaybackState state) {
      if (state == QMediaPlayer::PlayingState) emit settled(true, {});
    });
    connect(&player_, &QMediaPlayer::errorOccurred, this,
            [this](QMediaPlayer::Error, const QString& text) { emit settled(false, text); });
    startTimer_.setSingleShot(true);
    connect(&startTimer_, &QTimer::timeout, this,
            [this] { emit settled(false, QStringLiteral("Playback did not start")); });
  }
  ~MediaVoicePlayer() override { player_.stop(); }

  void stop() override {
    startTimer_.stop();
    player_.stop();
  }

  QCoro::Task<void> play(QUrl url) override {
    const QString scheme = url.scheme().toLower();
    // Only what the speech server serves over the web; never a local file or other scheme.
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
      throw std::runtime_error("Only http and https audio can be played");
    QPointer<MediaVoicePlayer> self(this);
    player_.setSource(url);
    player_.play();
    if (player_.error() != QMediaPlayer::NoError) throw std::runtime_error(player_.errorString().toStdString());
    if (player_.playbackState() == QMediaPlayer::PlayingState) co_return;
    startTimer_.start(kStartTimeoutMs);
    const std::tuple<bool, QString> outcome = co_await qCoro(this, &MediaVoicePlayer::settled);
    if (!self) co_return;
    startTimer_.stop();
    if (!std::get<0>(outcome)) throw std::runtime_error(std::get<1>(outcome).toStdString());
  }

 signals:
  void settled(bool started, const QString& error);

 private:
  QMediaPlayer player_;
  QAudioOutput output_;
  QTimer startTimer_;
};

}  // namespace

std::unique_ptr<VoicePlayer> makeMediaVoicePlayer() { return std::make_unique<MediaVoicePlayer>(); }

}  // namespace hv

#include "voice_player.moc"
