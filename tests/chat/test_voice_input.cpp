// Voice input of the composer: the route between the service's transcription and
// on-device dictation (with a fake recorder and recogniser and the transcription
// endpoint on a fake server), the elapsed label, spacing of inserted text, taps while
// transcribing, the temporary recording, and the microphone button in the composer.
#include "api/vi_ro_zedi.h"
#include "async_test.h"
#include "chat/ui/chat_input_field.h"
#include "chat/ui/composer_extras.h"
#include "chat/ui/composer_text_box.h"
#include "chat/ui/mic_button.h"
#include "chat/voice_input_cubit.h"
#include "chat/wav_file.h"
#include "config/env.h"
#include "fake_backend.h"
#include "gallery.h"
#include "log_capture.h"
#include "platform/preferences.h"
#include "shared/ui/progress_ring.h"
#include "shared/ui/snack_bar_host.h"
#include "theme/app_fonts.h"
#include "theme/app_theme.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include "test_main.h"

using namespace hv;
using namespace hv::test;

namespace {

/// Writes a short WAV (or what the test says) where it is told to record.
class FakeRecorder : public AudioRecorder {
 public:
  bool permission = true;
  bool failStart = false;
  bool noFile = false;
  QByteArray samples = QByteArray(4410 * 4, '\x01');  // 0.1 s of 44.1 kHz stereo
  int starts = 0;
  QString path;
  RecordConfig config;

  QCoro::Task<bool> hasPermission() override { co_return permission; }
  QCoro::Task<void> start(RecordConfig c, QString p) override {
    if (failStart) throw std::runtime_error("device busy");
    ++starts;
    config = c;
    path = p;
    co_return;
  }
  QCoro::Task<std::optional<QString>> stop() override {
    if (noFile) co_return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) co_return std::nullopt;
    file.write(wavHeader(config.sampleRate, config.channels, 16, quint32(samples.size())) + samples);
    co_return path;
  }
};

class FakeRecognizer : public SpeechRecognizer {
 public:
  bool available = true;
  bool failListen = false;
  int inits = 0, listens = 0, stops = 0, cancels = 0;
  ResultCallback callback;

  QCoro::Task<bool> initialize() override {
    ++inits;
    co_return available;
  }
  QCoro::Task<void> listen(ResultCallback onResult) override {
    if (failListen) throw std::runtime_error("audio busy");
    ++listens;
    callback = std::move(onResult);
    co_return;
  }
  void stop() override { ++stops; }
  void cancel() override { ++cancels; }
};

FakeResponse transcribed(const char* text) {
  return FakeResponse::json(200, Json{{"transcribed", true}, {"text", text}});
}
FakeResponse notTranscribed() {
  return FakeResponse::json(200, Json{{"transcribed", false}, {"reason", "model has no audio"}});
}

}  // namespace

class VoiceInputTest : public QObject {
  Q_OBJECT
  std::unique_ptr<FakeBackend> backend_;
  FakeHttpServer* server_ = nullptr;
  QTemporaryDir* temp_ = nullptr;
  ManualClock* clock_ = nullptr;
  FakeRecorder* recorder_ = nullptr;  // owned by the cubit
  FakeRecognizer* speech_ = nullptr;

  std::unique_ptr<VoiceInputCubit> makeCubit() {
    auto recorder = std::make_unique<FakeRecorder>();
    recorder_ = recorder.get();
    return std::make_unique<VoiceInputCubit>(VoiceInputCubit::Collaborators{
        .recorder = std::move(recorder), .speech = speech_, .clock = clock_, .tempDir = temp_->path()});
  }
  void tap(VoiceInputCubit& cubit, const QString& provider = QStringLiteral("prov-a")) {
    await(cubit.onMicTap(QStringLiteral("sess-1"), provider));
  }
  int transcriptions() const { return backend_->requestCount("POST", "/api/v1/chat/transcribe"); }

 private slots:
  void initTestCase() { AppFonts::load(); }
  void init() {
    backend_ = std::make_unique<FakeBackend>(QStringLiteral("tok"));
    server_ = backend_.get();
    temp_ = new QTemporaryDir;
    clock_ = new ManualClock;
    speech_ = new FakeRecognizer;
  }
  void cleanup() {
    ChatInputField::setModelListLoader({});
    delete speech_;
    delete clock_;
    delete temp_;
    backend_.reset();
  }

  void routeTable_data() {
    QTest::addColumn<int>("status");             // of the transcription reply
    QTest::addColumn<bool>("said");              // the reply transcribed
    QTest::addColumn<bool>("onDevice");          // an on-device recogniser is available
    QTest::addColumn<int>("route");              // VoiceRoute after the first dictation
    QTest::addColumn<QString>("message");        // snack text (empty: none)
    QTest::addColumn<bool>("secondTapListens");  // the next tap dictates on the device
    const QString switching = QStringLiteral(
        "Your configured model doesn't support voice transcription — switching to on-device dictation. Tap the mic "
        "again.");
    const QString unavailable = QStringLiteral(
        "Voice input isn't available: your configured model doesn't support transcription, and this platform has no "
        "built-in dictation.");
    QTest::newRow("service transcribes") << 200 << true << true << int(VoiceRoute::Server) << "" << false;
    QTest::newRow("not transcribed, device can")
        << 200 << false << true << int(VoiceRoute::OnDevice) << switching << true;
    QTest::newRow("not transcribed, device cannot")
        << 200 << false << false << int(VoiceRoute::Unavailable) << unavailable << false;
    QTest::newRow("service fails, device can")
        << 413 << false << true << int(VoiceRoute::OnDevice) << switching << true;
    QTest::newRow("service fails, device cannot")
        << 500 << false << false << int(VoiceRoute::Unavailable) << unavailable << false;
  }
  void routeTable() {
    QFETCH(int, status);
    QFETCH(bool, said);
    QFETCH(bool, onDevice);
    QFETCH(int, route);
    QFETCH(QString, message);
    QFETCH(bool, secondTapListens);
    server_->canned("POST", "/api/v1/chat/transcribe",
                    status != 200 ? FakeResponse::json(status, Json{{"message", "too large"}})
                                  : (said ? transcribed("  hello there ") : notTranscribed()));
    speech_->available = onDevice;
    auto cubit = makeCubit();
    QSignalSpy texts(cubit.get(), &VoiceInputCubit::transcriptReady);
    QSignalSpy messages(cubit.get(), &VoiceInputCubit::message);
    LogCapture log;

    tap(*cubit);
    QVERIFY(cubit->state().recording);
    QCOMPARE(recorder_->config.sampleRate, 44100);
    QCOMPARE(recorder_->config.channels, 2);
    QCOMPARE(QFileInfo(recorder_->path).fileName(), QStringLiteral("hv_voice_%1.wav").arg(clock_->nowMs()));
    tap(*cubit);
    QVERIFY(!cubit->state().recording);
    QVERIFY(!cubit->state().transcribing);
    QCOMPARE(int(cubit->state().route), route);
    QCOMPARE(cubit->state().routeProvider.value_or(""), QStringLiteral("prov-a"));
    if (said) {
      QCOMPARE(texts.size(), 1);
      QCOMPARE(texts[0][0].toString(), QStringLiteral("hello there"));
    } else {
      QCOMPARE(texts.size(), 0);
    }
    QCOMPARE(messages.isEmpty() ? QString() : messages.last()[0].toString(), message);
    if (status != 200) QVERIFY(log.contains(QStringLiteral("[ChatInputField] transcription failed: ")));

    // The upload: the recorded WAV with the session.
    const FakeRequest& upload = server_->requests().last();
    QVERIFY(upload.body.contains("name=\"sessionId\""));
    QVERIFY(upload.body.contains("sess-1"));
    QVERIFY(upload.body.contains("RIFF"));

    tap(*cubit);
    QCOMPARE(cubit->state().listening, secondTapListens);
    QCOMPARE(cubit->state().recording, !secondTapListens);
    QCOMPARE(recorder_->starts, secondTapListens ? 1 : 2);
    if (secondTapListens) {
      speech_->callback({QStringLiteral("partial wor"), false});
      speech_->callback({QStringLiteral("on device words"), true});
      QCOMPARE(texts.last()[0].toString(), QStringLiteral("on device words"));
      tap(*cubit);
      QVERIFY(!cubit->state().listening);
      QCOMPARE(speech_->stops, 1);
    }
  }

  void anotherProviderStartsFromTheServiceAgain() {
    server_->canned("POST", "/api/v1/chat/transcribe", notTranscribed());
    auto cubit = makeCubit();
    tap(*cubit);
    tap(*cubit);
    QCOMPARE(cubit->state().route, VoiceRoute::OnDevice);
    tap(*cubit, QStringLiteral("prov-b"));
    QVERIFY(cubit->state().recording);
    QCOMPARE(cubit->state().route, VoiceRoute::Untried);
    QCOMPARE(cubit->state().routeProvider.value_or(""), QStringLiteral("prov-b"));
  }

  void elapsedLabelCounts() {
    auto cubit = makeCubit();
    MicButton button;
    connect(cubit.get(), &CubitBase::changed, &button, [&] { button.setState(cubit->state()); });
    tap(*cubit);
    QCOMPARE(button.elapsedLabel()->text(), QStringLiteral("00:00"));
    QCOMPARE(button.button()->toolTip(), QStringLiteral("Stop"));
    clock_->advance(1000);
    QCOMPARE(button.elapsedLabel()->text(), QStringLiteral("00:01"));
    clock_->advance(60'000);
    QCOMPARE(button.elapsedLabel()->text(), QStringLiteral("01:01"));
  }

  void elapsedFormat_data() {
    QTest::addColumn<int>("seconds");
    QTest::addColumn<QString>("text");
    QTest::newRow("zero") << 0 << "00:00";
    QTest::newRow("seconds") << 9 << "00:09";
    QTest::newRow("a minute") << 60 << "01:00";
    QTest::newRow("over ten minutes") << 754 << "12:34";
  }
  void elapsedFormat() {
    QFETCH(int, seconds);
    QFETCH(QString, text);
    QCOMPARE(formatElapsed(seconds), text);
  }

  void spacing_data() {
    QTest::addColumn<QString>("current");
    QTest::addColumn<QString>("transcript");
    QTest::addColumn<QString>("after");
    QTest::newRow("empty box") << ""
                               << "hello"
                               << "hello";
    QTest::newRow("ends with a space") << "Hello "
                                       << "world"
                                       << "Hello world";
    QTest::newRow("no space yet") << "Hello"
                                  << "world"
                                  << "Hello world";
    QTest::newRow("ends with a line break") << "Hello\n"
                                            << "world"
                                            << "Hello\n world";
    QTest::newRow("empty transcript") << "Hello"
                                      << ""
                                      << "Hello";
  }
  void spacing() {
    QFETCH(QString, current);
    QFETCH(QString, transcript);
    QFETCH(QString, after);
    QCOMPARE(appendTranscript(current, transcript), after);
  }

  void aTapWhileTranscribingDoesNothing() {
    std::shared_ptr<DeferredReply> pending;
    server_->canned("POST", "/api/v1/chat/transcribe",
                    FakeResponse::deferred([&pending](std::shared_ptr<DeferredReply> r) { pending = std::move(r); }));
    auto cubit = makeCubit();
    tap(*cubit);
    auto stopping = cubit->onMicTap(QStringLiteral("sess-1"), QStringLiteral("prov-a"));
    QTRY_VERIFY(pending);
    QVERIFY(cubit->state().transcribing);
    const VoiceState during = cubit->state();
    tap(*cubit);
    QCOMPARE(cubit->state(), during);
    QCOMPARE(recorder_->starts, 1);
    QVERIFY(pending);
    pending->send(transcribed("done"));
    await(std::move(stopping));
    QVERIFY(!cubit->state().transcribing);
    QCOMPARE(transcriptions(), 1);
  }

  void theTemporaryRecordingIsDeleted() {
    server_->canned("POST", "/api/v1/chat/transcribe", transcribed("x"));
    auto cubit = makeCubit();
    QSignalSpy deleted(cubit.get(), &VoiceInputCubit::recordingDeleted);
    tap(*cubit);
    const QString path = recorder_->path;
    tap(*cubit);
    if (deleted.isEmpty()) QVERIFY(deleted.wait());
    QCOMPARE(deleted[0][0].toString(), path);
    QVERIFY(!QFile::exists(path));
    QVERIFY(QDir(temp_->path()).isEmpty());
  }

  void recorderFailures_data() {
    QTest::addColumn<QString>("failure");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("logLine");
    QTest::newRow("no permission") << "permission"
                                   << "Microphone permission is required for voice input."
                                   << "";
    QTest::newRow("cannot start") << "start"
                                  << "Could not start recording."
                                  << "[ChatInputField] start recording failed: device busy";
    QTest::newRow("no file") << "file"
                             << "Recording failed — no audio captured."
                             << "";
    QTest::newRow("no samples") << "empty"
                                << "Recording was empty."
                                << "";
  }
  void recorderFailures() {
    QFETCH(QString, failure);
    QFETCH(QString, message);
    QFETCH(QString, logLine);
    auto cubit = makeCubit();
    recorder_->permission = failure != QLatin1String("permission");
    recorder_->failStart = failure == QLatin1String("start");
    recorder_->noFile = failure == QLatin1String("file");
    if (failure == QLatin1String("empty")) recorder_->samples.clear();
    QSignalSpy messages(cubit.get(), &VoiceInputCubit::message);
    LogCapture log;
    tap(*cubit);
    if (cubit->state().recording) tap(*cubit);
    QCOMPARE(messages.size(), 1);
    QCOMPARE(messages[0][0].toString(), message);
    if (!logLine.isEmpty()) QVERIFY(log.contains(logLine));
    QCOMPARE(transcriptions(), 0);
    QCOMPARE(cubit->state().route, VoiceRoute::Untried);
    QVERIFY(!cubit->state().recording);
  }

  void onDeviceFailures() {
    server_->canned("POST", "/api/v1/chat/transcribe", notTranscribed());
    auto cubit = makeCubit();
    tap(*cubit);
    tap(*cubit);
    QCOMPARE(cubit->state().route, VoiceRoute::OnDevice);
    QSignalSpy messages(cubit.get(), &VoiceInputCubit::message);
    LogCapture log;
    speech_->failListen = true;
    tap(*cubit);
    QVERIFY(log.contains(QStringLiteral("[ChatInputField] on-device listen failed: audio busy")));
    QCOMPARE(messages.last()[0].toString(), QStringLiteral("On-device dictation failed to start."));
    QVERIFY(!cubit->state().listening);
    QCOMPARE(cubit->state().route, VoiceRoute::Unavailable);
    // Unavailable: the next tap records for the service again.
    tap(*cubit);
    QVERIFY(cubit->state().recording);
  }

  void disposingWhileListeningCancelsTheRecogniser() {
    server_->canned("POST", "/api/v1/chat/transcribe", notTranscribed());
    auto cubit = makeCubit();
    tap(*cubit);
    tap(*cubit);
    tap(*cubit);
    QVERIFY(cubit->state().listening);
    cubit.reset();
    QCOMPARE(speech_->cancels, 1);
    // A composer that was not listening leaves the shared recogniser alone.
    auto idle = makeCubit();
    idle.reset();
    QCOMPARE(speech_->cancels, 1);
  }

  void micButtonInTheComposer() {
    server_->canned("GET", "/api/v1/llm-profiles", FakeResponse::json(200, Json::array()));
    server_->canned("POST", "/api/v1/chat/transcribe", transcribed("from the service"));
    MemoryPreferences prefs;
    FakeRecorder* recorder = nullptr;
    installComposerPickers({.preferences = &prefs,
                            .makeRecorder =
                                [&recorder] {
                                  auto r = std::make_unique<FakeRecorder>();
                                  recorder = r.get();
                                  return r;
                                },
                            .speech = speech_,
                            .clock = clock_,
                            .tempDir = temp_->path()});
    QWidget window;
    auto* snacks = new SnackBarHost(&window);
    auto* v = new QVBoxLayout(&window);
    auto* field = new ChatInputField({}, &window);
    v->addWidget(field);
    window.resize(700, 300);
    window.show();
    QTRY_VERIFY(field->modelsLoaded());
    MicButton* mic = ComposerExtras::of(*field)->micButton();
    QVERIFY(mic != nullptr);
    QVERIFY(mic->isVisible());
    QCOMPARE(mic->button()->toolTip(), QStringLiteral("Speak instead of typing"));
    field->textBox()->setPlainText(QStringLiteral("Hello"));
    VoiceInputCubit* voice = ComposerExtras::of(*field)->voice();
    mic->button()->click();
    QTRY_VERIFY(voice->state().recording);
    QVERIFY(mic->elapsedLabel()->isVisible());
    mic->button()->click();
    QTRY_COMPARE(field->textBox()->toPlainText(), QStringLiteral("Hello from the service"));
    QCOMPARE(field->textBox()->textCursor().position(), field->textBox()->toPlainText().size());
    QVERIFY(!mic->elapsedLabel()->isVisible());
    QVERIFY(recorder != nullptr);

    // A failed dictation leaves the text alone and says why where the user is.
    recorder->permission = false;
    mic->button()->click();
    QTRY_COMPARE(snacks->currentText(), QStringLiteral("Microphone permission is required for voice input."));
    QCOMPARE(field->textBox()->toPlainText(), QStringLiteral("Hello from the service"));
  }

  void renders_data() {
    QTest::addColumn<QString>("scene");
    QTest::addColumn<bool>("dark");
    for (const char* scene : {"idle", "recording", "transcribing"}) {
      QTest::addRow("%s-light", scene) << QString::fromLatin1(scene) << false;
      QTest::addRow("%s-dark", scene) << QString::fromLatin1(scene) << true;
    }
  }
  void renders() {
    QFETCH(QString, scene);
    QFETCH(bool, dark);
    AppTheme::apply(dark ? AppTheme::dark() : AppTheme::light());
    QWidget host;
    host.setAutoFillBackground(true);
    auto* v = new QVBoxLayout(&host);
    auto* mic = new MicButton(&host);
    v->addWidget(mic);
    VoiceState state;
    state.recording = scene == QLatin1String("recording");
    state.transcribing = scene == QLatin1String("transcribing");
    state.elapsedSeconds = 83;
    mic->setState(state);
    host.resize(140, 48);
    host.show();
    QCoreApplication::processEvents();
    QCOMPARE(mic->spinner()->isVisible(), state.transcribing);
    QCOMPARE(mic->elapsedLabel()->isVisible(), state.recording);
    if (state.recording) QCOMPARE(mic->elapsedLabel()->text(), QStringLiteral("01:23"));
    QVERIFY(saveRender(&host, QStringLiteral("composer-gallery"),
                       QStringLiteral("mic-%1-%2").arg(scene, dark ? "dark" : "light")));
  }
};

HV_TEST_MAIN(VoiceInputTest)
#include "test_voice_input.moc"
