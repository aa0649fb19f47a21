// The streaming multipart reader: the same parts whatever the pieces the body arrives in.
#include "services/lan_share/multipart_reader.h"

#include <QTest>

#include "test_main.h"

using namespace hv::lan;

namespace {

struct Part {
  QString fileName;
  QByteArray bytes;
};

/// Feeds `body` in pieces of `piece` bytes; the parts read, or none when the reader failed.
std::optional<QList<Part>> readAll(const QByteArray& body, qsizetype piece) {
  MultipartReader reader("XyZ");
  QList<Part> parts;
  reader.onPartBegin = [&](const MultipartReader::Headers& h) {
    parts.append({MultipartReader::fileNameOf(h), {}});
    return true;
  };
  reader.onPartData = [&](QByteArrayView bytes) {
    parts.last().bytes.append(bytes.data(), bytes.size());
    return true;
  };
  reader.onPartEnd = [] { return true; };
  for (qsizetype at = 0; at < body.size(); at += piece)
    if (!reader.feed(QByteArrayView(body.constData() + at, std::min(piece, body.size() - at)))) return std::nullopt;
  if (!reader.isComplete()) return std::nullopt;
  return parts;
}

const QByteArray kBody =
    "preamble line\r\n"
    "--XyZ\r\n"
    "Content-Disposition: form-data; name=\"file\"; filename=\"a.txt\"\r\n"
    "Content-Type: text/plain\r\n\r\n"
    "alpha\r\n-\r\n--Xy\r\n--X\r\n"
    "--XyZ\r\n"
    "content-disposition: form-data; name=\"note\"\r\n\r\n"
    "a field\r\n"
    "--XyZ\r\n"
    "Content-Disposition: form-data; name=\"file\"; filename=\"C:\\\\photos\\\\b.jpg\"\r\n\r\n"
    "\r\n"
    "--XyZ--\r\n"
    "epilogue";

}  // namespace

class MultipartReaderTest : public QObject {
  Q_OBJECT
 private slots:
  void sameResultForEveryPieceSize_data() {
    QTest::addColumn<int>("piece");
    for (int p : {1, 2, 3, 5, 7, 13, 64, 4096}) QTest::newRow(qPrintable(QString::number(p))) << p;
  }
  void sameResultForEveryPieceSize() {
    QFETCH(int, piece);
    const auto parts = readAll(kBody, piece);
    QVERIFY(parts);
    QCOMPARE(parts->size(), 3);
    QCOMPARE((*parts)[0].fileName, QString("a.txt"));
    QCOMPARE((*parts)[0].bytes, QByteArray("alpha\r\n-\r\n--Xy\r\n--X"));
    QCOMPARE((*parts)[1].fileName, QString());
    QCOMPARE((*parts)[1].bytes, QByteArray("a field"));
    QCOMPARE((*parts)[2].fileName, QString("b.jpg"));
    QCOMPARE((*parts)[2].bytes, QByteArray());
  }

  void truncatedBodyIsNotComplete() { QVERIFY(!readAll(kBody.left(kBody.indexOf("--XyZ--")), 10)); }

  void boundaryOf_data() {
    QTest::addColumn<QByteArray>("contentType");
    QTest::addColumn<QByteArray>("boundary");
    QTest::newRow("plain") << QByteArray("multipart/form-data; boundary=abc") << QByteArray("abc");
    QTest::newRow("quoted") << QByteArray("Multipart/Form-Data; charset=utf-8; boundary=\"a b\"") << QByteArray("a b");
    QTest::newRow("missing") << QByteArray("multipart/form-data") << QByteArray();
    QTest::newRow("other type") << QByteArray("application/json; boundary=abc") << QByteArray();
    QTest::newRow("too long") << QByteArray("multipart/form-data; boundary=" + QByteArray(71, 'x')) << QByteArray();
  }
  void boundaryOf() {
    QFETCH(QByteArray, contentType);
    QFETCH(QByteArray, boundary);
    QCOMPARE(MultipartReader::boundaryOf(contentType).value_or(QByteArray()), boundary);
  }

  void fileNameOf_data() {
    QTest::addColumn<QByteArray>("disposition");
    QTest::addColumn<QString>("name");
    QTest::newRow("quoted") << QByteArray("form-data; name=\"file\"; filename=\"photo.jpg\"") << "photo.jpg";
    QTest::newRow("folders") << QByteArray("form-data; filename=\"dir/sub/photo.jpg\"") << "photo.jpg";
    QTest::newRow("backslashes") << QByteArray("form-data; filename=\"C:\\a\\b.txt\"") << "b.txt";
    QTest::newRow("unquoted") << QByteArray("form-data; filename=x.txt; size=3") << "x.txt";
    QTest::newRow("padded") << QByteArray("form-data; filename=\"  spaced.txt \"") << "spaced.txt";
    QTest::newRow("none") << QByteArray("form-data; name=\"file\"") << "";
    QTest::newRow("utf-8") << QByteArray("form-data; filename=\"caf\xc3\xa9.txt\"")
                           << QString::fromUtf8("caf\xc3\xa9.txt");
  }
  void fileNameOf() {
    QFETCH(QByteArray, disposition);
    QFETCH(QString, name);
    QCOMPARE(MultipartReader::fileNameOf({{"Content-Disposition", disposition}}), name);
  }
};

HV_TEST_GUILESS_MAIN(MultipartReaderTest)
#include "test_multipart_reader.moc"
