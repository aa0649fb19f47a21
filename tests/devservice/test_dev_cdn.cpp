// The development service's release CDN: an update manifest whose digest matches the
// archive it names, and a code-intelligence manifest whose client installs.
#include "api/http.h"
#include "async_test.h"
#include "core/json.h"
#include "dev_service_process.h"
#include "services/coder_tools_service.h"
#include "services/update_info.h"
#include "services/update_service.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QTemporaryDir>
#include <QTest>

#include "test_main.h"

using namespace hv;

class DevCdnTest : public QObject {
  Q_OBJECT
  test::DevServiceProcess service_;
  QString base_;
  QNetworkAccessManager nam_;

 private slots:
  void initTestCase() {
    QVERIFY2(service_.start(), qPrintable(service_.failure()));
    base_ = service_.baseUrl();
  }

  void manifestNamesANewerVerifiedArchive() {
    const auto manifest = test::await(Http::get(nam_, QUrl(base_ + "/cdn/app/latest/cloud/linux/app-manifest.json")));
    QCOMPARE(manifest.status, 200);
    const auto info = UpdateInfo::tryParse(json::parseObject(manifest.body));
    QVERIFY(info);
    QVERIFY(UpdateService::compareVersions(info->version) > 0);
    const auto archive = test::await(Http::get(nam_, QUrl(info->url)));
    QCOMPARE(archive.status, 200);
    QCOMPARE(QString::fromLatin1(QCryptographicHash::hash(archive.body, QCryptographicHash::Sha256).toHex()),
             info->sha256);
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

HV_TEST_GUILESS_MAIN(DevCdnTest)
#include "test_dev_cdn.moc"
