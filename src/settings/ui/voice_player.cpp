#include "settings/ui/voice_player.h"

#include "core/log.h"

#include <QAudioOutput>
#include <QMediaPlayer>
#include <QPointer>
#include <QTimer>

#include <qcoro/qcorosignal.h>

#include <memory>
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
    startTimer_.setSingleShot(true);
    connect(&startTimer_, &QTimer::timeout, this,
            [this] { emit settled(false, QStringLiteral("Playback did not start")); });
  }
  ~MediaVoicePlayer() override {
    if (player_) player_->stop();
  }

  void stop() override {
    startTimer_.stop();
    if (player_) player_->stop();
  }

  QCoro::Task<void> play(QUrl url) override {
    const QString scheme = url.scheme().toLower();
    // Only what the speech server serves over the web; never a local file or other scheme.
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
      throw std::runtime_error("Only http and https audio can be played");
    QPointer<MediaVoicePlayer> self(this);
    QMediaPlayer& player = ensurePlayer();
    player.setSource(url);
    player.play();
    if (player.error() != QMediaPlayer::NoError) throw std::runtime_error(player.errorString().toStdString());
    if (player.playbackState() == QMediaPlayer::PlayingState) co_return;
    startTimer_.start(kStartTimeoutMs);
    const std::tuple<bool, QString> outcome = co_await qCoro(this, &MediaVoicePlayer::settled);
    if (!self) co_return;
    startTimer_.stop();
    if (!std::get<0>(outcome)) throw std::runtime_error(std::get<1>(outcome).toStdString());
  }

 signals:
  void settled(bool started, const QString& error);

 private:
  // The media backend is started on the first Test only: showing the panel never loads
  // it, and a desktop whose backend is incomplete fails that test alone.
  QMediaPlayer& ensurePlayer() {
    if (!player_) {
      output_ = std::make_unique<QAudioOutput>();
      player_ = std::make_unique<QMediaPlayer>();
      player_->setAudioOutput(output_.get());
      connect(player_.get(), &QMediaPlayer::playbackStateChanged, this, [this](QMediaPlayer::PlaybackState state) {
        if (state == QMediaPlayer::PlayingState) emit settled(true, {});
      });
      connect(player_.get(), &QMediaPlayer::errorOccurred, this,
              [this](QMediaPlayer::Error, const QString& text) { emit settled(false, text); });
    }
    return *player_;
  }

  // Declared before the player, so the player goes first.
  std::unique_ptr<QAudioOutput> output_;
  std::unique_ptr<QMediaPlayer> player_;
  QTimer startTimer_;
};

}  // namespace

std::unique_ptr<VoicePlayer> makeMediaVoicePlayer() { return std::make_unique<MediaVoicePlayer>(); }

}  // namespace hv

#include "voice_player.moc"
