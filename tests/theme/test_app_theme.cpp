#include "theme/app_fonts.h"
#include "theme/app_theme.h"

#include <QApplication>
#include <QFontDatabase>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>

#include <cmath>

#include "test_main.h"

using namespace hv;

class AppThemeTest : public QObject {
  Q_OBJECT
 private slots:
  void init() {
    AppTheme::applyVariant(QStringLiteral("studio"));
    AppTheme::setFirstView(nullptr);
  }

  // ---- Super themes -------------------------------------------------------------------

  void byIdMapsIds_data() {
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("expected");
    QTest::newRow("studio") << "studio"
                            << "studio";
    QTest::newRow("ember") << "ember"
                           << "ember";
    QTest::newRow("rose") << "rose"
                          << "ember";
    QTest::newRow("project") << "project"
                             << "ember";
    QTest::newRow("airy") << "airy"
                          << "studio";
    QTest::newRow("aurora") << "aurora"
                            << "studio";
    QTest::newRow("indigo") << "indigo"
                            << "studio";
    QTest::newRow("emerald") << "emerald"
                             << "studio";
    QTest::newRow("graphite") << "graphite"
                              << "studio";
    QTest::newRow("none") << QString() << "studio";
    QTest::newRow("empty") << ""
                           << "studio";
    QTest::newRow("capitalised label") << "Ember"
                                       << "studio";
    QTest::newRow("unknown") << "neon"
                             << "studio";
  }
  void byIdMapsIds() {
    QFETCH(QString, id);
    QFETCH(QString, expected);
    QCOMPARE(AppTheme::byId(id).id, expected);
  }

  void superThemesInOrder() {
    const auto& list = AppTheme::superThemes();
    QCOMPARE(list.size(), size_t(2));
    QCOMPARE(list[0].id, QStringLiteral("studio"));
    QCOMPARE(list[0].label, QStringLiteral("Studio"));
    QCOMPARE(list[0].icon, SuperThemeIcon::LayersOutlined);
    QCOMPARE(list[1].id, QStringLiteral("ember"));
    QCOMPARE(list[1].label, QStringLiteral("Ember"));
    QCOMPARE(list[1].icon, SuperThemeIcon::FlameOutlined);
  }

  void applyVariantActivatesMappedTheme() {
    AppTheme::applyVariant(QStringLiteral("ember"));
    const HvSuperTheme& made = AppTheme::applyVariant(QStringLiteral("aurora"));
    QCOMPARE(made.id, QStringLiteral("studio"));
    QCOMPARE(AppTheme::active().id, QStringLiteral("studio"));
  }

  void paletteFollowsActiveTheme() {
    QCOMPARE(AppTheme::palette(true).bg.rgba(), 0xFF0F1013u);
    AppTheme::applyVariant(QStringLiteral("ember"));
    QCOMPARE(AppTheme::palette(true).bg.rgba(), 0xFF141210u);
    QCOMPARE(AppTheme::palette(false).bg.rgba(), 0xFFFAF8F5u);
    QCOMPARE(AppTheme::darkPrimary().rgba(), 0xFFB4502Au);
    QCOMPARE(AppTheme::lightDivider().rgba(), 0xFFDCD5CCu);
    QCOMPARE(AppTheme::darkIconMuted().rgba(), 0xFF8A8178u);
    QCOMPARE(AppTheme::palette(true).onSecondary.rgba(), 0xFF2A1A05u);
    // A slot per palette, spot-checked at the far end of each table.
    QCOMPARE(AppTheme::byId("studio").light.onPrimaryContainer.rgba(), 0xFF1C1F66u);
    QCOMPARE(AppTheme::byId("studio").dark.inlineCodeFg.rgba(), 0xFFB7BDFFu);
    QCOMPARE(AppTheme::byId("ember").light.userBubble.rgba(), 0xFFF6E4D8u);
  }

  // ---- Built themes -------------------------------------------------------------------

  void scaleFollowsFirstViewWidth_data() {
    QTest::addColumn<int>("width");
    QTest::addColumn<double>("displayLarge");
    QTest::newRow("599") << 599 << 34.0;
    QTest::newRow("600") << 600 << 35.7;
    QTest::newRow("1199") << 1199 << 35.7;
    QTest::newRow("1200") << 1200 << 37.4;
    QTest::newRow("1280") << 1280 << 37.4;
  }
  void scaleFollowsFirstViewWidth() {
    QFETCH(int, width);
    QFETCH(double, displayLarge);
    QWidget view;
    view.resize(width, 400);
    AppTheme::setFirstView(&view);
    const ThemeData theme = AppTheme::light();
    QVERIFY(std::abs(*theme.textTheme[TextRole::DisplayLarge].size - displayLarge) < 1e-9);
    // Component sizes scale too; icon sizes do not.
    QVERIFY(std::abs(theme.sized(13.5) - 13.5 * theme.scale) < 1e-9);
    QCOMPARE(theme.iconSize, 20);
  }

  void noFirstViewCountsAsWide() {
    QVERIFY(std::isnan(AppTheme::firstViewWidth()));
    QCOMPARE(AppTheme::scaleForWidth(std::nan("")), 1.1);
  }

  void typeScaleMatchesRoles() {
    QWidget view;
    view.resize(500, 400);
    AppTheme::setFirstView(&view);
    const ThemeData t = AppTheme::dark();
    const TextStyle& headlineMedium = t.textTheme[TextRole::HeadlineMedium];
    QCOMPARE(*headlineMedium.family, AppFonts::serifFamily());
    QCOMPARE(*headlineMedium.size, 20.0);
    QCOMPARE(*headlineMedium.letterSpacing, -0.25);
    const TextStyle& labelSmall = t.textTheme[TextRole::LabelSmall];
    QCOMPARE(*labelSmall.family, AppFonts::uiFamily());
    QCOMPARE(*labelSmall.weight, 500);
    QCOMPARE(*labelSmall.letterSpacing, 0.3);
    QCOMPARE(*labelSmall.color, t.palette.muted);
    QCOMPARE(*t.textTheme[TextRole::BodyLarge].height, 1.55);
    QCOMPARE(*t.textTheme[TextRole::BodyMedium].color, t.palette.onBg);
  }

  void newThemesTakeNewVariantOldOnesKeepTheirs() {
    const ThemeData before = AppTheme::dark();
    AppTheme::applyVariant(QStringLiteral("ember"));
    const ThemeData after = AppTheme::dark();
    QCOMPARE(after.palette.bg.rgba(), 0xFF141210u);
    QCOMPARE(after.colorScheme.primary.rgba(), 0xFFB4502Au);
    QCOMPARE(after.toQPalette().color(QPalette::Window).rgba(), 0xFF141210u);
    QCOMPARE(before.palette.bg.rgba(), 0xFF0F1013u);
    QCOMPARE(before.colorScheme.primary.rgba(), 0xFF5560E6u);
  }

  void colorSchemeRoles() {
    const ThemeData light = AppTheme::light();
    const ThemeData dark = AppTheme::dark();
    QCOMPARE(light.colorScheme.error.rgba(), 0xFFC0262Du);
    QCOMPARE(dark.colorScheme.onError.rgba(), 0xFF2A0608u);
    QCOMPARE(light.colorScheme.onPrimary.rgba(), 0xFFFFFFFFu);
    QCOMPARE(light.colorScheme.surfaceContainerHighest, light.palette.panel);
    QCOMPARE(dark.colorScheme.surfaceContainerHighest, dark.palette.card);
    // border 0xFFD5D6DC blended 40 % toward panel 0xFFF1F1F3.
    QCOMPARE(light.colorScheme.outlineVariant, QColor(0xE0, 0xE1, 0xE5));
    QCOMPARE(light.colorScheme.surfaceTint.alpha(), 0);
  }

  void styleSheetIsFullyResolved() {
    for (const ThemeData& t : {AppTheme::light(), AppTheme::dark()}) {
      const QString sheet = t.styleSheet();
      QVERIFY(!sheet.contains(QRegularExpression(QStringLiteral(R"(\{(\w+|pt:|family:))"))));
      QVERIFY(sheet.contains(QStringLiteral("QLabel[hvText=\"displayLarge\"]")));
      QVERIFY(sheet.contains(QStringLiteral("rgba(%1, %2, %3, 255)")
                                 .arg(t.palette.primary.red())
                                 .arg(t.palette.primary.green())
                                 .arg(t.palette.primary.blue())));
    }
  }

  // ---- Colours ------------------------------------------------------------------------

  void statusColoursFollowTheSubtreeTheme() {
    AppTheme::apply(AppTheme::light());
    QWidget window;
    auto* island = new QWidget(&window);
    auto* inside = new QWidget(island);
    auto* outside = new QWidget(&window);
    AppTheme::applyTo(island, AppTheme::dark());
    QCOMPARE(AppTheme::successOf(inside).rgba(), 0xFF4CC38Au);
    QCOMPARE(AppTheme::successOf(outside).rgba(), 0xFF13773Au);
    QCOMPARE(AppTheme::dangerOf(inside).rgba(), 0xFFFF7A7Au);
    QCOMPARE(AppTheme::warningOf(outside).rgba(), 0xFF9A5B00u);
    QCOMPARE(AppTheme::infoOf(inside).rgba(), 0xFF6CB2FFu);
    QCOMPARE(AppTheme::violetOf(outside).rgba(), 0xFF7339D0u);
  }

  void statusTints() {
    const QColor green = QColor::fromRgba(0xFF13773A);
    const QColor fill = AppTheme::statusContainer(green, false);
    QCOMPARE(fill.rgb(), green.rgb());
    QVERIFY(std::abs(fill.alphaF() - 0.10) < 0.003);
    QVERIFY(std::abs(AppTheme::statusContainer(green, true).alphaF() - 0.14) < 0.003);
    QVERIFY(std::abs(AppTheme::statusBorder(green, true).alphaF() - 0.38) < 0.003);
    QVERIFY(std::abs(AppTheme::statusBorder(green, false).alphaF() - 0.32) < 0.003);
  }

  // The hash is part of what users see (an agent keeps its colour across runs), so its
  // values are pinned here.
  void stableHashVectors_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<quint32>("hash");
    QTest::addColumn<int>("index");
    QTest::newRow("empty") << "" << 2166136261u << 5;
    QTest::newRow("a") << "a" << 0xE40C292Cu << 4;
    QTest::newRow("foobar") << "foobar" << 0xBF9CF968u << 0;
    QTest::newRow("project-planner") << "project-planner" << 0xC3C9383Fu << 7;
    QTest::newRow("non-ascii") << QStringLiteral("Zo\u00EB") << 0xC2A2BDDCu << 4;
  }
  void stableHashVectors() {
    QFETCH(QString, text);
    QFETCH(quint32, hash);
    QFETCH(int, index);
    QCOMPARE(AppTheme::stableHash(text), hash);
    QCOMPARE(AppTheme::colorIndex(text), index);
  }

  void hashedColours() {
    QCOMPARE(AppTheme::agentColor(QStringLiteral("foobar")).rgba(), 0xFF4A90D9u);  // index 0
    QCOMPARE(AppTheme::agentColor(QStringLiteral("a")).rgba(), 0xFFFFB347u);       // index 4
    QCOMPARE(AppTheme::noteCardColor(QStringLiteral("a"), true).rgba(), 0xFF2C2A0Eu);
    QCOMPARE(AppTheme::noteCardColor(QStringLiteral("a"), false).rgba(), 0xFFFFFAC0u);
    QCOMPARE(AppTheme::noteBorderColor(QStringLiteral("a"), true).rgba(), 0xFF484000u);
    QCOMPARE(AppTheme::noteBorderColor(QStringLiteral("a"), false).rgba(), 0xFFE4CC20u);
    QCOMPARE(AppTheme::agentColor(QStringLiteral("writer")), AppTheme::agentColor(QStringLiteral("writer")));
  }

  // ---- Text styles --------------------------------------------------------------------

  void textStyleFunctions() {
    QCOMPARE(*AppTheme::mono(13).height, 1.5);
    QCOMPARE(*AppTheme::mono(13, {.height = 1.2}).height, 1.2);
    QCOMPARE(*AppTheme::mono(13).family, AppTheme::monoFamily());
    QVERIFY(!AppTheme::mono(13).color.has_value());
    const TextStyle reading = AppTheme::reading(Qt::black);
    QCOMPARE(*reading.size, 15.0);
    QCOMPARE(*reading.height, 1.6);
    QCOMPARE(*reading.family, AppFonts::serifFamily());
    const TextStyle display = AppTheme::display(Qt::black, 30);
    QCOMPARE(*display.weight, 600);
    QCOMPARE(*display.letterSpacing, -0.2);
    const TextStyle ui = AppTheme::ui(Qt::red, 12);
    QCOMPARE(*ui.family, AppTheme::uiFamily());
    QVERIFY(!ui.weight.has_value());
    QCOMPARE(ui.font().weight(), QFont().weight());  // absent weight leaves the base's
  }

  void fontsAreBundled() {
    AppFonts::load();
    QCOMPARE(AppTheme::uiFamily(), QStringLiteral("Geist"));
    QCOMPARE(AppTheme::monoFamily(), QStringLiteral("JetBrains Mono"));
    QCOMPARE(AppFonts::serifFamily(), QStringLiteral("Source Serif 4"));
    const QFont semibold = AppTheme::display(Qt::black, 24).font();
    QCOMPARE(QFontInfo(semibold).family(), QStringLiteral("Source Serif 4"));
  }

  // ---- Applying -----------------------------------------------------------------------

  void applyRestylesEveryOpenWindow() {
    QWidget first, second;
    auto* plain = new QWidget(&first);
    auto* label = new QLabel(QStringLiteral("x"), &second);
    label->setProperty("hvText", QStringLiteral("titleLarge"));
    first.show();
    second.show();
    QSignalSpy spy(AppTheme::notifier(), &ThemeNotifier::changed);
    AppTheme::apply(AppTheme::dark());
    QCOMPARE(first.palette().color(QPalette::Window).rgba(), 0xFF0F1013u);
    AppTheme::applyVariant(QStringLiteral("ember"));
    AppTheme::apply(AppTheme::light());
    QCOMPARE(spy.count(), 2);
    QCOMPARE(first.palette().color(QPalette::Window).rgba(), 0xFFFAF8F5u);
    QCOMPARE(second.palette().color(QPalette::Window).rgba(), 0xFFFAF8F5u);
    label->ensurePolished();
    QCOMPARE(label->palette().color(QPalette::WindowText).rgba(), 0xFF1F1A16u);
    QCOMPARE(label->font().weight(), QFont::DemiBold);
    QCOMPARE(label->font().family(), AppTheme::uiFamily());
    QCOMPARE(label->font().letterSpacing(), -0.25);  // title large; the style sheet alone cannot say this
    QCOMPARE(AppTheme::current().palette.bg.rgba(), 0xFFFAF8F5u);
    // Widgets built before the first apply take the theme's default font too.
    QCOMPARE(plain->font().family(), AppTheme::uiFamily());
  }
};

HV_TEST_MAIN(AppThemeTest)
#include "test_app_theme.moc"
