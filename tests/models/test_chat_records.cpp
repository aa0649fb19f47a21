#include "models/agent_info.h"
#include "models/chat_session.h"
#include "models/message.h"
#include "models/project_context_ref.h"

#include <QSet>
#include <QTest>

#include <stdexcept>

#include "test_main.h"

using namespace hv;

namespace {
// What reading a record does: gives a value, or fails with one kind of error.
enum class Outcome { Ok, FormatError, RangeError };

Json obj(const QByteArray& text) { return json::parseObject(text); }

// The UTC instant of an ISO text with zone, for expectations.
qint64 utcMs(const char* iso) {
  return QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODateWithMs).toMSecsSinceEpoch();
}
// The instant of a local wall-clock time.
qint64 localMs(int y, int mo, int d, int h, int mi, int s, int ms) {
  return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), Qt::LocalTime).toMSecsSinceEpoch();
}
}  // namespace

Q_DECLARE_METATYPE(Outcome)

class ChatRecordsTest : public QObject {
  Q_OBJECT
 private slots:
  // The shared timestamp rule, through Message ("Invalid timestamp format") and
  // ChatSession ("Invalid date format").
  void timestampRule_data() {
    QTest::addColumn<QByteArray>("value");  // JSON text of the value
    QTest::addColumn<Outcome>("outcome");
    QTest::addColumn<qint64>("epochMs");
    QTest::addColumn<bool>("utc");
    QTest::newRow("integer") << QByteArray("1700000000123") << Outcome::Ok << qint64(1700000000123) << false;
    QTest::newRow("numeric text, same instant")
        << QByteArray("\"1700000000123\"") << Outcome::Ok << qint64(1700000000123) << false;
    QTest::newRow("negative integer") << QByteArray("-1000") << Outcome::Ok << qint64(-1000) << false;
    QTest::newRow("iso with Z") << QByteArray("\"2026-03-04T05:06:07.890Z\"") << Outcome::Ok
                                << utcMs("2026-03-04T05:06:07.890Z") << true;
    QTest::newRow("iso with offset is kept in UTC")
        << QByteArray("\"2026-03-04T07:06:07+02:00\"") << Outcome::Ok << utcMs("2026-03-04T05:06:07Z") << true;
    QTest::newRow("iso with microseconds")
        << QByteArray("\"2026-03-04T05:06:07.890123Z\"") << Outcome::Ok << utcMs("2026-03-04T05:06:07.890Z") << true;
    QTest::newRow("iso without zone is local")
        << QByteArray("\"2026-03-04T05:06:07.250\"") << Outcome::Ok << localMs(2026, 3, 4, 5, 6, 7, 250) << false;
    QTest::newRow("1.0 fails though whole") << QByteArray("1.0") << Outcome::FormatError << qint64(0) << false;
    QTest::newRow("1e3 fails though whole") << QByteArray("1e3") << Outcome::FormatError << qint64(0) << false;
    QTest::newRow("fraction fails") << QByteArray("1700000000123.5") << Outcome::FormatError << qint64(0) << false;
    QTest::newRow("boolean fails") << QByteArray("true") << Outcome::FormatError << qint64(0) << false;
    QTest::newRow("list fails") << QByteArray("[1]") << Outcome::FormatError << qint64(0) << false;
    QTest::newRow("object fails") << QByteArray("{}") << Outcome::FormatError << qint64(0) << false;
    QTest::newRow("unparsable text fails") << QByteArray("\"yesterday\"") << Outcome::FormatError << qint64(0) << false;
    QTest::newRow("out of range") << QByteArray("9000000000000000000") << Outcome::RangeError << qint64(0) << false;
    QTest::newRow("out of range as text")
        << QByteArray("\"-9000000000000000\"") << Outcome::RangeError << qint64(0) << false;
  }
  void timestampRule() {
    QFETCH(QByteArray, value);
    QFETCH(Outcome, outcome);
    QFETCH(qint64, epochMs);
    QFETCH(bool, utc);
    const Json message = obj("{\"id\":\"m\",\"timestamp\":" + value + "}");
    const Json session = obj("{\"id\":\"s\",\"startTime\":" + value + ",\"endTime\":" + value + "}");
    switch (outcome) {
      case Outcome::Ok: {
        const QDateTime t = Message::fromJson(message).timestamp;
        QCOMPARE(t.toMSecsSinceEpoch(), epochMs);
        QCOMPARE(t.timeSpec() == Qt::UTC, utc);
        const ChatSession s = ChatSession::fromJson(session);
        QCOMPARE(s.startTime, t);
        QCOMPARE(s.endTime.value(), t);
        break;
      }
      case Outcome::FormatError: {
        try {
          (void)Message::fromJson(message);
          QFAIL("expected a format error");
        } catch (const JsonFormatError& e) {
          if (value.startsWith('"'))
            QVERIFY(QByteArray(e.what()).startsWith("Invalid date format"));
          else
            QCOMPARE(QByteArray(e.what()), QByteArray("Invalid timestamp format"));
        }
        try {
          (void)ChatSession::fromJson(session);
          QFAIL("expected a format error");
        } catch (const JsonFormatError& e) {
          QVERIFY(QByteArray(e.what()).startsWith("Invalid date format"));
        }
        break;
      }
      case Outcome::RangeError:
        QVERIFY_THROWS_EXCEPTION(std::out_of_range, (void)Message::fromJson(message));
        QVERIFY_THROWS_EXCEPTION(std::out_of_range, (void)ChatSession::fromJson(session));
        break;
    }
  }

  void absentTimestampIsTheTimeOfReading() {
    const QDateTime before = QDateTime::currentDateTime();
    const Message m = Message::fromJson(obj(R"({"id":"m","timestamp":null})"));
    const ChatSession s = ChatSession::fromJson(obj(R"({"id":"s"})"));
    const QDateTime after = QDateTime::currentDateTime();
    QVERIFY(m.timestamp >= before && m.timestamp <= after);
    QVERIFY(s.startTime >= before && s.startTime <= after);
    QVERIFY(!s.endTime);
  }

  void messageFields_data() {
    QTest::addColumn<QByteArray>("doc");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("senderId");
    QTest::addColumn<QString>("sessionId");
    QTest::addColumn<QString>("content");
    QTest::addColumn<bool>("isRead");
    QTest::addColumn<QString>("messageType");
    QTest::newRow("all given") << QByteArray(R"({"id":"m1","senderId":"u1","sessionId":"s1","content":"hi",)"
                                             R"("timestamp":1,"isRead":true,"messageType":"agent"})")
                               << true << "m1"
                               << "u1"
                               << "s1"
                               << "hi" << true << "agent";
    QTest::newRow("defaults") << QByteArray("{}") << true << ""
                              << ""
                              << ""
                              << "" << false << "text";
    QTest::newRow("numeric messageId gives its decimal text") << QByteArray(R"({"messageId":12345})") << true << "12345"
                                                              << ""
                                                              << ""
                                                              << "" << false << "text";
    QTest::newRow("null id falls back to messageId") << QByteArray(R"({"id":null,"messageId":"m9"})") << true << "m9"
                                                     << ""
                                                     << ""
                                                     << "" << false << "text";
    QTest::newRow("chatId stands in for sessionId")
        << QByteArray(R"({"id":7,"chatId":"c1","senderId":42})") << true << "7"
        << "42"
        << "c1"
        << "" << false << "text";
    QTest::newRow("content of another type fails") << QByteArray(R"({"content":5})") << false << ""
                                                   << ""
                                                   << ""
                                                   << "" << false << "";
    QTest::newRow("isRead as text fails") << QByteArray(R"({"isRead":"yes"})") << false << ""
                                          << ""
                                          << ""
                                          << "" << false << "";
    QTest::newRow("messageType as number fails") << QByteArray(R"({"messageType":1})") << false << ""
                                                 << ""
                                                 << ""
                                                 << "" << false << "";
    QTest::newRow("not an object fails") << QByteArray(R"([])") << false << ""
                                         << ""
                                         << ""
                                         << "" << false << "";
  }
  void messageFields() {
    QFETCH(QByteArray, doc);
    QFETCH(bool, ok);
    const Json value = json::parse(doc);
    if (!ok) {
      QVERIFY_THROWS_EXCEPTION(JsonFormatError, (void)Message::fromJson(value));
      return;
    }
    const Message m = Message::fromJson(value);
    QTEST(m.id, "id");
    QTEST(m.senderId, "senderId");
    QTEST(m.sessionId.value_or("<none>"), "sessionId");
    QTEST(m.content, "content");
    QTEST(m.isRead, "isRead");
    QTEST(m.messageType, "messageType");
    QVERIFY(m.attachmentLabels.isEmpty());
  }

  void messageToJson() {
    Message local;
    local.id = "m1";
    local.senderId = "agent";
    local.content = "hello";
    local.timestamp = QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5, 6), Qt::LocalTime);
    local.messageType = "agent";
    local.attachmentLabels = {"📎 a.txt"};
    QCOMPARE(QString::fromUtf8(json::dump(local.toJson())),
             QStringLiteral(R"({"id":"m1","senderId":"agent","sessionId":null,"content":"hello",)"
                            R"("timestamp":"2026-01-02T03:04:05.006","isRead":false,"messageType":"agent"})"));
    const Message back = Message::fromJson(local.toJson());
    QCOMPARE(back.timestamp, local.timestamp);

    Message utc = local;
    utc.sessionId = "s1";
    utc.timestamp = QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5, 6), Qt::UTC);
    const Json j = utc.toJson();
    QCOMPARE(QString::fromStdString(j["timestamp"].get<std::string>()), QStringLiteral("2026-01-02T03:04:05.006Z"));
    QCOMPARE(QString::fromStdString(j["sessionId"].get<std::string>()), QStringLiteral("s1"));
    QCOMPARE(Message::fromJson(j).timestamp, utc.timestamp);
  }

  void sessionFields_data() {
    QTest::addColumn<QByteArray>("doc");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("userId");
    QTest::addColumn<qint64>("numTurns");  // -1 for none
    QTest::addColumn<QString>("agentName");
    QTest::addColumn<QString>("projectId");
    QTest::newRow("no title is New Chat") << QByteArray(R"({"id":"s1"})") << true << "New Chat"
                                          << "s1"
                                          << "" << qint64(-1) << "<none>"
                                          << "<none>";
    QTest::newRow("chatId stands in for id") << QByteArray(R"({"chatId":99,"userId":5,"title":"T"})") << true << "T"
                                             << "99"
                                             << "5" << qint64(-1) << "<none>"
                                             << "<none>";
    QTest::newRow("numTurns integer") << QByteArray(R"({"numTurns":4})") << true << "New Chat"
                                      << ""
                                      << "" << qint64(4) << "<none>"
                                      << "<none>";
    QTest::newRow("numTurns decimal text") << QByteArray(R"({"numTurns":"12"})") << true << "New Chat"
                                           << ""
                                           << "" << qint64(12) << "<none>"
                                           << "<none>";
    QTest::newRow("numTurns word is none") << QByteArray(R"({"numTurns":"twelve"})") << true << "New Chat"
                                           << ""
                                           << "" << qint64(-1) << "<none>"
                                           << "<none>";
    QTest::newRow("numTurns whole float is none") << QByteArray(R"({"numTurns":3.0})") << true << "New Chat"
                                                  << ""
                                                  << "" << qint64(-1) << "<none>"
                                                  << "<none>";
    QTest::newRow("agent and project") << QByteArray(R"({"agentName":"chat-agent","projectId":"p1"})") << true
                                       << "New Chat"
                                       << ""
                                       << "" << qint64(-1) << "chat-agent"
                                       << "p1";
    QTest::newRow("title not text fails") << QByteArray(R"({"title":1})") << false << ""
                                          << ""
                                          << "" << qint64(-1) << ""
                                          << "";
    QTest::newRow("agentName not text fails") << QByteArray(R"({"agentName":true})") << false << ""
                                              << ""
                                              << "" << qint64(-1) << ""
                                              << "";
    QTest::newRow("projectId not text fails") << QByteArray(R"({"projectId":3})") << false << ""
                                              << ""
                                              << "" << qint64(-1) << ""
                                              << "";
  }
  void sessionFields() {
    QFETCH(QByteArray, doc);
    QFETCH(bool, ok);
    if (!ok) {
      QVERIFY_THROWS_EXCEPTION(JsonFormatError, (void)ChatSession::fromJson(obj(doc)));
      return;
    }
    const ChatSession s = ChatSession::fromJson(obj(doc));
    QTEST(s.title, "title");
    QTEST(s.id, "id");
    QTEST(s.userId, "userId");
    QTEST(qint64(s.numTurns.value_or(-1)), "numTurns");
    QTEST(s.agentName.value_or("<none>"), "agentName");
    QTEST(s.projectId.value_or("<none>"), "projectId");
  }

  void sessionToJson() {
    ChatSession s;
    s.id = "s1";
    s.userId = "u";
    s.startTime = QDateTime(QDate(2026, 5, 6), QTime(7, 8, 9, 10), Qt::UTC);
    QCOMPARE(QString::fromUtf8(json::dump(s.toJson())),
             QStringLiteral(R"({"title":"New Chat","id":"s1","userId":"u","startTime":"2026-05-06T07:08:09.010Z",)"
                            R"("endTime":null,"numTurns":null})"));
    s.endTime = s.startTime.addSecs(60);
    s.numTurns = 3;
    s.agentName = "chat-agent";
    s.projectId = "p1";
    const Json j = s.toJson();
    QCOMPARE(QString::fromUtf8(json::dump(j)),
             QStringLiteral(R"({"title":"New Chat","id":"s1","userId":"u","startTime":"2026-05-06T07:08:09.010Z",)"
                            R"("endTime":"2026-05-06T07:09:09.010Z","numTurns":3,"agentName":"chat-agent",)"
                            R"("projectId":"p1"})"));
    QCOMPARE(ChatSession::fromJson(j), s);
  }

  void agentFields_data() {
    QTest::addColumn<QByteArray>("doc");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("label");
    QTest::addColumn<bool>("platform");
    QTest::addColumn<QString>("agentType");
    QTest::addColumn<QString>("serviceOwner");
    QTest::newRow("defaults") << QByteArray(R"({"agentName":"a"})") << true << "a" << false << "LLM"
                              << "";
    QTest::newRow("display name wins") << QByteArray(R"({"agentName":"a","displayName":"Alpha"})") << true << "Alpha"
                                       << false << "LLM"
                                       << "";
    QTest::newRow("blank display name shows agentName")
        << QByteArray(R"({"agentName":"a","displayName":""})") << true << "a" << false << "LLM"
        << "";
    QTest::newRow("agentType builtin is platform though builtin is false")
        << QByteArray(R"({"agentName":"a","agentType":"builtin","builtin":false})") << true << "a" << true << "builtin"
        << "";
    QTest::newRow("builtin flag is platform")
        << QByteArray(R"({"agentName":"a","builtin":true,"serviceOwner":"svc","editable":true})") << true << "a" << true
        << "LLM"
        << "svc";
    QTest::newRow("missing agentName fails") << QByteArray(R"({"displayName":"x"})") << false << "" << false << ""
                                             << "";
    QTest::newRow("agentName not text fails") << QByteArray(R"({"agentName":1})") << false << "" << false << ""
                                              << "";
    QTest::newRow("editable not boolean fails")
        << QByteArray(R"({"agentName":"a","editable":"true"})") << false << "" << false << ""
        << "";
    QTest::newRow("description not text fails")
        << QByteArray(R"({"agentName":"a","description":[]})") << false << "" << false << ""
        << "";
    QTest::newRow("builtin not boolean fails")
        << QByteArray(R"({"agentName":"a","builtin":1})") << false << "" << false << ""
        << "";
  }
  void agentFields() {
    QFETCH(QByteArray, doc);
    QFETCH(bool, ok);
    if (!ok) {
      QVERIFY_THROWS_EXCEPTION(JsonFormatError, (void)AgentInfo::fromJson(obj(doc)));
      return;
    }
    const AgentInfo a = AgentInfo::fromJson(obj(doc));
    QTEST(a.label(), "label");
    QTEST(a.isPlatform(), "platform");
    QTEST(a.agentType, "agentType");
    QTEST(a.serviceOwner, "serviceOwner");
  }

  void agentEqualityIsByName() {
    const AgentInfo a = AgentInfo::fromJson(obj(R"({"agentName":"a","displayName":"One"})"));
    const AgentInfo b = AgentInfo::fromJson(obj(R"({"agentName":"a","displayName":"Two","builtin":true})"));
    const AgentInfo c = AgentInfo::fromJson(obj(R"({"agentName":"c"})"));
    QVERIFY(a == b);
    QVERIFY(!(a == c));
    QCOMPARE(qHash(a), qHash(b));
    QSet<AgentInfo> set{a, b, c};
    QCOMPARE(set.size(), 2);
  }

  void contextRefEquality() {
    const ProjectContextRef a{"PLAN", "p1", "First"};
    const ProjectContextRef b{"PLAN", "p1", "Renamed"};
    const ProjectContextRef lower{"plan", "p1", "First"};
    QVERIFY(a == b);
    QCOMPARE(qHash(a), qHash(b));
    QVERIFY(!(a == lower));
    QCOMPARE(a.icon(), lower.icon());
    QSet<ProjectContextRef> set{a, b, lower};
    QCOMPARE(set.size(), 2);
    QCOMPARE(QString::fromUtf8(json::dump(b.toJson())),
             QStringLiteral(R"({"type":"PLAN","id":"p1","title":"Renamed"})"));
  }

  void contextRefIcons_data() {
    QTest::addColumn<QString>("type");
    QTest::addColumn<int>("icon");
    const QList<QPair<QString, ContextRefIcon>> rows = {
        {"LOG", ContextRefIcon::Receipt},
        {"PLAN", ContextRefIcon::Map},
        {"TASK", ContextRefIcon::CheckCircle},
        {"DECISION", ContextRefIcon::LightbulbOutline},
        {"NOTE", ContextRefIcon::StickyNote},
        {"SESSION", ContextRefIcon::ChatBubble},
        {"MEETING", ContextRefIcon::Forum},
        {"VISION", ContextRefIcon::Lightbulb},
        {"SCOPE", ContextRefIcon::Rule},
        {"MILESTONE", ContextRefIcon::Flag},
        {"BRAINSTORM", ContextRefIcon::BubbleChart},
        {"FILE", ContextRefIcon::Document},
        {"folder", ContextRefIcon::Folder},
        {"Widget", ContextRefIcon::PaperClip},
        {"", ContextRefIcon::PaperClip},
    };
    for (const auto& [type, icon] : rows)
      QTest::newRow(qPrintable(type.isEmpty() ? "empty" : type)) << type << int(icon);
  }
  void contextRefIcons() {
    QFETCH(QString, type);
    QFETCH(int, icon);
    QCOMPARE(int(ProjectContextRef{type, "x", "t"}.icon()), icon);
  }
};

HV_TEST_GUILESS_MAIN(ChatRecordsTest)
#include "test_chat_records.moc"
