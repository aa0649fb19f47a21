// scripts/check-layers.py on small fixture trees: what it lets through, what it rejects
// and what it says about it.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include "build_dir.h"
#include "test_main.h"

namespace {

using Files = QList<QPair<QString, QString>>;

struct CheckRun {
  int exitCode = -1;
  QString output;
};

CheckRun runCheck(const QString& root) {
  QProcess process;
  process.setProcessChannelMode(QProcess::MergedChannels);
  process.start(QStringLiteral("python3"), {hv::test::sourceDir() + QStringLiteral("/../scripts/check-layers.py"),
                                            QStringLiteral("--root"), root});
  if (!process.waitForFinished(60000)) return {};
  return {process.exitCode(), QString::fromUtf8(process.readAll())};
}

void writeTree(const QString& root, const QString& layers, const Files& files) {
  QDir().mkpath(root + QStringLiteral("/src"));
  QFile layersFile(root + QStringLiteral("/src/layers.txt"));
  QVERIFY(layersFile.open(QIODevice::WriteOnly));
  layersFile.write(layers.toUtf8());
  for (const auto& [path, text] : files) {
    const QString full = root + QStringLiteral("/src/") + path;
    QDir().mkpath(QFileInfo(full).absolutePath());
    QFile file(full);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text.toUtf8());
  }
}

const QString kThreeLayers = QStringLiteral(
    "# lowest first\n"
    "core:\n"
    "api: core  Qt6::Network\n"
    "chat: api  some_cmake_target\n"
    "home: core\n");

}  // namespace

class LayerCheckTest : public QObject {
  Q_OBJECT
 private slots:
  void check_data() {
    QTest::addColumn<QString>("layers");
    QTest::addColumn<Files>("files");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QStringList>("messages");

    const Files base{{"core/a.h", "#pragma once\n"},
                     {"api/b.h", "#include \"core/a.h\"\n"},
                     {"chat/c.cpp", "#include \"chat/c.h\"\n"},
                     {"home/d.cpp", "#include <QString>\n"}};
    auto with = [&](const QString& path, const QString& text) {
      Files files = base;
      files.append({path, text});
      return files;
    };

    QTest::newRow("downward, own, system and sub-folder includes pass")
        << kThreeLayers << with("chat/ui/w.cpp", "#include \"api/b.h\"\n#include \"chat/c.h\"\n#include <vector>\n")
        << 0 << QStringList{"every include follows"};
    QTest::newRow("what a used layer may use passes")
        << kThreeLayers << with("chat/e.cpp", "#include \"core/a.h\"\n") << 0 << QStringList{};
    QTest::newRow("upward include fails with file, line and rule")
        << kThreeLayers << with("core/x.h", "#pragma once\n\n#include \"chat/c.h\"\n") << 1
        << QStringList{"src/core/x.h:3: core must not include chat", "core may use: nothing else"};
    QTest::newRow("sibling include fails")
        << kThreeLayers << with("home/ui/h.cpp", "#include \"core/a.h\"\n  #  include \"api/b.h\"\n") << 1
        << QStringList{"src/home/ui/h.cpp:2: home must not include api", "home may use: core"};
    QTest::newRow("folder missing from the table fails")
        << kThreeLayers << with("extra/f.cpp", "#include \"core/a.h\"\n") << 1
        << QStringList{"src/extra: not in src/layers.txt"};
    QTest::newRow("using a layer listed later fails")
        << QStringLiteral("core: chat\napi: core\nchat: api\nhome: core\n") << base << 1
        << QStringList{"'core' uses 'chat', which is not listed above it"};
  }

  void check() {
    QFETCH(QString, layers);
    QFETCH(Files, files);
    QFETCH(int, exitCode);
    QFETCH(QStringList, messages);

    QTemporaryDir root;
    QVERIFY(root.isValid());
    writeTree(root.path(), layers, files);
    const CheckRun run = runCheck(root.path());
    QCOMPARE(run.exitCode, exitCode);
    for (const QString& message : messages) QVERIFY2(run.output.contains(message), qPrintable(run.output));
  }
};

HV_TEST_GUILESS_MAIN(LayerCheckTest)
#include "test_layer_check.moc"
