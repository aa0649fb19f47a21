#include "chat/voice_input_cubit.h"

#include "api/vi_ro_zedi_preferences.h"
#include "chat/wav_file.h"
#include "core/log.h"

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

namespace hv {

namespace {

constexpr const char* kVoiceInputCubitTag = "ChatInputField";

QString twoDigits(int value) { return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0')); }

// A recording that holds no sound: no bytes, or a WAV header without samples.
bool isEmptyRecording(const QByteArray& bytes) {
  if (bytes.isEmpty()) return true;
  const std::optional<WavInfo> info = parseWav(bytes);
  return info && info->dataSize == 0;
}

}  // namespace

QString formatElapsed(int seconds) { return twoDigits(seconds / 60) + QLatin1Char(':') + twoDigits(seconds % 60); }

QString appendTranscript(const QString& current, const QString& transcript) {
  if (transcript.isEmpty()) return current;
  const bool space = !current.isEmpty() && !current.endsWith(QLatin1Char(' '));
  return current + (space ? QStringLiteral(" ") : QString()) + transcript;
}

VoiceInputCubit::VoiceInputCubit(Collaborators collaborators, QObject* parent)
    : Cubit<VoiceState>(VoiceState{}, parent), c_(std::move(collaborators)) {
  if (!c_.transcribe) {
    c_.transcribe = [](QByteArray wav, QString sessionId) {
      return ViRoZedi::transcribeAudio(std::move(wav), std::move(sessionId));
    };
  }
  if (c_.clock == nullptr) c_.clock = &Clock::system();
  if (c_.tempDir.isEmpty()) c_.tempDir = QDir::tempPath();
}

VoiceInputCubit::~VoiceInputCubit() {
  ticker_.cancel();
  // The recogniser is shared by every composer: only this composer's dictation ends here.
  if (state().listening && c_.speech != nullptr) c_.speech->cancel();
}

void VoiceInputCubit::update(const std::function<void(VoiceState&)>& change) {
  VoiceState next = state();
  change(next);
  publish(next);
}

void VoiceInputCubit::startTicker() {
  update([](VoiceState& s) { s.elapsedSeconds = 0; });
  ticker_ = c_.clock->every(1000, this, [this] { update([](VoiceState& s) { ++s.elapsedSeconds; }); });
}

QCoro::Task<void> VoiceInputCubit::onMicTap(QString sessionId, QString provider) {
  if (starting_) co_return;
  const VoiceState now = state();
  if (now.listening) {
    if (c_.speech != nullptr) c_.speech->stop();
    ticker_.cancel();
    update([](VoiceState& s) { s.listening = false; });
    co_return;
  }
  if (now.recording) {
    co_await stopServerRecordingAndTranscribe(std::move(sessionId));
    co_return;
  }
  if (now.transcribing) co_return;
  const std::optional<QString> selected = provider.isEmpty() ? std::nullopt : std::optional<QString>(provider);
  if (selected != now.routeProvider) {
    update([&](VoiceState& s) {
      s.route = VoiceRoute::Untried;
      s.routeProvider = selected;
    });
  }
  QPointer<VoiceInputCubit> self(this);
  starting_ = true;
  if (state().route == VoiceRoute::OnDevice)
    co_await startOnDeviceListening();
  else
    co_await startServerRecording();
  if (self) starting_ = false;
}

QCoro::Task<void> VoiceInputCubit::startServerRecording() {
  QPointer<VoiceInputCubit> self(this);
  bool allowed = false;
  bool started = false;
  try {
    auto permission = c_.recorder->hasPermission();
    allowed = co_await std::move(permission);
    if (self && allowed) {
      const QString path =
          QDir(c_.tempDir)
              .filePath(QStringLiteral("hv_voice_") + QString::number(c_.clock->nowMs()) + QStringLiteral(".wav"));
      auto start = c_.recorder->start(RecordConfig{}, path);
      co_await std::move(start);
      started = true;
    }
  } catch (const std::exception& e) {
    if (self) {
      hvLog(kVoiceInputCubitTag) << "start recording failed: " << e.what();
      emit message(QStringLiteral("Could not start recording."));
    }
  }
  if (!self) co_return;
  if (!allowed) {
    emit message(QString::fromLatin1(kPermissionMessage));
  } else if (started) {
    startTicker();
    update([](VoiceState& s) { s.recording = true; });
  }
}

QCoro::Task<void> VoiceInputCubit::stopServerRecordingAndTranscribe(QString sessionId) {
  QPointer<VoiceInputCubit> self(this);
  ticker_.cancel();
  update([](VoiceState& s) { s.recording = false; });
  // Results are kept outside the try block and nothing returns from inside it: GCC 12
  // destroys such coroutine locals twice otherwise.
  std::optional<QString> path;
  std::optional<QString> text;
  QString problem;
  bool fallback = false;
  try {
    auto stop = c_.recorder->stop();
    path = co_await std::move(stop);
    if (self && !path) problem = QStringLiteral("Recording failed — no audio captured.");
    QByteArray bytes;
    if (self && path) {
      QFile file(*path);
      if (file.open(QIODevice::ReadOnly)) bytes = file.readAll();
      file.close();
      deleteInBackground(*path);
      if (isEmptyRecording(bytes)) problem = QStringLiteral("Recording was empty.");
    }
    if (self && path && problem.isEmpty()) {
      update([](VoiceState& s) { s.transcribing = true; });
      auto transcribe = c_.transcribe(bytes, sessionId);
      text = co_await std::move(transcribe);
      if (self) {
        update([](VoiceState& s) { s.transcribing = false; });
        fallback = text.value_or(QString()).trimmed().isEmpty();
      }
    }
  } catch (const std::exception& e) {
    if (self) {
      hvLog(kVoiceInputCubitTag) << "transcription failed: " << e.what();
      update([](VoiceState& s) { s.transcribing = false; });
      fallback = true;
      text.reset();
    }
  }
  if (!self) co_return;
  if (!problem.isEmpty()) {
    emit message(problem);
  } else if (fallback) {
    co_await fallbackToOnDeviceOrUnavailable();
  } else if (text) {
    update([](VoiceState& s) { s.route = VoiceRoute::Server; });
    emit transcriptReady(text->trimmed());
  }
}

QCoro::Task<void> VoiceInputCubit::fallbackToOnDeviceOrUnavailable() {
  QPointer<VoiceInputCubit> self(this);
  bool available = false;
  if (c_.speech != nullptr) {
    try {
      auto init = c_.speech->initialize();
      available = co_await std::move(init);
    } catch (const std::exception& e) {
      hvLog(kVoiceInputCubitTag) << "on-device recogniser failed to initialise: " << e.what();
    }
  }
  if (!self) co_return;
  if (available) {
    update([](VoiceState& s) { s.route = VoiceRoute::OnDevice; });
    emit message(
        QStringLiteral("Your configured model doesn't support voice transcription — switching to on-device "
                       "dictation. Tap the mic again."));
  } else {
    update([](VoiceState& s) { s.route = VoiceRoute::Unavailable; });
    emit message(
        QStringLiteral("Voice input isn't available: your configured model doesn't support transcription, "
                       "and this platform has no built-in dictation."));
  }
}

QCoro::Task<void> VoiceInputCubit::startOnDeviceListening() {
  QPointer<VoiceInputCubit> self(this);
  bool available = true;
  QString failure;
  try {
    if (c_.speech == nullptr) throw std::runtime_error("no on-device recogniser");
    auto init = c_.speech->initialize();
    available = co_await std::move(init);
    if (self && available) {
      update([](VoiceState& s) { s.listening = true; });
      // The label counts on-device dictation too, so the user sees it is running.
      startTicker();
      auto listen = c_.speech->listen([self](const SpeechResult& result) {
        if (self && result.final) emit self->transcriptReady(result.words);
      });
      co_await std::move(listen);
    }
  } catch (const std::exception& e) {
    failure = QString::fromUtf8(e.what());
    if (failure.isEmpty()) failure = QStringLiteral("unknown error");
  }
  if (!self) co_return;
  if (!failure.isEmpty()) {
    hvLog(kVoiceInputCubitTag) << "on-device listen failed: " << failure;
    ticker_.cancel();
    update([](VoiceState& s) {
      s.listening = false;
      s.route = VoiceRoute::Unavailable;
    });
    emit message(QStringLiteral("On-device dictation failed to start."));
  } else if (!available) {
    update([](VoiceState& s) { s.route = VoiceRoute::Unavailable; });
    emit message(QStringLiteral("On-device dictation is unavailable on this device."));
  }
}

void VoiceInputCubit::deleteInBackground(const QString& path) {
  QPointer<VoiceInputCubit> self(this);
  [](QPointer<VoiceInputCubit> self, QString path) -> QCoro::Task<void> {
    // A failure to delete is of no consequence to the dictation; it is ignored.
    QFuture<void> removal = QtConcurrent::run([path] { QFile::remove(path); });
    co_await removal;
    if (self) emit self->recordingDeleted(path);
  }(self, path);
}

}  // namespace hv
