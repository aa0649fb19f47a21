#pragma once

#include <QObject>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>

namespace hv {

/// Plays one audio URL at a time for the voice panel.
class VoicePlayer : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;
  /// Stops what is playing.
  virtual void stop() = 0;
  /// Starts playing `url` (http or https only); returns once playback has started.
  /// Throws std::runtime_error with the player's error when it cannot.
  virtual QCoro::Task<void> play(QUrl url) = 0;
};

/// The real player, over Qt Multimedia.
[[nodiscard]] std::unique_ptr<VoicePlayer> makeMediaVoicePlayer();

/// Makes a panel's player; tests give their own.
using VoicePlayerFactory = std::function<std::unique_ptr<VoicePlayer>()>;

}  // namespace hv
