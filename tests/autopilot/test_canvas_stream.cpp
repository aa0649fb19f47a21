// The event-stream reader as bytes in, events out: each case fed whole, then cut at
// every byte, must give the same events and the same error; a clean end emits the open
// event, a broken one never does.
#include "autopilot/canvas_stream_parser.h"

#include <QTest>

#include "json_metatype.h"
#include "test_main.h"

using namespace hv;

namespace {

struct Outcome {
  QList<CanvasEvent> events;
  std::optional<QString> error;
};

Outcome canvasStreamRun(const QByteArray& body, qsizetype cut, bool cleanEnd,
                        qsizetype cap = CanvasStreamParser::kMaxEventChars, qsizetype* skipped = nullptr) {
  CanvasStreamParser p(cap);
  Outcome o;
  if (cut <= 0 || cut >= body.size()) {
    o.events += p.feed(body);
  } else {
    o.events += p.feed(QByteArrayView(body).first(cut));
    o.events += p.feed(QByteArrayView(body).sliced(cut));
  }
  if (cleanEnd) o.events += p.finish();
  o.error = p.error();
  if (skipped) *skipped = p.skippedEvents();
  return o;
}

QString canvasStreamDescribe(const QList<CanvasEvent>& events) {
  QStringList out;
  for (const auto& e : events)
    out << QStringLiteral("%1/%2/%3")
               .arg(e.id ? QString::number(*e.id) : QStringLiteral("-"), e.event,
                    QString::fromStdString(e.data.dump()));
  return out.join(QLatin1String(" | "));
}

}  // namespace

class CanvasStreamTest : public QObject {
  Q_OBJECT
 private slots:
  void readsTheStream_data() {
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("cleanEnd");
    QTest::addColumn<QString>("events");  // id/name/data, " | " between events
    QTest::addColumn<QString>("error");   // empty: none
    QTest::newRow("one event") << QByteArray("id: 5\nevent: phase\ndata: {\"stage\":\"build\"}\n\n") << true
                               << R"(5/phase/{"stage":"build"})"
                               << "";
    QTest::newRow("CRLF lines") << QByteArray("id: 5\r\nevent: phase\r\ndata: {\"a\":1}\r\n\r\n") << true
                                << R"(5/phase/{"a":1})"
                                << "";
    QTest::newRow("two data lines join without a break")
        << QByteArray("event: step\ndata: {\"a\":\ndata: 1}\n\n") << true << R"(-/step/{"a":1})"
        << "";
    QTest::newRow("not JSON") << QByteArray("data: hello\n\n") << true << R"(-/message/{"raw":"hello"})"
                              << "";
    QTest::newRow("a list or number") << QByteArray("data: [1]\n\ndata: 3\n\n") << true << "-/message/{} | -/message/{}"
                                      << "";
    QTest::newRow("blank line alone emits nothing") << QByteArray("\n\n: keep-alive\n\n") << true << ""
                                                    << "";
    QTest::newRow("a lone id waits for its event") << QByteArray("id: 9\n\ndata: {}\n\n") << true << "9/message/{}"
                                                   << "";
    QTest::newRow("event without data") << QByteArray("event: ping\n\n") << true << "-/ping/{}"
                                        << "";
    QTest::newRow("id that is not a number") << QByteArray("id: x\nevent: e\n\n") << true << "-/e/{}"
                                             << "";
    QTest::newRow("retry and unknown lines are skipped")
        << QByteArray("retry: 3000\nfoo: bar\nevent: e\ndata: {\"k\":2}\n\n") << true << R"(-/e/{"k":2})"
        << "";
    QTest::newRow("clean end emits the open event") << QByteArray("event: done\ndata: {}\n") << true << "-/done/{}"
                                                    << "";
    QTest::newRow("clean end drops an unfinished line") << QByteArray("event: done\ndata: {}") << true << "-/done/{}"
                                                        << "";
    QTest::newRow("a broken body drops the open event")
        << QByteArray("id: 1\nevent: a\n\nid: 2\nevent: b\ndata: {\"half\":") << false << "1/a/{}"
        << "";
    QTest::newRow("a character across chunks")
        << QByteArray("event: turn\ndata: {\"t\":\"caf\xc3\xa9 \xf0\x9f\x9a\x80\"}\n\n") << true
        << "-/turn/{\"t\":\"caf\xc3\xa9 \xf0\x9f\x9a\x80\"}"
        << "";
    QTest::newRow("malformed UTF-8 stops after the good events")
        << QByteArray("event: a\n\nevent: b\ndata: \xff\n\nevent: c\n\n") << true << "-/a/{}"
        << "malformed UTF-8 in the event stream";
    QTest::newRow("an overlong form is malformed") << QByteArray("data: \xc0\xaf\n\n") << true << ""
                                                   << "malformed UTF-8 in the event stream";
  }
  void readsTheStream() {
    QFETCH(QByteArray, body);
    QFETCH(bool, cleanEnd);
    QFETCH(QString, events);
    QFETCH(QString, error);
    for (qsizetype cut = 0; cut < body.size(); ++cut) {
      const Outcome o = canvasStreamRun(body, cut, cleanEnd);
      QVERIFY2(canvasStreamDescribe(o.events) == events,
               qPrintable(QStringLiteral("cut at %1: %2").arg(cut).arg(canvasStreamDescribe(o.events))));
      QVERIFY2(o.error.value_or(QString()) == error, qPrintable(QStringLiteral("cut at %1").arg(cut)));
    }
  }

  // With a cap of 16 characters on a line and on an event's data: an event over it is
  // skipped and counted, the events around it read as ever, wherever the body is cut.
  void anEventOverTheCapIsSkipped_data() {
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("events");
    QTest::addColumn<int>("skipped");
    QTest::addColumn<QString>("error");
    QTest::newRow("one long data line")
        << QByteArray("id: 1\nevent: a\ndata: {\"k\":\"0123456789abcdef\"}\n\nid: 2\nevent: b\n\n") << "2/b/{}" << 1
        << "";
    QTest::newRow("data lines over the cap together")
        << QByteArray("event: a\ndata: {\"k\":\ndata: \"0123456789\"}\n\nevent: b\ndata: {}\n\n") << "-/b/{}" << 1
        << "";
    QTest::newRow("a line at the cap") << QByteArray("event: a\ndata: {\"k\":\"01\"}\n\n") << R"(-/a/{"k":"01"})" << 0
                                       << "";
    QTest::newRow("an overlong comment skips nothing")
        << QByteArray(": keep-alive keep-alive keep-alive\nevent: a\n\n") << "-/a/{}" << 0 << "";
    QTest::newRow("a long line never ended")
        << QByteArray("event: a\n\nevent: b\ndata: ") + QByteArray(200, 'x') << "-/a/{}" << 1 << "";
    QTest::newRow("malformed UTF-8 in a skipped line")
        << QByteArray("event: a\n\ndata: 0123456789abcdef\xff\n\nevent: b\n\n") << "-/a/{}" << 0
        << "malformed UTF-8 in the event stream";
  }
  void anEventOverTheCapIsSkipped() {
    QFETCH(QByteArray, body);
    QFETCH(QString, events);
    QFETCH(int, skipped);
    QFETCH(QString, error);
    for (qsizetype cut = 0; cut < body.size(); ++cut) {
      qsizetype count = 0;
      const Outcome o = canvasStreamRun(body, cut, true, 16, &count);
      const QString where = QStringLiteral("cut at %1: %2").arg(cut).arg(canvasStreamDescribe(o.events));
      QVERIFY2(canvasStreamDescribe(o.events) == events, qPrintable(where));
      QVERIFY2(o.error.value_or(QString()) == error, qPrintable(where));
      if (error.isEmpty()) QVERIFY2(count == skipped, qPrintable(where));
    }
  }

  // A body far over the cap without a line break is passed over without being held.
  void aHugeLineIsNotHeld() {
    CanvasStreamParser p;
    QList<CanvasEvent> events = p.feed("event: a\n\nevent: b\ndata: ");
    const QByteArray mib(1024 * 1024, 'x');
    for (int i = 0; i < 8; ++i) events += p.feed(mib);
    QVERIFY(p.inLine());
    events += p.feed("\n\nevent: c\n\n");
    QCOMPARE(canvasStreamDescribe(events), QStringLiteral("-/a/{} | -/c/{}"));
    QCOMPARE(p.skippedEvents(), 1);
    QVERIFY(!p.error());
    QVERIFY(!p.inLine());
  }

  void byteByByte() {
    const QByteArray body(
        "id: 17\nevent: turn\ndata: {\"c\":\"\xe2\x9c\x93\"}\n\n: ping\nid: 18\nevent: step\ndata: {}\n\n");
    CanvasStreamParser p;
    QList<CanvasEvent> events;
    for (char c : body) events += p.feed(QByteArrayView(&c, 1));
    events += p.finish();
    QCOMPARE(canvasStreamDescribe(events), QString::fromUtf8("17/turn/{\"c\":\"\xe2\x9c\x93\"} | 18/step/{}"));
    QVERIFY(!p.error());
  }
};

HV_TEST_GUILESS_MAIN(CanvasStreamTest)
#include "test_canvas_stream.moc"
