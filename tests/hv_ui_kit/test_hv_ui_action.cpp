#include "hv_ui_kit/hv_ui_action.h"

#include <QSignalSpy>
#include <QtTest>

#include "test_main.h"

using namespace hv;

class TestHvUiAction : public QObject {
  Q_OBJECT
 private slots:
  void parses_data();
  void parses();
  void interpolates_data();
  void interpolates();
  void keepsFirstPlaceAndNotifiesEveryTime();
  void roundsHalfAwayFromZero_data();
  void roundsHalfAwayFromZero();
};

void TestHvUiAction::parses_data() {
  QTest::addColumn<std::optional<QString>>("action");
  QTest::addColumn<QString>("expected");  // "dismiss", "send:<text>" or "template:<text>"
  QTest::newRow("none") << std::optional<QString>() << "dismiss";
  QTest::newRow("empty") << std::optional<QString>(QString()) << "dismiss";
  QTest::newRow("dismiss") << std::optional<QString>("dismiss") << "dismiss";
  QTest::newRow("Dismiss") << std::optional<QString>("Dismiss") << "dismiss";
  QTest::newRow("other word") << std::optional<QString>("close") << "dismiss";
  QTest::newRow("blank before send") << std::optional<QString>(" send:hi") << "dismiss";
  QTest::newRow("capital S") << std::optional<QString>("Send:hi") << "dismiss";
  QTest::newRow("send alone") << std::optional<QString>("send:") << "send:";
  QTest::newRow("send keeps blanks") << std::optional<QString>("send: word ") << "send: word ";
  QTest::newRow("template") << std::optional<QString>("send_template:Pick {chips}") << "template:Pick {chips}";
}

void TestHvUiAction::parses() {
  QFETCH(std::optional<QString>, action);
  QFETCH(QString, expected);
  const auto parsed = HvUiAction::parse(action);
  QString got;
  switch (parsed->kind()) {
    case HvUiAction::Kind::Dismiss:
      got = QStringLiteral("dismiss");
      break;
    case HvUiAction::Kind::Send:
      got = QStringLiteral("send:") + static_cast<const HvSendAction&>(*parsed).text;
      break;
    case HvUiAction::Kind::SendTemplate:
      got = QStringLiteral("template:") + static_cast<const HvSendTemplateAction&>(*parsed).templateText;
      break;
  }
  QCOMPARE(got, expected);
}

void TestHvUiAction::interpolates_data() {
  QTest::addColumn<QStringList>("pairs");  // id, value, id, value, ... in the order stored
  QTest::addColumn<QString>("templateText");
  QTest::addColumn<QString>("expected");
  QTest::newRow("both spellings") << QStringList{"chips", "B, A"} << "Use {chips} and {  chips\t}."
                                  << "Use B, A and B, A.";
  QTest::newRow("case differs") << QStringList{"chips", "A"} << "{Chips} {chips}"
                                << "{Chips} A";
  QTest::newRow("id taken literally") << QStringList{"a.b", "X"} << "{a.b} {axb}"
                                      << "X {axb}";
  QTest::newRow("pattern characters in id") << QStringList{"(x)+", "Y"} << "{(x)+} {xx}"
                                            << "Y {xx}";
  QTest::newRow("value inserted literally") << QStringList{"v", "$1 \\1 $&"} << "[{v}]"
                                            << "[$1 \\1 $&]";
  QTest::newRow("unknown stays") << QStringList{"a", "1"} << "{b}"
                                 << "{b}";
  QTest::newRow("later id fills earlier value") << QStringList{"a", "{b}", "b", "2"} << "{a}"
                                                << "2";
  QTest::newRow("earlier id not refilled") << QStringList{"b", "2", "a", "{b}"} << "{a}"
                                           << "{b}";
  QTest::newRow("fills to empty") << QStringList{"a", ""} << "{a}"
                                  << "";
}

void TestHvUiAction::interpolates() {
  QFETCH(QStringList, pairs);
  QFETCH(QString, templateText);
  QFETCH(QString, expected);
  HvUiFormState form;
  for (int i = 0; i + 1 < pairs.size(); i += 2) form.set(pairs[i], pairs[i + 1]);
  QCOMPARE(form.interpolate(templateText), expected);
}

void TestHvUiAction::keepsFirstPlaceAndNotifiesEveryTime() {
  HvUiFormState form;
  QSignalSpy changed(&form, &HvUiFormState::changed);
  form.set(QStringLiteral("a"), QStringLiteral("1"));
  form.set(QStringLiteral("b"), QStringLiteral("2"));
  form.set(QStringLiteral("a"), QStringLiteral("3"));
  form.set(QStringLiteral("a"), QStringLiteral("3"));
  QCOMPARE(changed.count(), 4);
  QCOMPARE(form.values().front(), std::make_pair(QStringLiteral("a"), QStringLiteral("3")));
  QCOMPARE(form.values().size(), size_t(2));
}

void TestHvUiAction::roundsHalfAwayFromZero_data() {
  QTest::addColumn<double>("value");
  QTest::addColumn<QString>("expected");
  QTest::newRow("49.5") << 49.5 << "50";
  QTest::newRow("-0.5") << -0.5 << "-1";
  QTest::newRow("-0.4") << -0.4 << "0";
  QTest::newRow("3.3333") << 10.0 / 3 << "3";
  QTest::newRow("6.6667") << 20.0 / 3 << "7";
  QTest::newRow("large") << 1e12 << "1000000000000";
}

void TestHvUiAction::roundsHalfAwayFromZero() {
  QFETCH(double, value);
  QFETCH(QString, expected);
  QCOMPARE(roundedValueText(value), expected);
}

HV_TEST_GUILESS_MAIN(TestHvUiAction)
#include "test_hv_ui_action.moc"
