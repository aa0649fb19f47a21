// The WAV files of voice input (our RIFF header, reading others' files), the conversion
// to what the recogniser hears, and the real on-device recogniser hearing speech
// synthesised by espeak-ng.
#include "async_test.h"
#include "chat/audio_feed.h"
#include "chat/pcm_resampler.h"
#include "chat/pocketsphinx_recognizer.h"
#include "chat/wav_file.h"

#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <cmath>

#include "test_main.h"

using namespace hv;
using namespace hv::test;

namespace {

QByteArray pcm16(const QList<int>& samples) {
  QByteArray out;
  for (int s : samples) {
    char b[2];
    qToLittleEndian<qint16>(static_cast<qint16>(s), b);
    out.append(b, 2);
  }
  return out;
}

QList<int> samplesOf(const QByteArray& pcm) {
  QList<int> out;
  for (qsizetype i = 0; i + 1 < pcm.size(); i += 2) out << qFromLittleEndian<qint16>(pcm.constData() + i);
  return out;
}

// Speaks `text` into a WAV file with espeak-ng.
QString speak(const QString& dir, const QString& text) {
  const QString espeak = QStandardPaths::findExecutable(QStringLiteral("espeak-ng"));
  if (espeak.isEmpty()) return {};
  const QString path = dir + QStringLiteral("/spoken.wav");
  QProcess process;
  process.start(espeak, {QStringLiteral("-v"), QStringLiteral("en-us"), QStringLiteral("-s"), QStringLiteral("140"),
                         QStringLiteral("-w"), path, text});
  if (!process.waitForFinished(30000) || process.exitCode() != 0) return {};
  return path;
}

}  // namespace

class SpeechRecognizerTest : public QObject {
  Q_OBJECT
 private slots:
  void headerIsStandardRiff() {
    const QByteArray h = wavHeader(44100, 2, 16, 1000);
    QCOMPARE(h.size(), 44);
    QCOMPARE(h.left(4), QByteArray("RIFF"));
    QCOMPARE(qFromLittleEndian<quint32>(h.constData() + 4), 1036u);
    QCOMPARE(h.mid(8, 8), QByteArray("WAVEfmt "));
    QCOMPARE(qFromLittleEndian<quint16>(h.constData() + 20), quint16(1));  // PCM
    QCOMPARE(qFromLittleEndian<quint16>(h.constData() + 22), quint16(2));
    QCOMPARE(qFromLittleEndian<quint32>(h.constData() + 24), 44100u);
    QCOMPARE(qFromLittleEndian<quint32>(h.constData() + 28), 176400u);  // bytes per second
    QCOMPARE(qFromLittleEndian<quint16>(h.constData() + 32), quint16(4));
    QCOMPARE(qFromLittleEndian<quint16>(h.constData() + 34), quint16(16));
    QCOMPARE(h.mid(36, 4), QByteArray("data"));
    QCOMPARE(qFromLittleEndian<quint32>(h.constData() + 40), 1000u);
  }

  void writerFillsInTheSizesOnClose() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("r.wav"));
    {
      WavFileWriter writer(path, 44100, 2);
      QVERIFY(writer.openFile());
      QCOMPARE(writer.write(pcm16({1, 2, 3, 4})), qint64(8));
      QCOMPARE(writer.write(pcm16({5, 6})), qint64(4));
    }  // closing writes the sizes
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    QCOMPARE(bytes.size(), 44 + 12);
    // A file already there (or a link planted at the predictable name) is not written.
    QVERIFY(QFile::link(dir.filePath(QStringLiteral("victim")), dir.filePath(QStringLiteral("planted.wav"))));
    WavFileWriter planted(dir.filePath(QStringLiteral("planted.wav")), 44100, 2);
    QVERIFY(!planted.openFile());
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("victim"))));
    WavFileWriter again(path, 44100, 2);
    QVERIFY(!again.openFile());
    const auto info = parseWav(bytes);
    QVERIFY(info);
    QCOMPARE(info->sampleRate, 44100);
    QCOMPARE(info->channels, 2);
    QCOMPARE(info->dataOffset, qint64(44));
    QCOMPARE(info->dataSize, qint64(12));
    QCOMPARE(samplesOf(bytes.mid(44)), (QList<int>{1, 2, 3, 4, 5, 6}));
  }

  void readingOthersFiles_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<qint64>("dataSize");
    const QByteArray ours = wavHeader(22050, 1, 16, 4) + pcm16({7, 8});
    QTest::newRow("ours") << ours << true << qint64(4);
    // A "LIST" chunk of odd size (padded) before the data.
    QByteArray listed =
        ours.left(36) + QByteArray("LIST") + QByteArray("\x03\x00\x00\x00", 4) + "abc" + '\0' + ours.mid(36);
    listed.replace(4, 4, QByteArray("\x00\x00\x00\x00", 4));
    QTest::newRow("extra chunk") << listed << true << qint64(4);
    // A streaming encoder's "unknown" length is cut to what is there.
    QByteArray streamed = ours;
    streamed.replace(40, 4, QByteArray("\xff\xff\xff\x7f", 4));
    QTest::newRow("length unknown") << streamed << true << qint64(4);
    QTest::newRow("not RIFF") << QByteArray("OggS....") << false << qint64(0);
    QByteArray floaty = ours;
    floaty[20] = 3;  // IEEE float
    QTest::newRow("float samples") << floaty << false << qint64(0);
    QTest::newRow("truncated header") << ours.left(30) << false << qint64(0);
  }
  void readingOthersFiles() {
    QFETCH(QByteArray, bytes);
    QFETCH(bool, ok);
    QFETCH(qint64, dataSize);
    const auto info = parseWav(bytes);
    QCOMPARE(info.has_value(), ok);
    if (ok) QCOMPARE(info->dataSize, dataSize);
  }

  void resamplerAveragesAndInterpolates() {
    // Stereo at 32 kHz to mono at 16 kHz: every other averaged frame.
    MonoResampler down(32000, 2, 16000);
    QCOMPARE(samplesOf(down.push(pcm16({100, 300, 10, 10, 200, 400, 20, 20}))), (QList<int>{200, 300}));
    // 8 kHz to 16 kHz: halfway points appear, also across chunk joins.
    MonoResampler up(8000, 1, 16000);
    QList<int> out = samplesOf(up.push(pcm16({0, 100})));
    out += samplesOf(up.push(pcm16({200})));
    QCOMPARE(out, (QList<int>{0, 50, 100, 150}));
    // A split frame waits for its other half; the last sample of a chunk comes out with
    // the next one, which it is interpolated towards.
    MonoResampler same(16000, 2, 16000);
    QCOMPARE(same.push(pcm16({10})).size(), 0);
    QList<int> joined = samplesOf(same.push(pcm16({30, 4, 6})));
    joined += samplesOf(same.push(pcm16({8, 8})));
    QCOMPARE(joined, (QList<int>{20, 5}));
  }

  void recogniserHearsSynthesisedSpeech() {
    QTemporaryDir dir;
    const QString wav = speak(dir.path(), QStringLiteral("open the project"));
    QVERIFY2(!wav.isEmpty(), "espeak-ng (installed by scripts/install-deps.sh) could not speak");
    PocketSphinxRecognizer recognizer(
        {.modelDir = {}, .makeFeed = [wav] { return std::make_unique<WavFileFeed>(wav); }});
    QVERIFY2(await(recognizer.initialize()), "the pocketsphinx US-English model is missing");
    QStringList finals;
    QSignalSpy ended(&recognizer, &PocketSphinxRecognizer::listeningEnded);
    await(recognizer.listen([&finals](const SpeechResult& result) {
      if (result.final) finals << result.words;
    }));
    QVERIFY(ended.wait(60000));
    const QString heard = finals.join(QLatin1Char(' '));
    qDebug() << "heard:" << heard;
    // Recognition of synthetic speech is modest; "project" is the word it reliably hears.
    QVERIFY2(heard.split(QLatin1Char(' ')).contains(QStringLiteral("project")), qPrintable(heard));
  }

  void missingModelIsUnavailable() {
    PocketSphinxRecognizer recognizer({.modelDir = QStringLiteral("/nonexistent/model")});
    QVERIFY(!await(recognizer.initialize()));
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, await(recognizer.listen([](const SpeechResult&) {})));
  }
};

HV_TEST_MAIN(SpeechRecognizerTest)
#include "test_speech_recognizer.moc"
