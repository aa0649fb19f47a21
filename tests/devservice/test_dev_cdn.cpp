// The development service's release CDN: an update manifest whose digest matches the
// archive it names, and a code-intelligence manifest whose client installs.
#include "api/http.h"
#include "async_test.h"
#include "config/env.h"
#include "core/json.h"
#include "services/coder_tools_service.h"
#include "services/update_info.h"
#include "services/update_service.h"

#include <QCryptographicHash>
#include <QNetworkAccessManager>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace hv;

class DevCdnTest : public QObject {
  Q_OBJECT
  QProcess service_;
  QString base_;
  QNetworkAccessManager nam_;

 private slots:
  void initTestCase() {
    service_.setProgram(QStringLiteral(HV_TEST_BINARY_DIR "/devservice/halvenor-devservice"));
    service_.setArguments({"--port", "0"});
    service_.start();
    QVERIFY(service_.waitForStarted());
    QVERIFY(service_.waitForReadyRead(30000));
    base_ = QString::fromUtf8(service_.readLine()).trimmed().section(' ', -1);
  }
  void cleanupTestCase() {
    service_.kill();
    service_.waitForFinished();
  }

  void manifestNamesANewerVerifiedArchive() {
    const auto manifest = test::await(Http::get(nam_, QUrl(base_ + "/cdn/app/latest/cloud/linux/app-manifest.json")));
    QCOMPARE(manifest.status, 200);
    const auto info = UpdateInfo::tryParse(json::parseObject(manifest.body));
    QVERIFY(info);
    QVERIFY(UpdateService::compareVersions(info->version) > 0);
    const auto archive = test::await(Http::get(nam_, QUrl(info->url)));
    QCOMPARE(archive.status, 200);
    QCOMPARE(QString::fromLatin1(QCryptographicHash::hash(archive.body, QCryptographicHash::Sha256).toHex()), info->sha256);
    QCOMPARE(archive.body.size(), info->sizeBytes);
  }

  void codeIntelligenceClientInstalls() {
    QTemporaryDir cache;
    CoderToolsService tools({.cacheDir = cache.path(),
                             .manifestUrl = base_ + "/cdn/app/lsp/latest/lsp-manifest.json",
                             .platformId = [] { return std::optional<QString>("linux-x64"); }});
    QVERIFY(test::await(tools.install({})));
    QVERIFY(QFileInfo(cache.path() + "/agent-lsp").isExecutable());
    QVERIFY(tools.knownLanguageServerProbes().contains("gopls"));
  }
};

QTEST_GUILESS_MAIN(DevCdnTest)
#include "test_dev_cdn.moc"
