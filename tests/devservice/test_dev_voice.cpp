// Under `make run` the development service offers three LLM profiles: the first one's
// models transcribe speech (with the on-device recogniser), the second one's do not, so
// both ways of the composer's dictation can be tried against it.
#include "api/vi_ro_zedi_llm_profiles.h"
#include "api/vi_ro_zedi_preferences.h"
#include "async_test.h"
#include "dev_service_process.h"
#include "fake_backend.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include "test_main.h"

using namespace hv;
using test::await;

class DevVoiceTest : public QObject {
  Q_OBJECT
  test::DevServiceProcess service_;
  std::optional<test::BackendOverride> client_;

  QByteArray spoken(const QString& text) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("s.wav"));
    QProcess espeak;
    espeak.start(QStandardPaths::findExecutable(QStringLiteral("espeak-ng")),
                 {QStringLiteral("-v"), QStringLiteral("en-us"), QStringLiteral("-s"), QStringLiteral("140"),
                  QStringLiteral("-w"), path, text});
    if (!espeak.waitForFinished(30000)) return {};
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }

 private slots:
  void initTestCase() {
    QVERIFY2(service_.start(), qPrintable(service_.failure()));
    client_.emplace(service_.baseUrl(), QStringLiteral("dev-token"));
  }
  void cleanupTestCase() { client_.reset(); }

  void profilesToPickFrom() {
    const QList<Json> profiles = await(ViRoZedi::fetchLlmProfiles());
    QCOMPARE(profiles.size(), 3);
    QCOMPARE(profiles[0].value("provider", std::string()), std::string("cloud-hv"));
    QCOMPARE(profiles[1].value("provider", std::string()), std::string("local-mix"));
    QCOMPARE(profiles[2].value("provider", std::string()), std::string("openai"));
    QVERIFY(profiles[1]["modelsList"].size() > 8);  // the model menu offers its search
  }
  void theProviderTestAnswersFromTheUrl() {
    const Json ok = await(ViRoZedi::testLlmProvider(
        Json{{"inferenceUrl", "https://api.openai.com/v1"}, {"provider", "openai"}, {"modelName", "gpt-4o"}}));
    QCOMPARE(ok.value("success", false), true);
    QVERIFY(ok["models"].size() > 1);
    const Json failed =
        await(ViRoZedi::testLlmProvider(Json{{"inferenceUrl", "https://fail.example/v1"}, {"apiKey", "k"}}));
    QCOMPARE(failed.value("success", true), false);
    QCOMPARE(failed.value("message", std::string()), std::string("Connection refused by fail.example"));
  }

  void theFirstProfileTranscribesTheSecondDoesNot() {
    const QByteArray wav = spoken(QStringLiteral("open the project"));
    QVERIFY2(wav.startsWith("RIFF"), "espeak-ng could not speak");
    QVERIFY(await(ViRoZedi::saveLlmSelection(QStringLiteral("cloud-hv"), QStringLiteral("hv-swift"))));
    const std::optional<QString> heard = await(ViRoZedi::transcribeAudio(wav, QStringLiteral("s1")));
    QVERIFY(heard);
    QVERIFY2(heard->contains(QStringLiteral("project")), qPrintable(*heard));

    QVERIFY(await(ViRoZedi::saveLlmSelection(QStringLiteral("local-mix"), QStringLiteral("mix-7b"))));
    QVERIFY(!await(ViRoZedi::transcribeAudio(wav, QStringLiteral("s1"))));
    // Not a recording at all.
    QVERIFY(await(ViRoZedi::saveLlmSelection(QStringLiteral("cloud-hv"), QStringLiteral("hv-swift"))));
    QVERIFY(!await(ViRoZedi::transcribeAudio(QByteArray("RIFF"), QString())));
  }
};

HV_TEST_MAIN(DevVoiceTest)
#include "test_dev_voice.moc"
