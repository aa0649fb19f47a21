#include "fixtures.h"
#include "services/install_root.h"
#include "services/linux_desktop_entry.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include "test_main.h"

using namespace hv;
using namespace hv::test;

namespace {

const QString kAppId = QStringLiteral("dev.halvenor.Test");

void desktopEntryWriteFile(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).path());
  QFile f(path);
  QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(bytes);
}

QByteArray desktopEntryReadFile(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

const QDateTime kLongAgo = QDateTime::fromSecsSinceEpoch(1'000'000'000);

}  // namespace

/// An installed copy: an install root with the launcher script and an executable folder
/// with the packaged icon.
struct InstalledCopy {
  QTemporaryDir dir;
  QString root;
  QString exeDir;
  explicit InstalledCopy(const QString& rootName = QStringLiteral("halvenor")) {
    root = dir.filePath(rootName);
    exeDir = root + "/app";
    desktopEntryWriteFile(root + "/start-halvenor.sh", "#!/usr/bin/env bash\n");
    desktopEntryWriteFile(exeDir + "/data/icons/hicolor/512x512/apps/" + kAppId + ".png", QByteArray(600, 'i'));
  }
  [[nodiscard]] LinuxDesktopEntry::Inputs inputs() const {
    return {.installRoot = root, .executableDir = exeDir, .appId = kAppId};
  }
};

class DesktopEntryTest : public QObject {
  Q_OBJECT
 private slots:
  void installRootFromTheExecutablePath_data() {
    QTest::addColumn<QString>("exe");
    QTest::addColumn<QString>("root");
    QTest::newRow("first flat install") << "/opt/hv/app/hv_chat"
                                        << "/opt/hv";
    QTest::newRow("installed update") << "/opt/hv/versions/0.8.1/app/hv_chat"
                                      << "/opt/hv";
    QTest::newRow("versions in capitals") << "/opt/hv/Versions/0.8.1/app/hv_chat"
                                          << "/opt/hv";
    QTest::newRow("build tree") << "/home/u/halvenor/build/src/halvenor"
                                << "/home/u/halvenor/build";
    QTest::newRow("versions one level too close") << "/opt/hv/versions/app/hv_chat"
                                                  << "/opt/hv/versions";
    QTest::newRow("unclean path") << "/opt//hv/versions/1/app/./hv_chat"
                                  << "/opt/hv";
    QTest::newRow("near the top") << "/hv_chat"
                                  << "/";
  }

  void installRootFromTheExecutablePath() {
    QFETCH(QString, exe);
    QFETCH(QString, root);
    QCOMPARE(installRootFor(exe), root);
  }

  void execLineEscapesShellCharacters_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("exec");
    QTest::newRow("plain") << "/opt/hv/start-halvenor.sh"
                           << "\"/opt/hv/start-halvenor.sh\"";
    QTest::newRow("space") << "/home/a b/hv/start-halvenor.sh"
                           << "\"/home/a b/hv/start-halvenor.sh\"";
    QTest::newRow("dollar") << "/home/$USER/start-halvenor.sh"
                            << "\"/home/\\$USER/start-halvenor.sh\"";
    QTest::newRow("double quote") << "/srv/my \"hv\"/start-halvenor.sh"
                                  << "\"/srv/my \\\"hv\\\"/start-halvenor.sh\"";
    QTest::newRow("back quote and backslash") << "/srv/`x`\\y/start-halvenor.sh"
                                              << "\"/srv/\\`x\\`\\\\y/start-halvenor.sh\"";
  }

  void execLineEscapesShellCharacters() {
    QFETCH(QString, path);
    QFETCH(QString, exec);
    QCOMPARE(LinuxDesktopEntry::quotedExec(path), exec);
    QVERIFY(LinuxDesktopEntry::entryText(path, "/i.png").contains("\nExec=" + exec + "\n"));
  }

  void registersAnInstalledCopy() {
    TempHome home;
    InstalledCopy copy;
    QTest::ignoreMessage(
        QtDebugMsg,
        QRegularExpression("^\\[DesktopEntry\\] registered .*/applications/dev\\.halvenor\\.Test\\.desktop$"));
    LinuxDesktopEntry::ensure(copy.inputs());
    const QString icon = home.dataHome() + "/icons/hicolor/512x512/apps/" + kAppId + ".png";
    const QString entry = home.dataHome() + "/applications/" + kAppId + ".desktop";
    QCOMPARE(desktopEntryReadFile(icon), QByteArray(600, 'i'));
    QCOMPARE(QString::fromUtf8(desktopEntryReadFile(entry)),
             "[Desktop Entry]\nType=Application\nName=Halvenor\nComment=Your AI workspace\nExec=\"" + copy.root +
                 "/start-halvenor.sh\"\nIcon=" + icon +
                 "\nTerminal=false\nCategories=Development;\nStartupWMClass=hv_chat\nStartupNotify=true\n");
    QVERIFY(!QFile::exists(entry + ".tmp"));
  }

  void withoutTheLauncherNothingIsWritten() {
    TempHome home;
    InstalledCopy copy;
    QFile::remove(copy.root + "/start-halvenor.sh");
    LinuxDesktopEntry::ensure(copy.inputs());
    QVERIFY(!QFileInfo::exists(home.dataHome() + "/applications"));
    QVERIFY(!QFileInfo::exists(home.dataHome() + "/icons"));
  }

  void withoutHomeNothingIsWritten() {
    TempHome home;
    InstalledCopy copy;
    ScopedEnv noHome("HOME", "");
    LinuxDesktopEntry::ensure(copy.inputs());
    QVERIFY(!QFileInfo::exists(home.dataHome() + "/applications"));
  }

  void anUnchangedEntryIsNotRewritten() {
    TempHome home;
    InstalledCopy copy;
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("registered"));
    LinuxDesktopEntry::ensure(copy.inputs());
    const QString entry = home.dataHome() + "/applications/" + kAppId + ".desktop";
    const QString icon = home.dataHome() + "/icons/hicolor/512x512/apps/" + kAppId + ".png";
    for (const QString& p : {entry, icon}) {
      QFile f(p);
      QVERIFY(f.open(QIODevice::ReadWrite));
      QVERIFY(f.setFileTime(kLongAgo, QFileDevice::FileModificationTime));
    }
    LinuxDesktopEntry::ensure(copy.inputs());
    QCOMPARE(QFileInfo(entry).lastModified(), kLongAgo);
    QCOMPARE(QFileInfo(icon).lastModified(), kLongAgo);

    // A moved install root changes the entry; a new icon of another size replaces the old one.
    InstalledCopy moved(QStringLiteral("elsewhere"));
    desktopEntryWriteFile(moved.exeDir + "/data/icons/hicolor/512x512/apps/" + kAppId + ".png", QByteArray(700, 'j'));
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("registered"));
    LinuxDesktopEntry::ensure(moved.inputs());
    QVERIFY(desktopEntryReadFile(entry).contains(("Exec=\"" + moved.root + "/start-halvenor.sh\"").toUtf8()));
    QCOMPARE(desktopEntryReadFile(icon), QByteArray(700, 'j'));
  }

  void dataHomeFollowsXdgOrFallsBackToHome_data() {
    QTest::addColumn<QByteArray>("xdg");
    QTest::addColumn<QString>("relativeToHome");
    QTest::newRow("empty XDG_DATA_HOME") << QByteArray("") << ".local/share";
    QTest::newRow("set XDG_DATA_HOME") << QByteArray("custom/data") << "custom/data";
  }

  void dataHomeFollowsXdgOrFallsBackToHome() {
    QFETCH(QByteArray, xdg);
    QFETCH(QString, relativeToHome);
    TempHome home;
    InstalledCopy copy;
    ScopedEnv data("XDG_DATA_HOME", xdg.isEmpty() ? xdg : QFile::encodeName(home.path()) + '/' + xdg);
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("registered"));
    LinuxDesktopEntry::ensure(copy.inputs());
    QVERIFY(QFileInfo::exists(home.path() + '/' + relativeToHome + "/applications/" + kAppId + ".desktop"));
    QVERIFY(QFileInfo::exists(home.path() + '/' + relativeToHome + "/icons/hicolor/512x512/apps/" + kAppId + ".png"));
  }

  void aFailureIsLoggedAndNothingElseHappens() {
    TempHome home;
    InstalledCopy copy;
    desktopEntryWriteFile(home.dataHome() + "/applications", "a file where the folder should be");
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^\\[DesktopEntry\\] could not register: "));
    LinuxDesktopEntry::ensure(copy.inputs());
    QCOMPARE(desktopEntryReadFile(home.dataHome() + "/applications"), QByteArray("a file where the folder should be"));
  }
};

HV_TEST_GUILESS_MAIN(DesktopEntryTest)
#include "test_desktop_entry.moc"
