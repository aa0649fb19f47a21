// The context gauge: number format, colour by warning level, its line, and PNGs of it
// in light and dark for a look.
#include "chat/chat_repository.h"
#include "chat/ui/context_indicator_widget.h"
#include "theme/app_theme.h"

#include <QDir>
#include <QHBoxLayout>
#include <QTest>
#include <QVBoxLayout>

#include "build_dir.h"
#include "test_main.h"

using namespace hv;

class ContextIndicatorTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() {
    AppTheme::applyVariant(QStringLiteral("studio"));
    AppTheme::apply(AppTheme::light());
  }

  void fmt_data() {
    QTest::addColumn<qint64>("n");
    QTest::addColumn<QString>("expected");
    QTest::newRow("0") << qint64(0) << "0";
    QTest::newRow("999") << qint64(999) << "999";
    QTest::newRow("1000") << qint64(1000) << "1.0k";
    QTest::newRow("1060 rounds") << qint64(1060) << "1.1k";
    QTest::newRow("12345") << qint64(12345) << "12.3k";
    QTest::newRow("128000") << qint64(128000) << "128.0k";
  }
  void fmt() {
    QFETCH(qint64, n);
    QFETCH(QString, expected);
    QCOMPARE(ContextIndicatorWidget::_fmt(n), expected);
  }

  void color_data() {
    QTest::addColumn<QString>("level");
    QTest::addColumn<bool>("dark");
    QTest::addColumn<QString>("kind");
    for (const bool dark : {false, true}) {
      const char* b = dark ? " dark" : " light";
      QTest::addRow("critical%s", b) << "critical" << dark << "danger";
      QTest::addRow("warn%s", b) << "warn" << dark << "warning";
      QTest::addRow("ok%s", b) << "ok" << dark << "muted";
      QTest::addRow("unknown%s", b) << "WARN" << dark << "muted";
      QTest::addRow("empty%s", b) << "" << dark << "muted";
    }
  }
  void color() {
    QFETCH(QString, level);
    QFETCH(bool, dark);
    QFETCH(QString, kind);
    const ThemeData theme = AppTheme::build(dark);
    const QColor got = ContextIndicatorWidget::_color(level, theme);
    if (kind == "danger") QCOMPARE(got, AppTheme::danger(dark));
    if (kind == "warning") QCOMPARE(got, AppTheme::warning(dark));
    if (kind == "muted") {
      QVERIFY(theme.textTheme[TextRole::BodySmall].color);
      QCOMPARE(got, withOpacity(*theme.textTheme[TextRole::BodySmall].color, 0.5));
    }
  }

  void mutedFallsBackToGreyWithoutASmallBodyColour() {
    ThemeData theme = AppTheme::build(false);
    theme.textTheme.styles[static_cast<int>(TextRole::BodySmall)].color.reset();
    QCOMPARE(ContextIndicatorWidget::_color(QStringLiteral("ok"), theme), QColor(Qt::gray));
  }

  void usageFromTheChatRecord() {
    ChatRepository chat;
    QVERIFY(!ContextUsage::of(chat));  // window unknown: not shown
    chat.contextWindow = 200000;
    QVERIFY(ContextUsage::of(chat) == (ContextUsage{.used = 0, .window = 200000, .warnLevel = "ok"}));
    chat.contextUsed = 150000;
    chat.warnLevel = QStringLiteral("warn");
    QVERIFY(ContextUsage::of(chat) == (ContextUsage{.used = 150000, .window = 200000, .warnLevel = "warn"}));
  }

  void showsTheLine() {
    ContextIndicatorWidget w(ContextUsage{.used = 12345, .window = 128000, .warnLevel = "ok"});
    QCOMPARE(w.text(), QStringLiteral("Session context: 12.3k / 128.0k"));
    const int narrow = w.sizeHint().width();
    w.setUsage(ContextUsage{.used = 5, .window = 999});
    QCOMPARE(w.text(), QStringLiteral("Session context: 5 / 999"));
    QVERIFY(w.sizeHint().width() < narrow);
  }

  void pictures_data() {
    QTest::addColumn<bool>("dark");
    QTest::newRow("light") << false;
    QTest::newRow("dark") << true;
  }
  void pictures() {
    QFETCH(bool, dark);
    AppTheme::apply(dark ? AppTheme::dark() : AppTheme::light());
    QWidget panel;
    panel.setAutoFillBackground(true);
    auto* column = new QVBoxLayout(&panel);
    for (const auto& usage : {ContextUsage{.used = 812, .window = 128000, .warnLevel = "ok"},
                              ContextUsage{.used = 97400, .window = 128000, .warnLevel = "warn"},
                              ContextUsage{.used = 121060, .window = 128000, .warnLevel = "critical"}}) {
      auto* w = new ContextIndicatorWidget(usage, &panel);
      w->setContentsMargins(12, 2, 12, 2);
      column->addWidget(w);
    }
    panel.resize(360, 100);
    panel.show();
    const QString dir = hv::test::buildDir() + QStringLiteral("/shots");
    QDir().mkpath(dir);
    QVERIFY(panel.grab().save(QStringLiteral("%1/context_indicator_%2.png").arg(dir, dark ? "dark" : "light")));
    AppTheme::apply(AppTheme::light());
  }
};

HV_TEST_MAIN(ContextIndicatorTest)
#include "test_context_indicator.moc"
