#include "fixtures.h"
#include "platform/app_assets.h"
#include "platform/tls_gate.h"
#include "services/tls_trust.h"

#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslSocket>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "build_dir.h"
#include "test_main.h"

using namespace hv;

namespace {

/// An HTTPS server on 127.0.0.1 that answers every request with "ok".
class TlsFakeServer : public QTcpServer {
 public:
  TlsFakeServer(QSslCertificate cert, QSslKey key) : cert_(std::move(cert)), key_(std::move(key)) {}

 protected:
  void incomingConnection(qintptr descriptor) override {
    auto* socket = new QSslSocket(this);
    if (!socket->setSocketDescriptor(descriptor)) {
      delete socket;
      return;
    }
    socket->setLocalCertificate(cert_);
    socket->setPrivateKey(key_);
    connect(socket, &QSslSocket::readyRead, socket, [socket] {
      QByteArray& seen = requests_[socket];
      seen += socket->readAll();
      if (!seen.contains("\r\n\r\n")) return;
      socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok");
      socket->disconnectFromHost();
    });
    connect(socket, &QSslSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QSslSocket::sslErrors, socket, [socket] { socket->abort(); });
    socket->startServerEncryption();
  }

 private:
  QSslCertificate cert_;
  QSslKey key_;
  static inline QHash<QSslSocket*, QByteArray> requests_;
};

bool runOpenssl(const QString& dir, const QStringList& args) {
  QProcess p;
  p.setWorkingDirectory(dir);
  p.setProcessChannelMode(QProcess::MergedChannels);
  p.start(QStringLiteral("openssl"), args);
  if (!p.waitForFinished(60000) || p.exitCode() != 0) {
    qWarning().noquote() << "openssl" << args.join(' ') << "failed:" << p.readAll();
    return false;
  }
  return true;
}

QByteArray tlsTrustReadFile(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QByteArray sha(const QSslCertificate& c) { return c.digest(QCryptographicHash::Sha256); }

bool containsAll(const QList<QSslCertificate>& haystack, const QList<QSslCertificate>& needles) {
  QSet<QByteArray> have;
  for (const auto& c : haystack) have.insert(sha(c));
  for (const auto& c : needles)
    if (!have.contains(sha(c))) return false;
  return true;
}

}  // namespace

class TlsTrustTest : public QObject {
  Q_OBJECT
  QTemporaryDir dir_;
  std::unique_ptr<TlsFakeServer> server_;
  QSslCertificate testCa_;

  /// GET https://127.0.0.1:<port>/ on a fresh client; the body, or the error text.
  QString fetch() {
    QNetworkAccessManager nam;
    QNetworkRequest request(QUrl(QStringLiteral("https://127.0.0.1:%1/").arg(server_->serverPort())));
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    QNetworkReply* reply = nam.get(request);
    QSignalSpy finished(reply, &QNetworkReply::finished);
    if (!finished.wait(20000)) return QStringLiteral("no answer");
    reply->deleteLater();
    if (reply->error() != QNetworkReply::NoError) return QStringLiteral("error: ") + reply->errorString();
    return QString::fromUtf8(reply->readAll());
  }

  /// A plain TLS socket, as the web socket client uses underneath.
  bool socketHandshakes() {
    QSslSocket socket;
    QEventLoop loop;
    bool ok = false;
    connect(&socket, &QSslSocket::encrypted, &loop, [&] {
      ok = true;
      loop.quit();
    });
    connect(&socket, &QSslSocket::errorOccurred, &loop, &QEventLoop::quit);
    QTimer::singleShot(20000, &loop, &QEventLoop::quit);
    socket.connectToHostEncrypted(QStringLiteral("127.0.0.1"), server_->serverPort());
    loop.exec();
    socket.abort();
    return ok;
  }

 private slots:
  void initTestCase() {
    if (QStandardPaths::findExecutable(QStringLiteral("openssl")).isEmpty())
      QSKIP("openssl is not on PATH (scripts/install-deps.d/tls-trust.sh installs it)");
    QVERIFY(QSslSocket::supportsSsl());
    const QString d = dir_.path();
    QFile ext(d + "/server.ext");
    QVERIFY(ext.open(QIODevice::WriteOnly));
    ext.write(
        "basicConstraints=CA:FALSE\nkeyUsage=digitalSignature,keyEncipherment\n"
        "extendedKeyUsage=serverAuth\nsubjectAltName=IP:127.0.0.1\n");
    ext.close();
    QVERIFY(runOpenssl(d, {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", "ca.key", "-out", "ca.pem",
                           "-days", "3650", "-subj", "/CN=Halvenor Test Root", "-addext",
                           "basicConstraints=critical,CA:TRUE", "-addext", "keyUsage=critical,keyCertSign,cRLSign"}));
    QVERIFY(runOpenssl(d, {"req", "-newkey", "rsa:2048", "-nodes", "-keyout", "server.key", "-out", "server.csr",
                           "-subj", "/CN=127.0.0.1"}));
    QVERIFY(runOpenssl(d, {"x509", "-req", "-in", "server.csr", "-CA", "ca.pem", "-CAkey", "ca.key", "-CAcreateserial",
                           "-out", "server.pem", "-days", "3650", "-extfile", "server.ext"}));
    const auto cas = QSslCertificate::fromPath(d + "/ca.pem");
    QCOMPARE(cas.size(), 1);
    testCa_ = cas.first();
    const auto certs = QSslCertificate::fromPath(d + "/server.pem");
    QCOMPARE(certs.size(), 1);
    QSslKey key(tlsTrustReadFile(d + "/server.key"), QSsl::Rsa, QSsl::Pem);
    QVERIFY(!key.isNull());
    server_ = std::make_unique<TlsFakeServer>(certs.first(), key);
    QVERIFY(server_->listen(QHostAddress::LocalHost, 0));
  }

  void theTestRootIsNotTrustedAtFirst() {
    QVERIFY(fetch().startsWith("error: "));
    QVERIFY(!socketHandshakes());
  }

  void aMissingOrEmptyBundleIsLoggedAndTheSystemRootsStay_data() {
    QTest::addColumn<QByteArray>("contents");  // empty: no file at all
    QTest::newRow("missing") << QByteArray();
    QTest::newRow("no certificates") << QByteArray("not a certificate\n");
  }

  void aMissingOrEmptyBundleIsLoggedAndTheSystemRootsStay() {
    QFETCH(QByteArray, contents);
    const QString bundle = dir_.filePath("broken-bundle.pem");
    QFile::remove(bundle);
    if (!contents.isEmpty()) {
      QFile f(bundle);
      QVERIFY(f.open(QIODevice::WriteOnly));
      f.write(contents);
    }
    const auto before = QSslConfiguration::defaultConfiguration().caCertificates();
    QTest::ignoreMessage(
        QtDebugMsg, QRegularExpression("^\\[TlsTrust\\] could not install bundled CA roots: .*broken-bundle\\.pem"));
    QVERIFY(!TlsTrust::addBundledRoots(bundle));
    QCOMPARE(QSslConfiguration::defaultConfiguration().caCertificates(), before);
    QVERIFY(fetch().startsWith("error: "));
  }

  // Runs before anything changes the default configuration, so it starts from the
  // machine's on-demand roots.
  void aBundleTheSystemTrustsAlreadyChangesNothing_data() {
    QTest::addColumn<QString>("contents");  // "system", "some system roots", "with test root", "garbage"
    QTest::addColumn<bool>("listSystemBundle");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("added");
    using K = TlsTrust::Plan::Kind;
    QTest::newRow("byte for byte the system bundle") << "system" << true << int(K::alreadyTrusted) << 0;
    QTest::newRow("some of the system's roots") << "some system roots" << false << int(K::alreadyTrusted) << 0;
    QTest::newRow("a root the system lacks") << "with test root" << true << int(K::merge) << 1;
    QTest::newRow("no certificates") << "garbage" << true << int(K::failed) << 0;
  }
  void aBundleTheSystemTrustsAlreadyChangesNothing() {
    QFETCH(QString, contents);
    QFETCH(bool, listSystemBundle);
    QFETCH(int, kind);
    QFETCH(int, added);
    const QString systemBundle = QStringLiteral("/etc/ssl/certs/ca-certificates.crt");
    const QByteArray system = tlsTrustReadFile(systemBundle);
    if (system.isEmpty()) QSKIP("no system bundle on this machine");
    QByteArray bytes;
    if (contents == "system") bytes = system;
    if (contents == "some system roots") {
      for (const auto& c : QSslCertificate::fromData(system, QSsl::Pem).mid(0, 3)) bytes += c.toPem();
    }
    if (contents == "with test root") bytes = system + "\n" + testCa_.toPem();
    if (contents == "garbage") bytes = "not a certificate\n";
    const QString bundle = dir_.filePath("plan.pem");
    QFile f(bundle);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
    f.close();

    const TlsTrust::Plan plan = TlsTrust::plan(bundle, listSystemBundle ? QStringList{systemBundle} : QStringList{});
    QCOMPARE(int(plan.kind), kind);
    QCOMPARE(plan.added, added);
    if (plan.kind == TlsTrust::Plan::Kind::merge) {
      QVERIFY(containsAll(plan.roots, {testCa_}));
      QVERIFY(containsAll(plan.roots, QSslConfiguration::systemCaCertificates()));
      return;  // applied by the test below
    }
    // Nothing to add: the default configuration keeps loading the system's roots itself.
    const auto before = QSslConfiguration::defaultConfiguration().caCertificates();
    if (plan.kind == TlsTrust::Plan::Kind::alreadyTrusted)
      QTest::ignoreMessage(QtDebugMsg, "[TlsTrust] bundled CA roots already trusted");
    else
      QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^\\[TlsTrust\\] could not install bundled CA roots: "));
    QCOMPARE(TlsTrust::apply(plan), plan.kind == TlsTrust::Plan::Kind::alreadyTrusted);
    QCOMPARE(QSslConfiguration::defaultConfiguration().caCertificates(), before);
  }

  void theBundledRootIsTrustedByEveryClientMadeAfterwards() {
    // The packaged bundle with the test root added to it.
    const QString bundle = dir_.filePath("cacert.pem");
    QFile f(bundle);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(tlsTrustReadFile(QStringLiteral("/etc/ssl/certs/ca-certificates.crt")));
    f.write("\n");
    f.write(testCa_.toPem());
    f.close();

    const auto system = QSslConfiguration::systemCaCertificates();
    QTest::ignoreMessage(QtDebugMsg, "[TlsTrust] bundled CA roots installed");
    QVERIFY(TlsTrust::addBundledRoots(bundle));
    const auto roots = QSslConfiguration::defaultConfiguration().caCertificates();
    QVERIFY(containsAll(roots, {testCa_}));
    QVERIFY(containsAll(roots, system));  // beside the machine's roots, not instead

    QCOMPARE(fetch(), QStringLiteral("ok"));
    QVERIFY(socketHandshakes());

    // Adding the same bundle again adds no duplicates and changes nothing.
    QTest::ignoreMessage(QtDebugMsg, "[TlsTrust] bundled CA roots already trusted");
    QVERIFY(TlsTrust::addBundledRoots(bundle));
    QCOMPARE(QSslConfiguration::defaultConfiguration().caCertificates().size(), roots.size());
  }

  void installReadsThePackagedAssetOnce() {
    QTemporaryDir assets;
    AppAssets::setRootForTesting(assets.path());
    QTest::ignoreMessage(QtDebugMsg,
                         QRegularExpression("could not install bundled CA roots: .*assets/ca/cacert\\.pem"));
    TlsTrust::install();
    // The bundle is read on a worker; the first TLS request waits for it and its outcome.
    TlsGate::waitBefore(QUrl(QStringLiteral("https://example.com/")));
    QVERIFY(TlsGate::isOpen());
    // A bundle that appears later is not picked up: the mark is set before the work.
    QDir().mkpath(assets.path() + "/assets/ca");
    QVERIFY(QFile::copy(dir_.filePath("ca.pem"), assets.path() + "/assets/ca/cacert.pem"));
    TlsTrust::install();
    AppAssets::setRootForTesting({});
  }

  void theBuildShipsTheAssets() {
    const QString root = hv::test::buildDir() + QStringLiteral("/src");
    const auto bundled = QSslCertificate::fromPath(root + "/assets/ca/cacert.pem");
    QVERIFY2(bundled.size() > 50, qPrintable(QString::number(bundled.size())));
    const QImage logo(root + "/assets/images/hv_logo_32x32.png");
    QCOMPARE(logo.size(), QSize(32, 32));
  }
};

HV_TEST_GUILESS_MAIN(TlsTrustTest)
#include "test_tls_trust.moc"
