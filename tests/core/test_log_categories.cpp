// Each component logs into a category named after its tag, so QT_LOGGING_RULES can turn
// one component's lines off (or on) without touching the others; the private category
// stays off unless asked for.
#include "core/log.h"
#include "core/private_log.h"

#include <QLoggingCategory>
#include <QTest>

#include "test_main.h"

using namespace hv;

namespace {

struct Line {
  QString category;
  QString text;
};

QList<Line>& captured() {
  static QList<Line> lines;
  return lines;
}

void capture(QtMsgType, const QMessageLogContext& context, const QString& text) {
  captured().append({QString::fromUtf8(context.category ? context.category : ""), text});
}

}  // namespace

class LogCategoriesTest : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    captured().clear();
    previous_ = qInstallMessageHandler(&capture);
  }
  void cleanup() {
    qInstallMessageHandler(previous_);
    QLoggingCategory::setFilterRules(QString());
  }

  void aLineCarriesItsComponentsCategory() {
    hvLog("ChatCubit") << "Pinned note " << QStringLiteral("a.md");
    hvWarn("Auth") << "restoreSession: storage read error";
    QCOMPARE(captured().size(), 2);
    QCOMPARE(captured()[0].category, QStringLiteral("hv.ChatCubit"));
    QCOMPARE(captured()[0].text, QStringLiteral("[ChatCubit] Pinned note a.md"));
    QCOMPARE(captured()[1].category, QStringLiteral("hv.Auth"));
    QCOMPARE(captured()[1].text, QStringLiteral("[Auth] restoreSession: storage read error"));
    // One category per tag, whoever asks for it.
    QCOMPARE(&logCategory("ChatCubit"), &logCategory(QByteArray("Chat").append("Cubit").constData()));
  }

  void rulesSelectComponents_data() {
    QTest::addColumn<QString>("rules");
    QTest::addColumn<QStringList>("shown");
    const QStringList all{QStringLiteral("ChatCubit"), QStringLiteral("API")};
    QTest::newRow("default") << QString() << all;
    QTest::newRow("one component off") << QStringLiteral("hv.ChatCubit.debug=false") << QStringList{"API"};
    QTest::newRow("every component off") << QStringLiteral("hv.*.debug=false") << QStringList{};
    QTest::newRow("only the private lines")
        << QStringLiteral("hv.*.debug=false\nhv.private.debug=true") << QStringList{"private"};
    QTest::newRow("private on too") << QStringLiteral("hv.private.debug=true")
                                    << QStringList{"ChatCubit", "API", "private"};
  }
  void rulesSelectComponents() {
    QFETCH(QString, rules);
    QFETCH(QStringList, shown);
    QLoggingCategory::setFilterRules(rules);
    hvLog("ChatCubit") << "setMode: plan";
    hvLog("API") << "updatePreferences → 200";
    hvPrivateLog("ChatCubit") << "Sending message: private";
    QStringList tags;
    for (const Line& line : captured()) {
      if (line.text.startsWith(QStringLiteral("[ChatCubit] Sending message:")))
        tags << QStringLiteral("private");
      else
        tags << line.text.section(u']', 0, 0).mid(1);
    }
    QCOMPARE(tags, shown);
  }

 private:
  QtMessageHandler previous_ = nullptr;
};

HV_TEST_MAIN(LogCategoriesTest)
#include "test_log_categories.moc"
