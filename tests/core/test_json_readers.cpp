#include "core/json.h"
#include "core/json_limits.h"

#include <QTest>

#include "test_main.h"

using namespace hv;

class JsonReadersTest : public QObject {
  Q_OBJECT
 private slots:
  void integerRule_data() {
    QTest::addColumn<QByteArray>("doc");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<qint64>("value");
    QTest::newRow("integer") << QByteArray(R"({"n":1})") << true << qint64(1);
    QTest::newRow("negative") << QByteArray(R"({"n":-7})") << true << qint64(-7);
    QTest::newRow("big") << QByteArray(R"({"n":1700000000000})") << true << qint64(1700000000000);
    QTest::newRow("one point zero fails") << QByteArray(R"({"n":1.0})") << false << qint64(0);
    QTest::newRow("fraction fails") << QByteArray(R"({"n":1.5})") << false << qint64(0);
    QTest::newRow("exponent fails") << QByteArray(R"({"n":1e3})") << false << qint64(0);
    QTest::newRow("text fails") << QByteArray(R"({"n":"1"})") << false << qint64(0);
    QTest::newRow("bool fails") << QByteArray(R"({"n":true})") << false << qint64(0);
    QTest::newRow("absent") << QByteArray(R"({})") << true << qint64(-1);
    QTest::newRow("null is absent") << QByteArray(R"({"n":null})") << true << qint64(-1);
  }
  void integerRule() {
    QFETCH(QByteArray, doc);
    QFETCH(bool, ok);
    QFETCH(qint64, value);
    const Json obj = json::parseObject(doc);
    if (!ok) {
      QVERIFY_THROWS_EXCEPTION(JsonFormatError, (void)json::optInteger(obj, "n"));
      return;
    }
    QCOMPARE(json::integer(obj, "n", -1), value);
  }

  void textRules_data() {
    QTest::addColumn<QByteArray>("doc");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<bool>("present");
    QTest::newRow("text") << QByteArray(R"({"t":"hi"})") << true << true;
    QTest::newRow("empty text") << QByteArray(R"({"t":""})") << true << true;
    QTest::newRow("absent") << QByteArray(R"({})") << true << false;
    QTest::newRow("null") << QByteArray(R"({"t":null})") << true << false;
    QTest::newRow("number fails") << QByteArray(R"({"t":3})") << false << false;
    QTest::newRow("list fails") << QByteArray(R"({"t":["a"]})") << false << false;
    QTest::newRow("object fails") << QByteArray(R"({"t":{}})") << false << false;
  }
  void textRules() {
    QFETCH(QByteArray, doc);
    QFETCH(bool, ok);
    QFETCH(bool, present);
    const Json obj = json::parseObject(doc);
    if (!ok) {
      QVERIFY_THROWS_EXCEPTION(JsonFormatError, (void)json::optText(obj, "t"));
      return;
    }
    QCOMPARE(json::optText(obj, "t").has_value(), present);
  }

  void requiredTextMissingFails() {
    const Json obj = json::parseObject(R"({"a":"x"})");
    QCOMPARE(json::requireText(obj, "a"), QStringLiteral("x"));
    QVERIFY_THROWS_EXCEPTION(JsonFormatError, (void)json::requireText(obj, "b"));
  }

  void textList_data() {
    QTest::addColumn<QByteArray>("doc");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("list") << QByteArray(R"({"l":["a","b"]})") << true << QStringList{"a", "b"};
    QTest::newRow("empty") << QByteArray(R"({"l":[]})") << true << QStringList{};
    QTest::newRow("absent") << QByteArray(R"({})") << true << QStringList{};
    QTest::newRow("mixed fails") << QByteArray(R"({"l":["a",1]})") << false << QStringList{};
    QTest::newRow("not a list fails") << QByteArray(R"({"l":"a"})") << false << QStringList{};
  }
  void textList() {
    QFETCH(QByteArray, doc);
    QFETCH(bool, ok);
    QFETCH(QStringList, expected);
    const Json obj = json::parseObject(doc);
    if (!ok) {
      QVERIFY_THROWS_EXCEPTION(JsonFormatError, (void)json::textList(obj, "l"));
      return;
    }
    QCOMPARE(json::textList(obj, "l"), expected);
  }

  void timestampRule_data() {
    QTest::addColumn<QByteArray>("doc");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<qint64>("epochMs");
    const qint64 t = 1700000000123;
    QTest::newRow("integer ms") << QByteArray(R"({"ts":1700000000123})") << true << t;
    QTest::newRow("numeric text") << QByteArray(R"({"ts":"1700000000123"})") << true << t;
    QTest::newRow("iso utc") << QByteArray(R"({"ts":"2023-11-14T22:13:20.123Z"})") << true << t;
    QTest::newRow("iso offset") << QByteArray(R"({"ts":"2023-11-15T00:13:20.123+02:00"})") << true << t;
    QTest::newRow("iso micro") << QByteArray(R"({"ts":"2023-11-14T22:13:20.123456Z"})") << true << t;
    QTest::newRow("1.0 fails") << QByteArray(R"({"ts":1.0})") << false << qint64(0);
    QTest::newRow("1e3 fails") << QByteArray(R"({"ts":1e3})") << false << qint64(0);
    QTest::newRow("word fails") << QByteArray(R"({"ts":"yesterday"})") << false << qint64(0);
    QTest::newRow("bool fails") << QByteArray(R"({"ts":true})") << false << qint64(0);
  }
  void timestampRule() {
    QFETCH(QByteArray, doc);
    QFETCH(bool, ok);
    QFETCH(qint64, epochMs);
    const Json obj = json::parseObject(doc);
    if (!ok) {
      QVERIFY_THROWS_EXCEPTION(JsonFormatError, (void)json::optTimestamp(obj, "ts"));
      return;
    }
    QCOMPARE(json::optTimestamp(obj, "ts")->toMSecsSinceEpoch(), epochMs);
  }

  void timestampWithoutZoneIsLocalTime() {
    const Json obj = json::parseObject(R"({"ts":"2024-03-01T10:20:30"})");
    const QDateTime dt = *json::optTimestamp(obj, "ts");
    QCOMPARE(dt, QDateTime(QDate(2024, 3, 1), QTime(10, 20, 30), Qt::LocalTime));
  }

  void absentTimestampIsNow() {
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(42);
    QCOMPARE(json::timestamp(json::parseObject("{}"), "ts", now), now);
  }

  void keyOrderAndNumberKindsSurviveARoundTrip() {
    const QByteArray text = R"({"z":1,"a":1.0,"m":"x"})";
    QCOMPARE(json::dump(json::parse(text)), text);
  }

  void malformedInput() {
    QVERIFY(!json::tryParse("{oops").has_value());
    // The parser would stop at a NUL byte and take the object before it.
    QVERIFY(!json::tryParse(QByteArray("{\"a\":1}\0<<", 10)).has_value());
    QVERIFY_THROWS_EXCEPTION(JsonFormatError, json::parse(QByteArray("{\"a\":1}\0<<", 10)));
    QVERIFY_THROWS_EXCEPTION(JsonFormatError, json::parse(QByteArray("1\0:", 3)));
    QVERIFY(json::tryParse(QByteArray("{\"a\":\"\\u0000\"}")).has_value());
    QVERIFY_THROWS_EXCEPTION(JsonFormatError, json::parse("{oops"));
    QVERIFY_THROWS_EXCEPTION(JsonFormatError, json::parseObject("[1]"));
    QVERIFY_THROWS_EXCEPTION(JsonFormatError, (void)json::optText(Json::array(), "a"));
  }

  void nestingLimit_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("accepted");
    const int limit = json::kMaxNestingDepth;
    auto arrays = [](int depth) { return QByteArray(depth, '[') + QByteArray(depth, ']'); };
    auto objects = [](int depth) {
      QByteArray out;
      for (int i = 0; i < depth - 1; ++i) out += "{\"a\":";
      return out + "{}" + QByteArray(depth - 1, '}');
    };
    QTest::newRow("arrays at the limit") << arrays(limit) << true;
    QTest::newRow("arrays one over") << arrays(limit + 1) << false;
    QTest::newRow("objects at the limit") << objects(limit) << true;
    QTest::newRow("objects one over") << objects(limit + 1) << false;
    QTest::newRow("mixed one over") << QByteArray("{\"x\":" + arrays(limit) + "}") << false;
    QTest::newRow("300k arrays") << arrays(300'000) << false;
    // Brackets inside strings, escaped quotes included, are text, not nesting.
    QTest::newRow("brackets in a string") << QByteArray("{\"s\":\"\\\"" + QByteArray(5000, '[') + "\"}") << true;
    QTest::newRow("siblings do not add up")
        << QByteArray("[" + arrays(limit - 1) + "," + arrays(limit - 1) + "]") << true;
  }

  void nestingLimit() {
    QFETCH(QByteArray, text);
    QFETCH(bool, accepted);
    QCOMPARE(json::tryParse(text).has_value(), accepted);
    if (accepted) {
      QVERIFY(!json::dump(json::parse(text)).isEmpty());
    } else {
      QVERIFY_THROWS_EXCEPTION(JsonFormatError, json::parse(text));
    }
  }
};

HV_TEST_GUILESS_MAIN(JsonReadersTest)
#include "test_json_readers.moc"
