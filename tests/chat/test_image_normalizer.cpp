// Image sniffing and normalisation for vision models: which bytes pass untouched, which
// are re-encoded, shrunk or turned into JPEG, and that the worker hands results back.
#include "chat/image_normalizer.h"
#include "image_fixtures.h"

#include <QImageReader>
#include <QTest>

#include "test_main.h"

using namespace hv;
using namespace hv::test;

namespace {

QByteArray withHeader(std::initializer_list<unsigned char> head, int total = 16) {
  QByteArray bytes;
  for (unsigned char c : head) bytes.append(static_cast<char>(c));
  bytes.append(QByteArray(std::max<qsizetype>(0, total - bytes.size()), '\0'));
  return bytes;
}

QSize sizeOf(const QByteArray& bytes) { return QImage::fromData(bytes).size(); }

}  // namespace

class ImageNormalizerTest : public QObject {
  Q_OBJECT
 private slots:
  void sniff_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("type");
    QTest::newRow("png") << withHeader({0x89, 0x50, 0x4E, 0x47}) << "image/png";
    QTest::newRow("jpeg") << withHeader({0xFF, 0xD8, 0xFF, 0xE0}) << "image/jpeg";
    QTest::newRow("gif") << withHeader({'G', 'I', 'F', '8', '9', 'a'}) << "image/gif";
    QTest::newRow("webp") << withHeader({'R', 'I', 'F', 'F', 1, 2, 3, 4, 'W', 'E', 'B', 'P'}) << "image/webp";
    QTest::newRow("riff but wave") << withHeader({'R', 'I', 'F', 'F', 1, 2, 3, 4, 'W', 'A', 'V', 'E'}) << "";
    QTest::newRow("bmp") << withHeader({'B', 'M'}) << "image/bmp";
    QTest::newRow("tiff little-endian") << withHeader({0x49, 0x49, 0x2A, 0x00}) << "image/tiff";
    QTest::newRow("tiff big-endian") << withHeader({0x4D, 0x4D, 0x00, 0x2A}) << "image/tiff";
    QTest::newRow("text") << QByteArray("hello world, not an image") << "";
    QTest::newRow("png header but 11 bytes") << withHeader({0x89, 0x50, 0x4E, 0x47}, 11) << "";
    QTest::newRow("empty") << QByteArray() << "";
  }
  void sniff() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, type);
    QCOMPARE(sniffImageMime(bytes).value_or(QString()), type);
  }

  void jpegWithinLimitIsUntouched() {
    // About 3 MB of JPEG: kept byte for byte, never decoded.
    QByteArray jpeg;
    for (int side = 600; jpeg.size() < 3'000'000; side += 40) jpeg = encoded(noiseImage(side, side), "jpeg", 100);
    QVERIFY(jpeg.size() <= 4'194'304);
    const NormalizedImage out = normalizeForVision(jpeg, QStringLiteral("image/jpeg"));
    QCOMPARE(out, (NormalizedImage{jpeg, QStringLiteral("image/jpeg"), false}));
  }

  void keptFormatsTakeTheSniffedType_data() {
    QTest::addColumn<QByteArray>("format");
    QTest::addColumn<QString>("type");
    QTest::newRow("png named jpeg") << QByteArray("png") << "image/png";
    QTest::newRow("gif") << QByteArray("gif") << "image/gif";
    if (QImageReader::supportedImageFormats().contains("webp"))
      QTest::newRow("webp") << QByteArray("webp") << "image/webp";
  }
  void keptFormatsTakeTheSniffedType() {
    QFETCH(QByteArray, format);
    QFETCH(QString, type);
    const QByteArray bytes = format == "gif" ? tinyGif() : encoded(gradientImage(64, 48), format.constData());
    QVERIFY(!bytes.isEmpty());
    const NormalizedImage out = normalizeForVision(bytes, QStringLiteral("image/jpeg"));
    QCOMPARE(out, (NormalizedImage{bytes, type, false}));
  }

  void bmpAndTiffBecomePng_data() {
    QTest::addColumn<QByteArray>("format");
    QTest::newRow("bmp") << QByteArray("bmp");
    QVERIFY2(QImageReader::supportedImageFormats().contains("tiff"), "the TIFF image plugin is missing");
    QTest::newRow("tiff") << QByteArray("tiff");
  }
  void bmpAndTiffBecomePng() {
    QFETCH(QByteArray, format);
    // A 200 KB BMP: small, yet never sent as it is.
    const QByteArray bytes = encoded(gradientImage(260, 260), format.constData());
    const NormalizedImage out = normalizeForVision(bytes, QStringLiteral("image/") + QString::fromLatin1(format));
    QCOMPARE(out.mimeType, QStringLiteral("image/png"));
    QVERIFY(out.converted);
    QCOMPARE(sniffImageMime(out.bytes).value_or(QString()), QStringLiteral("image/png"));
    QCOMPARE(sizeOf(out.bytes), QSize(260, 260));
  }

  // The re-encoded PNG is given up as soon as it passes the limit; one of exactly the
  // limit's size still counts as fitting.
  void reencodedPngFitsUpToTheLastByte() {
    const QImage image = noiseImage(300, 200);
    const QByteArray bmp = encoded(image, "bmp");
    const qint64 pngSize = encoded(image, "png").size();
    const NormalizedImage fits = normalizeForVision(bmp, QStringLiteral("image/bmp"), pngSize);
    QCOMPARE(fits.mimeType, QStringLiteral("image/png"));
    QCOMPARE(fits.bytes.size(), pngSize);
    const NormalizedImage over = normalizeForVision(bmp, QStringLiteral("image/bmp"), pngSize - 1);
    QCOMPARE(over.mimeType, QStringLiteral("image/jpeg"));
    QCOMPARE(sizeOf(over.bytes), QSize(300, 200));
  }

  void largePngIsShrunkAndTurnedIntoJpeg() {
    // A 4000 × 3000 photo-like PNG far over 4 MB, and still over it at 2048 × 1536.
    const QByteArray png = encoded(noiseImage(4000, 3000), "png");
    QVERIFY(png.size() > 4'194'304);
    const NormalizedImage out = normalizeForVision(png, QStringLiteral("image/png"));
    QCOMPARE(out.mimeType, QStringLiteral("image/jpeg"));
    QVERIFY(out.converted);
    QCOMPARE(sizeOf(out.bytes), QSize(2048, 1536));
  }

  void tallImageIsShrunkByItsHeight() {
    const QByteArray png = encoded(noiseImage(1200, 3000), "png");
    const NormalizedImage out = normalizeForVision(png, QStringLiteral("image/png"), 1'000'000);
    QVERIFY(out.converted);
    const QSize size = sizeOf(out.bytes);
    QCOMPARE(size.height(), 2048);
    QVERIFY(qAbs(size.width() - 819) <= 1);
  }

  void oversizedPngThatShrinksWellStaysPng() {
    // Over the (here smaller) limit as it is, within it once shrunk: PNG again.
    const QByteArray png = encoded(noiseImage(2600, 300), "png");
    const qint64 limit = png.size() - 1;
    const NormalizedImage out = normalizeForVision(png, QStringLiteral("image/png"), limit);
    QCOMPARE(out.mimeType, QStringLiteral("image/png"));
    QVERIFY(out.converted);
    QVERIFY(out.bytes.size() <= limit);
    QCOMPARE(sizeOf(out.bytes).width(), 2048);
  }

  void bytesThatAreNoImageAreUntouched_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("expectedType");
    QTest::newRow("no signature keeps the given type") << QByteArray(5000, 'x') << "image/png";
    QByteArray broken = withHeader({'B', 'M'}, 4000);
    QTest::newRow("bmp signature that does not decode") << broken << "image/bmp";
  }
  void bytesThatAreNoImageAreUntouched() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, expectedType);
    const NormalizedImage out = normalizeForVision(bytes, QStringLiteral("image/png"));
    QCOMPARE(out, (NormalizedImage{bytes, expectedType, false}));
  }

  void workerHandsTheResultBack() {
    const QByteArray bmp = encoded(gradientImage(40, 30), "bmp");
    QFuture<NormalizeOutcome> future = startNormalizeForVision({bmp, QStringLiteral("image/bmp")});
    future.waitForFinished();
    const NormalizeOutcome outcome = future.result();
    QVERIFY(outcome.image.has_value());
    QCOMPARE(outcome.image->mimeType, QStringLiteral("image/png"));
    QVERIFY(outcome.error.isEmpty());
  }
};

HV_TEST_GUILESS_MAIN(ImageNormalizerTest)
#include "test_image_normalizer.moc"
