// The script worker under hostile text: every call ends within its time limit and the
// engine works again after it, a slow call does not hold up the others, a cancelled or
// replaced call leaves the queue, and the size caps show code plain and TeX as source.
#include "shared/markdown/highlighter.h"
#include "shared/markdown/math.h"
#include "shared/markdown/script_worker.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include "test_main.h"

using namespace hv;

namespace {

// A bundle whose functions answer at once, or never: "forever" spins, "grow" builds an
// ever longer string, anything else comes back with its text. hvCalls counts the calls
// this engine ran (a fresh engine starts again at zero).
constexpr char kLimitsBundle[] =
    "var calls = 0;\n"
    "function spin(text) {\n"
    "  if (text === 'forever') { for (;;) {} }\n"
    "  if (text === 'grow') { var s = 'x'; for (;;) { s = s + s.charAt(0); } }\n"
    "  return text;\n"
    "}\n"
    "function hvHighlight(code, lang) { calls++; spin(code); return JSON.stringify({language: lang, tree: [code]}); }\n"
    "function hvTex(tex, display) { calls++; spin(tex); return JSON.stringify({svg: '<svg>' + tex + '</svg>'}); }\n"
    "function hvCalls() { return String(calls); }\n";

class LimitsBundle {
 public:
  LimitsBundle() {
    QFile file(path());
    if (file.open(QIODevice::WriteOnly)) file.write(kLimitsBundle);
  }
  [[nodiscard]] QString path() const { return dir_.filePath(QStringLiteral("limits.js")); }

 private:
  QTemporaryDir dir_;
};

QFuture<ScriptAnswer> limitsCall(ScriptWorker& worker, const QString& text, const ScriptRequester* requester = nullptr,
                                 bool replacesQueued = true) {
  return worker.call(ScriptCall{.function = QStringLiteral("hvTex"),
                                .arguments = {text, QStringLiteral("true")},
                                .requester = requester,
                                .replacesQueued = replacesQueued});
}

/// A TeX formula of `depth` nested braces around one letter.
QString limitsNestedBraces(int depth) { return QString(depth, u'{') + u'x' + QString(depth, u'}'); }

}  // namespace

class TestScriptLimits : public QObject {
  Q_OBJECT
 private slots:
  // A call that never ends answers a time-out at the limit, and the next call on the same
  // (single) engine still answers: the engine is usable again.
  void aCallThatNeverEndsAnswersAtTheLimit_data() {
    QTest::addColumn<bool>("realBundle");
    QTest::addColumn<QString>("text");
    QTest::newRow("endless loop") << false << "forever";
    QTest::newRow("endless allocation") << false << "grow";
    // The typesetter on a formula of 100,000 terms: far past the size cap, sent to the
    // worker directly.
    QTest::newRow("100,000 terms") << true << QStringLiteral("x+").repeated(100'000) + u'x';
  }
  void aCallThatNeverEndsAnswersAtTheLimit() {
    QFETCH(bool, realBundle);
    QFETCH(QString, text);
    LimitsBundle bundle;
    ScriptWorker worker(ScriptWorker::Options{
        .bundles = {realBundle ? QStringLiteral(":/web/math.js") : bundle.path()}, .threads = 1, .timeLimitMs = 300});
    auto slow = limitsCall(worker, text);
    auto next = limitsCall(worker, QStringLiteral("x"));
    QTRY_VERIFY_WITH_TIMEOUT(next.isFinished(), 30000);
    QVERIFY(slow.isFinished());
    QVERIFY(!slow.result().error.isEmpty());
    QVERIFY(slow.result().text.isEmpty());
    if (!realBundle) QVERIFY(slow.result().timedOut);
    QVERIFY2(next.result().error.isEmpty(), qPrintable(next.result().error));
    QVERIFY(next.result().text.contains(QStringLiteral("<svg")));
  }

  // Groups nested past the typesetter's depth are refused at once, before MathJax goes
  // down them (the engine, stopped at its limit deep down in 100,000 of them, crashed now
  // and then); the engine answers the next call.
  void deeplyNestedTexIsRefusedAtOnce() {
    ScriptWorker worker(
        ScriptWorker::Options{.bundles = {QStringLiteral(":/web/math.js")}, .threads = 1, .timeLimitMs = 60'000});
    auto deep = limitsCall(worker, limitsNestedBraces(100'000));
    auto next = limitsCall(worker, QStringLiteral("x"));
    QTRY_VERIFY_WITH_TIMEOUT(next.isFinished(), 30000);
    QVERIFY(deep.isFinished());
    QVERIFY(!deep.result().timedOut);
    QVERIFY2(deep.result().text.contains(QLatin1String("nested more than 1000 deep")), qPrintable(deep.result().text));
    QVERIFY(next.result().text.contains(QStringLiteral("<svg")));
    // Groups nested 30 deep, more than people write, are typeset.
    auto inside = limitsCall(worker, limitsNestedBraces(30));
    QTRY_VERIFY_WITH_TIMEOUT(inside.isFinished(), 30000);
    QVERIFY2(inside.result().text.contains(QStringLiteral("<svg")), qPrintable(inside.result().text.left(200)));
  }

  // With two engines a call that runs until the limit holds up nobody: a one-line
  // highlight lands while it still runs.
  void aSlowCallDoesNotHoldUpTheOthers() {
    LimitsBundle bundle;
    ScriptWorker worker(ScriptWorker::Options{.bundles = {bundle.path()}, .threads = 2, .timeLimitMs = 600'000});
    Highlighter highlighter(worker);
    auto slow = limitsCall(worker, QStringLiteral("forever"));
    QTRY_COMPARE(worker.runningCalls(), 1);
    auto quick = highlighter.highlight(QStringLiteral("int x;"), QStringLiteral("cpp"));
    QTRY_VERIFY(quick.isFinished());
    QVERIFY(quick.result().ok);
    QVERIFY(!slow.isFinished());
    worker.stop();  // ends the endless call
    QVERIFY(slow.isFinished());
    QVERIFY(slow.result().cancelled);
  }

  // A cancelled requester's calls leave the queue at once, or end where they run; the
  // same for a requester destroyed, and for one whose parent (the answer) is cancelled.
  void aCancelledRequesterDropsItsCalls_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("running");
    for (const char* how : {"cancel", "destroy", "parent"}) {
      QTest::addRow("%s, queued", how) << QString::fromLatin1(how) << false;
      QTest::addRow("%s, running", how) << QString::fromLatin1(how) << true;
    }
  }
  void aCancelledRequesterDropsItsCalls() {
    QFETCH(QString, how);
    QFETCH(bool, running);
    LimitsBundle bundle;
    ScriptWorker worker(ScriptWorker::Options{.bundles = {bundle.path()}, .threads = 1, .timeLimitMs = 600'000});
    auto answer = std::make_unique<ScriptRequester>();
    auto block = std::make_unique<ScriptRequester>(answer.get());
    QFuture<ScriptAnswer> blocker;
    if (!running) {
      blocker = limitsCall(worker, QStringLiteral("forever"));  // nobody's: keeps the engine busy
      QTRY_COMPARE(worker.runningCalls(), 1);
    }
    auto call = limitsCall(worker, running ? QStringLiteral("forever") : QStringLiteral("queued"), block.get());
    if (running)
      QTRY_COMPARE(worker.runningCalls(), 1);
    else
      QCOMPARE(worker.queuedCalls(), 1);

    if (how == u"cancel")
      block->cancel();
    else if (how == u"destroy")
      block.reset();
    else
      answer->cancel();

    QTRY_VERIFY(call.isFinished());
    QVERIFY(call.result().cancelled);
    QCOMPARE(worker.queuedCalls(), 0);
    if (running) {
      // The interrupted engine is replaced: a later call runs on a fresh one.
      auto after = limitsCall(worker, QStringLiteral("after"));
      QTRY_VERIFY(after.isFinished());
      QVERIFY2(after.result().error.isEmpty(), qPrintable(after.result().error));
      QCOMPARE(worker.runningCalls(), 0);
    } else {
      QVERIFY(!blocker.isFinished());
    }
    // A call from a cancelled requester never reaches the queue.
    ScriptRequester stopped;
    stopped.cancel();
    auto late = limitsCall(worker, QStringLiteral("late"), &stopped);
    QVERIFY(late.isFinished());
    QVERIFY(late.result().cancelled);
    QCOMPARE(worker.queuedCalls(), 0);
  }

  // One queued call per block: a newer text replaces the one still queued; an answer's
  // inline formulas (no replacing) queue side by side; the same text joins its call.
  void aBlockKeepsOneCallQueued_data() {
    QTest::addColumn<bool>("replaces");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<int>("queued");
    QTest::addColumn<QList<bool>>("dropped");
    QTest::newRow("newer text replaces") << true << QStringList{"a", "ab", "abc"} << 1
                                         << QList<bool>{true, true, false};
    QTest::newRow("same text joins") << true << QStringList{"a", "a"} << 1 << QList<bool>{false, false};
    QTest::newRow("inline formulas side by side")
        << false << QStringList{"a", "b", "c"} << 3 << QList<bool>{false, false, false};
  }
  void aBlockKeepsOneCallQueued() {
    QFETCH(bool, replaces);
    QFETCH(QStringList, texts);
    QFETCH(int, queued);
    QFETCH(QList<bool>, dropped);
    LimitsBundle bundle;
    ScriptWorker worker(ScriptWorker::Options{.bundles = {bundle.path()}, .threads = 1, .timeLimitMs = 600'000});
    ScriptRequester blocker;
    auto busy = limitsCall(worker, QStringLiteral("forever"), &blocker);
    QTRY_COMPARE(worker.runningCalls(), 1);
    ScriptRequester block;
    QList<QFuture<ScriptAnswer>> calls;
    for (const QString& text : texts) calls << limitsCall(worker, text, &block, replaces);
    QCOMPARE(worker.queuedCalls(), queued);
    for (qsizetype i = 0; i < calls.size(); ++i) {
      QCOMPARE(calls[i].isFinished(), dropped[i]);
      if (dropped[i]) QVERIFY(calls[i].result().cancelled);
    }
    blocker.cancel();
    for (qsizetype i = 0; i < calls.size(); ++i) {
      if (dropped[i]) continue;
      QTRY_VERIFY(calls[i].isFinished());
      QCOMPARE(calls[i].result().text, QStringLiteral("{\"svg\":\"<svg>%1</svg>\"}").arg(texts[i]));
    }
  }

  // Code over the cap is shown plain and TeX over the cap as source, without a trip to
  // the worker; at the cap they are still worked.
  void sizeCapsShowTheTextAsIs_data() {
    QTest::addColumn<bool>("math");
    QTest::addColumn<qsizetype>("size");
    QTest::addColumn<bool>("worked");
    const QList<std::pair<bool, qsizetype>> caps{{false, Highlighter::kMaxChars}, {true, MathTypesetter::kMaxChars}};
    for (const auto& [math, cap] : caps) {
      const char* kind = math ? "tex" : "code";
      QTest::addRow("%s at the cap", kind) << math << cap << true;
      QTest::addRow("%s one over", kind) << math << cap + 1 << false;
      QTest::addRow("%s of 5 MB", kind) << math << qsizetype(5'000'000) << false;
    }
  }
  void sizeCapsShowTheTextAsIs() {
    QFETCH(bool, math);
    QFETCH(qsizetype, size);
    QFETCH(bool, worked);
    LimitsBundle bundle;
    ScriptWorker worker(ScriptWorker::Options{.bundles = {bundle.path()}, .threads = 1});
    const QString text(size, u'x');
    bool ok = false;
    QString error;
    if (math) {
      MathTypesetter typesetter(worker);
      auto f = typesetter.typeset(text, true);
      QTRY_VERIFY(f.isFinished());
      ok = f.result().ok();
      error = f.result().error;
    } else {
      Highlighter highlighter(worker);
      auto f = highlighter.highlight(text, QStringLiteral("cpp"));
      QTRY_VERIFY(f.isFinished());
      ok = f.result().ok;
      error = f.result().error;
    }
    QCOMPARE(ok, worked);
    if (!worked) QVERIFY2(error.contains(QString::number(size)), qPrintable(error));
    auto count = worker.call(QStringLiteral("hvCalls"), {});
    QTRY_VERIFY(count.isFinished());
    QCOMPARE(count.result().text, worked ? QStringLiteral("1") : QStringLiteral("0"));
  }

  // A formula's picture is sized from its TeX: one that would take gigabytes is not drawn
  // (its source shows), an ordinary one is.
  void oversizedFormulaPicturesAreNotDrawn_data() {
    QTest::addColumn<QString>("tex");
    QTest::addColumn<bool>("drawn");
    QTest::newRow("ordinary") << "\\frac{a}{b}" << true;
    QTest::newRow("long row") << QString(QStringLiteral("x+")).repeated(100) + u'y' << true;
    QTest::newRow("600em square rule") << "\\rule{600em}{600em}" << false;
    QTest::newRow("tall rule") << "\\rule{1em}{2000em}" << false;
    QTest::newRow("wide rule") << "\\rule{2000em}{1em}" << false;
  }
  void oversizedFormulaPicturesAreNotDrawn() {
    QFETCH(QString, tex);
    QFETCH(bool, drawn);
    auto f = MathTypesetter::instance().typeset(tex, true);
    QTRY_VERIFY_WITH_TIMEOUT(f.isFinished(), 30000);
    const TypesetMath m = f.result();
    QVERIFY2(m.ok(), qPrintable(m.error));
    const auto image = mathImage(m, QStringLiteral("limits|") + tex, Qt::black, 15);
    QCOMPARE(image.has_value(), drawn);
    if (image) {
      QVERIFY(image->width() <= kMaxMathSidePx && image->height() <= kMaxMathSidePx);
      QVERIFY(qint64(image->width()) * image->height() <= kMaxMathPixels);
    }
  }
};

HV_TEST_MAIN(TestScriptLimits)
#include "test_script_limits.moc"
