// The bundled fonts registered on a worker while start-up goes on: the family names are
// there at once, and once waited for, text on the main thread is set in the bundled
// families, not in a fallback that was picked before they were registered.
#include "theme/app_fonts.h"

#include <QApplication>
#include <QDir>
#include <QFont>
#include <QFontInfo>
#include <QTest>

#include "test_main.h"

using namespace hv;

class AppFontsWorkerTest : public QObject {
  Q_OBJECT
 private slots:
  void registeredOnAWorkerAndUsedOnTheMainThread() {
    if (QDir(QStringLiteral(":/fonts")).entryList({QStringLiteral("Geist-*.ttf")}).isEmpty())
      QSKIP("this build bundles no fonts (make deps)");
    AppFonts::startLoading();
    // Named without waiting: the theme is built while the files are still registered.
    QCOMPARE(AppFonts::uiFamily(), QStringLiteral("Geist"));
    QCOMPARE(AppFonts::monoFamily(), QStringLiteral("JetBrains Mono"));
    QCOMPARE(AppFonts::serifFamily(), QStringLiteral("Source Serif 4"));

    AppFonts::waitForInterface();
    QCOMPARE(QFontInfo(QFont(QStringLiteral("Geist"))).family(), QStringLiteral("Geist"));
    AppFonts::waitForAll();
    for (const char* family : {"Geist", "JetBrains Mono", "Source Serif 4"}) {
      QVERIFY2(AppFonts::hasFamily(QString::fromLatin1(family)), family);
      QFont font(QString::fromLatin1(family));
      font.setWeight(QFont::DemiBold);
      QCOMPARE(QFontInfo(font).family(), QString::fromLatin1(family));
    }
    // Loading again does nothing and finds nothing missing.
    QVERIFY(AppFonts::load().isEmpty());
    QCOMPARE(AppFonts::serifFamily(), QStringLiteral("Source Serif 4"));
  }
};

HV_TEST_MAIN(AppFontsWorkerTest)
#include "test_app_fonts_worker.moc"
