#include "platform/preferences.h"
#include "theme/app_theme.h"
#include "theme/app_theme_binding.h"
#include "theme/theme_cubit.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>

#include "test_main.h"

using namespace hv;

namespace {

// A store that records, for every write, the cubit state in force when it happened.
class RecordingPreferences final : public PreferencesStore {
 public:
  std::optional<QVariant> value(const QString& key) const override { return inner.value(key); }
  void setValue(const QString& key, const QVariant& value) override {
    writes << key;
    statesAtWrite << (cubit ? cubit->state() : ThemeState{});
    inner.setValue(key, value);
  }
  void remove(const QString& key) override { inner.remove(key); }
  bool contains(const QString& key) const override { return inner.contains(key); }

  MemoryPreferences inner;
  ThemeCubit* cubit = nullptr;
  QStringList writes;
  QList<ThemeState> statesAtWrite;
};

}  // namespace

class ThemeCubitTest : public QObject {
  Q_OBJECT
 private slots:
  void init() { AppTheme::applyVariant(QStringLiteral("studio")); }

  void loadsStoredMode_data() {
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<ThemeMode>("mode");
    QTest::newRow("light") << QVariant("light") << ThemeMode::Light;
    QTest::newRow("system") << QVariant("system") << ThemeMode::System;
    QTest::newRow("dark") << QVariant("dark") << ThemeMode::Dark;
    QTest::newRow("capitalised") << QVariant("Light") << ThemeMode::Dark;
    QTest::newRow("other text") << QVariant("sepia") << ThemeMode::Dark;
    QTest::newRow("absent") << QVariant() << ThemeMode::Dark;
  }
  void loadsStoredMode() {
    QFETCH(QVariant, stored);
    QFETCH(ThemeMode, mode);
    MemoryPreferences prefs;
    if (stored.isValid()) prefs.setValue(ThemeCubit::kModeKey, stored);
    ThemeCubit cubit(prefs, [] { return false; });
    QCOMPARE(cubit.state().mode, mode);
  }

  void noStoredValuesGiveTheDefaults() {
    MemoryPreferences prefs;
    ThemeCubit cubit(prefs, [] { return false; });
    QCOMPARE(cubit.state(), (ThemeState{ThemeMode::Dark, false, QStringLiteral("studio")}));
    QCOMPARE(AppTheme::active().id, QStringLiteral("studio"));
    QVERIFY(prefs.all().isEmpty());
    QCOMPARE(cubit.state().toString(), QStringLiteral("ThemeState(mode: dark, isProjectMode: false, variant: studio)"));
  }

  void retiredVariantLoadsAsItsSuccessor() {
    MemoryPreferences prefs;
    prefs.setString(ThemeCubit::kVariantKey, QStringLiteral("rose"));
    prefs.setBool(ThemeCubit::kProjectModeKey, true);
    ThemeCubit cubit(prefs, [] { return false; });
    QCOMPARE(cubit.state().variant, QStringLiteral("ember"));
    QVERIFY(cubit.state().isProjectMode);
    QCOMPARE(AppTheme::palette(true).bg.rgba(), 0xFF141210u);
    QCOMPARE(prefs.getString(ThemeCubit::kVariantKey), QStringLiteral("rose"));  // until the next setVariant
  }

  void toggleRules_data() {
    QTest::addColumn<ThemeMode>("from");
    QTest::addColumn<bool>("platformDark");
    QTest::addColumn<ThemeMode>("to");
    QTest::addColumn<QString>("stored");
    QTest::newRow("system, platform light") << ThemeMode::System << false << ThemeMode::Dark << "dark";
    QTest::newRow("system, platform dark") << ThemeMode::System << true << ThemeMode::Light << "light";
    QTest::newRow("dark") << ThemeMode::Dark << false << ThemeMode::Light << "light";
    QTest::newRow("light") << ThemeMode::Light << true << ThemeMode::Dark << "dark";
  }
  void toggleRules() {
    QFETCH(ThemeMode, from);
    QFETCH(bool, platformDark);
    QFETCH(ThemeMode, to);
    QFETCH(QString, stored);
    MemoryPreferences prefs;
    prefs.setString(ThemeCubit::kModeKey, themeModeName(from));
    ThemeCubit cubit(prefs, [platformDark] { return platformDark; });
    cubit.toggleTheme();
    QCOMPARE(cubit.state().mode, to);
    QCOMPARE(prefs.getString(ThemeCubit::kModeKey), stored);
  }

  void everyOperationPublishesBeforeItWrites() {
    RecordingPreferences prefs;
    ThemeCubit cubit(prefs, [] { return false; });
    prefs.cubit = &cubit;
    cubit.setTheme(ThemeMode::System);
    cubit.setProjectMode(true);
    cubit.setVariant(QStringLiteral("ember"));
    QCOMPARE(prefs.writes, (QStringList{"theme_mode", "project_mode", "theme_variant"}));
    QCOMPARE(prefs.statesAtWrite[0].mode, ThemeMode::System);
    QCOMPARE(prefs.statesAtWrite[1].isProjectMode, true);
    QCOMPARE(prefs.statesAtWrite[2].variant, QStringLiteral("ember"));
    QCOMPARE(prefs.inner.getString("theme_mode"), QStringLiteral("system"));
    QCOMPARE(prefs.inner.getBool("project_mode"), true);
  }

  void equalStateNotifiesNobodyButStillWrites() {
    RecordingPreferences prefs;
    prefs.inner.setString(ThemeCubit::kModeKey, QStringLiteral("light"));
    ThemeCubit cubit(prefs, [] { return false; });
    QSignalSpy spy(&cubit, &CubitBase::changed);
    cubit.setTheme(ThemeMode::Light);
    QCOMPARE(spy.count(), 0);
    QCOMPARE(prefs.writes, QStringList{"theme_mode"});
    QCOMPARE(prefs.inner.getString("theme_mode"), QStringLiteral("light"));
  }

  void setVariantStoresIdAsGivenAndActivatesFirst() {
    MemoryPreferences prefs;
    ThemeCubit cubit(prefs, [] { return false; });
    QString activeWhenPublished;
    connect(&cubit, &CubitBase::changed, this, [&] { activeWhenPublished = AppTheme::active().id; });
    cubit.setVariant(QStringLiteral("project"));
    QCOMPARE(activeWhenPublished, QStringLiteral("ember"));
    QCOMPARE(cubit.state().variant, QStringLiteral("project"));
    QCOMPARE(prefs.getString(ThemeCubit::kVariantKey), QStringLiteral("project"));
  }

  void bindingRestylesTheAppOnEveryChange() {
    MemoryPreferences prefs;
    bool platformDark = false;
    ThemeCubit cubit(prefs, [&platformDark] { return platformDark; });
    QWidget window;
    window.show();
    AppThemeBinding binding(cubit, nullptr);
    QCOMPARE(window.palette().color(QPalette::Window).rgba(), 0xFF0F1013u);  // dark studio at start
    cubit.setVariant(QStringLiteral("ember"));
    QCOMPARE(window.palette().color(QPalette::Window).rgba(), 0xFF141210u);
    cubit.setTheme(ThemeMode::Light);
    QCOMPARE(window.palette().color(QPalette::Window).rgba(), 0xFFFAF8F5u);
    cubit.setTheme(ThemeMode::System);  // platform light
    QCOMPARE(AppTheme::current().isDark, false);
    platformDark = true;
    binding.reapply();
    QCOMPARE(window.palette().color(QPalette::Window).rgba(), 0xFF141210u);
  }
};

HV_TEST_MAIN(ThemeCubitTest)
#include "test_theme_cubit.moc"
