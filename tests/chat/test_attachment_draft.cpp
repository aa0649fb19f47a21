#include "chat/attachment_draft.h"
#include "chat/chat_repository.h"

#include <QTest>

#include "test_main.h"

using namespace hv;

class AttachmentDraftTest : public QObject {
  Q_OBJECT
 private slots:
  void formatBytes_data() {
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("0") << qint64(0) << "0 KB";
    QTest::newRow("511") << qint64(511) << "0 KB";
    QTest::newRow("512 rounds half up") << qint64(512) << "1 KB";
    QTest::newRow("limit") << qint64(51200) << "50 KB";
    QTest::newRow("59 KB") << qint64(60416) << "59 KB";
    QTest::newRow("just under 1 MB") << qint64(1048575) << "1024 KB";
    QTest::newRow("4 MB") << qint64(4194304) << "4 MB";
    QTest::newRow("5.2 MB") << qint64(5452595) << "5.2 MB";
  }
  void formatBytes() {
    QFETCH(qint64, bytes);
    QFETCH(QString, text);
    QCOMPARE(AttachmentDraft::formatBytes(bytes), text);
  }

  void types_data() {
    QTest::addColumn<QString>("type");
    QTest::addColumn<bool>("media");
    QTest::addColumn<bool>("supported");
    QTest::newRow("png") << "image/png" << true << true;
    QTest::newRow("pdf") << "application/pdf" << true << true;
    QTest::newRow("audio") << "audio/wav" << true << true;
    QTest::newRow("markdown") << "text/markdown" << false << true;
    QTest::newRow("json") << "application/json" << false << true;
    QTest::newRow("toml") << "application/toml" << false << true;
    QTest::newRow("zip") << "application/zip" << false << false;
  }
  void types() {
    QFETCH(QString, type);
    QFETCH(bool, media);
    QFETCH(bool, supported);
    QCOMPARE(AttachmentDraft::isMediaType(type), media);
    QCOMPARE(AttachmentDraft::isSupportedType(type), supported);
    QCOMPARE(AttachmentDraft::maxSizeForType(type), media ? 4194304 : 51200);
  }

  void jsonCarriesEncodingOnlyForBase64() {
    AttachmentDraft text{"a.txt", "text/plain", "hi", "text", false, std::nullopt};
    AttachmentDraft image{"a.png", "image/png", "AAAA", "base64", false, std::nullopt};
    QCOMPARE(QByteArray::fromStdString(text.toJson().dump()),
             QByteArray(R"({"fileName":"a.txt","contentType":"text/plain","content":"hi"})"));
    QCOMPARE(QByteArray::fromStdString(image.toJson().dump()),
             QByteArray(R"({"fileName":"a.png","contentType":"image/png","content":"AAAA","encoding":"base64"})"));
  }

  void freshRecordDefaults() {
    ChatRepository repo;
    QVERIFY(repo.thinkingEnabled);
    QVERIFY(!repo.displayIndicator && !repo.planMode && !repo.learnMode);
    QVERIFY(!repo.sessionId && !repo.title && !repo.stateConfig);
    QVERIFY(repo.messages->isEmpty());
  }

  void streamingCopiesLeaveOldMapsUntouched() {
    Message m;
    m.id = "1";
    m.content = "a";
    const ChatRepository first = ChatRepository().withMessage(m);
    m.content = "b";
    const ChatRepository second = first.withMessage(m);
    QCOMPARE(first.messages->find("1")->content, QStringLiteral("a"));
    QCOMPARE(second.messages->find("1")->content, QStringLiteral("b"));
    QCOMPARE(second.messages->size(), 1);
    // Each store takes a new revision: views tell a changed row by it.
    QVERIFY(second.messages->find("1")->revision > first.messages->find("1")->revision);
    QVERIFY(!(first == second));
  }
};

HV_TEST_GUILESS_MAIN(AttachmentDraftTest)
#include "test_attachment_draft.moc"
