// Provider brand icons: the brand table, the lettered tile, the hashed colour pinned
// across runs, and the legibility rule for dark and light themes.
#include "integrations/provider_brand.h"
#include "integrations/ui/provider_brand_icon.h"

#include <QImage>
#include <QTest>

#include "test_main.h"

using namespace hv;

class ProviderBrandTest : public QObject {
  Q_OBJECT
 private slots:
  void brandLookup_data() {
    QTest::addColumn<QString>("provider");
    QTest::addColumn<bool>("logo");
    QTest::addColumn<QString>("color");  // "" for none
    QTest::newRow("github") << "github" << true << "#ff181717";
    QTest::newRow("GitHub, any case") << "GitHub" << true << "#ff181717";
    QTest::newRow("k8s") << "k8s" << true << "#ff326ce5";
    QTest::newRow("kubernetes") << "kubernetes" << true << "#ff326ce5";
    QTest::newRow("notion") << "notion" << true << "#ff000000";
    QTest::newRow("slack: colour only") << "slack" << false << "#ff611f69";
    QTest::newRow("microsoft365") << "microsoft365" << false << "#ffeb3c00";
    QTest::newRow("unknown") << "my-server" << false << "";
    QTest::newRow("no prefix match") << "github-enterprise" << false << "";
  }
  void brandLookup() {
    QFETCH(QString, provider);
    QFETCH(bool, logo);
    QFETCH(QString, color);
    const ProviderBrand brand = providerBrand(provider);
    QCOMPARE(brand.logo.has_value(), logo);
    QCOMPARE(brand.color ? brand.color->name(QColor::HexArgb) : QString(), color);
  }

  void everyLogoIsBundled() {
    for (const char* id : {"github", "gitlab", "jira", "confluence", "bitbucket", "notion", "linear", "discord",
                           "telegram", "whatsapp", "gmail", "mailgun", "k8s"}) {
      ProviderBrandIcon icon(QString::fromLatin1(id), QString(), 40, true);
      QVERIFY2(icon.hasLogo(), id);
      QImage image(40, 40, QImage::Format_ARGB32_Premultiplied);
      image.fill(Qt::transparent);
      icon.render(&image);
      // Some of the glyph is drawn in its colour over the tint.
      int glyphPixels = 0;
      for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x)
          if (qAlpha(image.pixel(x, y)) > 200) ++glyphPixels;
      QVERIFY2(glyphPixels > 20, id);
    }
  }

  void avatarLetters_data() {
    QTest::addColumn<QString>("provider");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("letters");
    QTest::newRow("slack") << "slack"
                           << "Slack"
                           << "SL";
    QTest::newRow("pasted server") << "my-server"
                                   << "My Server"
                                   << "MY";
    QTest::newRow("one character") << "x"
                                   << "x"
                                   << "X";
    QTest::newRow("empty label: the id") << "zapier"
                                         << ""
                                         << "ZA";
    QTest::newRow("outside the basic plane") << "emoji"
                                             << "𝔸bc"
                                             << "𝔸B";
  }
  void avatarLetters() {
    QFETCH(QString, provider);
    QFETCH(QString, label);
    QFETCH(QString, letters);
    ProviderBrandIcon icon(provider, label, 32, false);
    QVERIFY(!icon.hasLogo());
    QCOMPARE(icon.letters(), letters);
  }

  void tileColours() {
    QCOMPARE(ProviderBrandIcon("slack", "Slack", 32, false).fillColor(), QColor::fromRgba(0xFF611F69));
    // The hashed colour is pinned: the same id gives this colour on every run.
    const QColor dark = _hashedColor(QStringLiteral("my-server"), true);
    const QColor light = _hashedColor(QStringLiteral("my-server"), false);
    QCOMPARE(dark.hslHue(), light.hslHue());
    QCOMPARE(ProviderBrandIcon("my-server", "My Server", 32, true).fillColor(), dark);
    QCOMPARE(dark.hslHue(), 205);  // FNV-1a of "my-server" mod 360
    QCOMPARE(qRound(dark.lightnessF() * 100), 35);
    QCOMPARE(qRound(light.lightnessF() * 100), 55);
    QCOMPARE(qRound(dark.hslSaturationF() * 100), 50);
    // A logo tile is its brand colour at 0.18 (dark) or 0.12 (light).
    QCOMPARE(qRound(ProviderBrandIcon("gitlab", "", 40, true).fillColor().alphaF() * 100), 18);
    QCOMPARE(qRound(ProviderBrandIcon("gitlab", "", 40, false).fillColor().alphaF() * 100), 12);
  }

  void legibility_data() {
    QTest::addColumn<QString>("color");  // "" none
    QTest::addColumn<bool>("dark");
    QTest::addColumn<QString>("glyph");
    QTest::newRow("none, dark") << "" << true << "#ffffffff";
    QTest::newRow("none, light") << "" << false << "#dd000000";
    QTest::newRow("notion black, dark") << "#ff000000" << true << "#ffffffff";
    QTest::newRow("github near-black, dark") << "#ff181717" << true << "#ffffffff";
    QTest::newRow("github, light keeps it") << "#ff181717" << false << "#ff181717";
    QTest::newRow("white, light") << "#ffffffff" << false << "#dd000000";
    QTest::newRow("white, dark keeps it") << "#ffffffff" << true << "#ffffffff";
    QTest::newRow("gitlab orange, dark") << "#fffc6d26" << true << "#fffc6d26";
    QTest::newRow("confluence navy, dark") << "#ff172b4d" << true << "#ffffffff";
    QTest::newRow("jira blue, dark: above the line") << "#ff0052cc" << true << "#ff0052cc";
  }
  void legibility() {
    QFETCH(QString, color);
    QFETCH(bool, dark);
    QFETCH(QString, glyph);
    const std::optional<QColor> c = color.isEmpty() ? std::nullopt : std::optional<QColor>(QColor(color));
    QCOMPARE(_legibleGlyphColor(c, dark).name(QColor::HexArgb), glyph);
  }
};

HV_TEST_MAIN(ProviderBrandTest)
#include "test_provider_brand.moc"
