// The plan confirm card (what it reads from the proposal, when it may send, what it sends
// to the chat) and the web search card (header, summary with linked citations, source
// tiles that open only web addresses); both grabbed in light and dark.
#include "answer/markdown_body.h"
#include "answer/plan_confirm_card.h"
#include "answer/web_search_card.h"
#include "keyboard_audit.h"
#include "platform/url_launcher.h"
#include "theme/app_theme.h"

#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include "answer_fixtures.h"
#include "build_dir.h"
#include "json_metatype.h"
#include "test_main.h"

using namespace hv;

namespace {

Json parse(const char* text) { return Json::parse(text); }

/// The chat as the card sees it: every message handed over, in order.
struct FakeChat {
  QStringList sent;
  _PlanConfirmCard::Send send() {
    return [this](const QString& text) { sent << text; };
  }
};

Json threeSources() {
  return parse(
      "{\"__type\":\"web_search\",\"summary\":\"Paris is large\\u3010Source 1\\u3011 and old\\u3010Source "
      "2\\u3011.\",\"sources\":["
      "{\"title\":\"Atlas\",\"url\":\"https://atlas.example/paris\",\"snippet\":\"The capital of France.\"},"
      "{\"title\":\"History\",\"url\":\"https://history.example/paris\",\"snippet\":\"Founded long ago by a "
      "tribe on an island in the river, it grew into a city of bridges, markets and schools over many "
      "centuries.\"},"
      "{\"url\":\"https://maps.example/p\",\"snippet\":\"Map of the city.\"}]}");
}

}  // namespace

class TestAnswerCards : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() { AppTheme::apply(AppTheme::light()); }

  // ---- plan confirm card ---------------------------------------------------------------

  void planCardReadsTheProposal_data() {
    QTest::addColumn<Json>("proposal");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("updated");  // "" when the line is hidden
    QTest::addColumn<QString>("message");  // what the button sends; "" when it is disabled
    QTest::newRow("all keys")
        << parse(
               "{\"title\":\"Launch\",\"status\":\"active\",\"updatedAtFormatted\":\"2 h ago\",\n                      "
               "                  \"projectId\":\"p1\",\"planId\":\"42\"}")
        << "Launch"
        << "active"
        << "2 h ago"
        << "Execute the plan titled \"Launch\" (plan ID: 42).";
    QTest::newRow("without planId") << parse("{\"title\":\"Launch\",\"projectId\":\"p1\"}") << "Launch"
                                    << "draft"
                                    << ""
                                    << "";
    QTest::newRow("without title") << parse("{\"projectId\":\"p1\",\"planId\":\"7\"}") << "Untitled Plan"
                                   << "draft"
                                   << ""
                                   << "Execute the plan titled \"Untitled Plan\" (plan ID: 7).";
    QTest::newRow("values that are not text count as absent")
        << parse("{\"title\":5,\"status\":[\"x\"],\"updatedAtFormatted\":{},\"projectId\":\"p1\",\"planId\":9}")
        << "Untitled Plan"
        << "draft"
        << ""
        << "";
  }
  void planCardReadsTheProposal() {
    QFETCH(Json, proposal);
    QFETCH(QString, title);
    QFETCH(QString, status);
    QFETCH(QString, updated);
    QFETCH(QString, message);
    FakeChat chat;
    _PlanConfirmCard card(proposal, false);
    card.setSend(chat.send());
    QCOMPARE(card.title(), title);
    QCOMPARE(card.statusChip()->status(), status);
    QCOMPARE(card.updatedLabel()->isVisibleTo(&card), !updated.isEmpty());
    if (!updated.isEmpty()) QCOMPARE(card.updatedLabel()->text(), updated);
    QVERIFY(card.sendButton()->isVisibleTo(&card));
    QCOMPARE(card.sendButton()->isEnabled(), !message.isEmpty());
    card.show();
    QTest::mouseClick(card.sendButton(), Qt::LeftButton);
    QCOMPARE(chat.sent, message.isEmpty() ? QStringList() : QStringList{message});
  }

  void executionMessage_data() {
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("planId");
    QTest::addColumn<QString>("message");
    QTest::newRow("with a plan id") << "T"
                                    << "P"
                                    << "Execute the plan titled \"T\" (plan ID: P).";
    QTest::newRow("without one") << "T"
                                 << ""
                                 << "Execute the plan titled \"T\".";
  }
  void executionMessage() {
    QFETCH(QString, title);
    QFETCH(QString, planId);
    QFETCH(QString, message);
    QCOMPARE(_PlanConfirmCard::_executionMessage(title, planId), message);
  }

  void planCardEnablement_data() {
    QTest::addColumn<Json>("proposal");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("project and plan") << parse("{\"projectId\":\"p\",\"planId\":\"1\"}") << true;
    QTest::newRow("no project") << parse("{\"planId\":\"1\"}") << false;
    QTest::newRow("empty project") << parse("{\"projectId\":\"\",\"planId\":\"1\"}") << false;
    QTest::newRow("project not text") << parse("{\"projectId\":1,\"planId\":\"1\"}") << false;
    QTest::newRow("no plan") << parse("{\"projectId\":\"p\"}") << false;
    QTest::newRow("empty plan") << parse("{\"projectId\":\"p\",\"planId\":\"\"}") << false;
  }
  void planCardEnablement() {
    QFETCH(Json, proposal);
    QFETCH(bool, enabled);
    _PlanConfirmCard card(proposal, false);
    QCOMPARE(card.sendButton()->isEnabled(), enabled);
    QVERIFY(card.cancelButton()->isVisibleTo(&card));
  }

  void statusChipColours_data() {
    QTest::addColumn<QString>("status");
    QTest::addColumn<bool>("dark");
    QTest::addColumn<QColor>("fill");
    QTest::addColumn<QColor>("text");
    const auto neutral = [](bool dark) {
      const ColorScheme colors = AppTheme::build(dark).colorScheme;
      return std::make_pair(withOpacity(colors.outline, dark ? 0.12 : 0.08), withOpacity(colors.onSurface, 0.55));
    };
    QTest::newRow("Active, as received") << "Active" << false << withOpacity(QColor::fromRgba(0xFF4CAF50), 0.12)
                                         << AppTheme::success(false);
    QTest::newRow("completed, dark") << "completed" << true << withOpacity(QColor::fromRgba(0xFF2196F3), 0.12)
                                     << AppTheme::info(true);
    QTest::newRow("FAILED") << "FAILED" << false << withOpacity(QColor::fromRgba(0xFFF44336), 0.12)
                            << AppTheme::danger(false);
    QTest::newRow("draft, light") << "draft" << false << neutral(false).first << neutral(false).second;
    QTest::newRow("draft, dark") << "draft" << true << neutral(true).first << neutral(true).second;
  }
  void statusChipColours() {
    QFETCH(QString, status);
    QFETCH(bool, dark);
    QFETCH(QColor, fill);
    QFETCH(QColor, text);
    _StatusChip chip(status, dark);
    QCOMPARE(chip.status(), status);
    QCOMPARE(chip.fill(), fill);
    QCOMPARE(chip.textColor(), text);
  }

  void sendingHandsOneMessageToTheChat() {
    _PlanConfirmCard card(parse("{\"title\":\"Ship v2\",\"projectId\":\"p\",\"planId\":\"P-9\"}"), false);
    QStringList sent;
    _RunState during = _RunState::idle;
    QString labelDuring;
    bool enabledDuring = true;
    card.setSend([&](const QString& text) {
      during = card.runState();
      labelDuring = card.sendButton()->text();
      enabledDuring = card.sendButton()->isEnabled();
      sent << text;
    });
    QSignalSpy states(&card, &_PlanConfirmCard::runStateChanged);
    card.show();
    QTest::mouseClick(card.sendButton(), Qt::LeftButton);
    QTest::mouseClick(card.sendButton(), Qt::LeftButton);  // the button is gone by now
    card._send();
    QCOMPARE(sent, QStringList{"Execute the plan titled \"Ship v2\" (plan ID: P-9)."});
    QCOMPARE(during, _RunState::loading);
    QCOMPARE(labelDuring, QStringLiteral("Sending\u2026"));
    QVERIFY(!enabledDuring);
    QCOMPARE(card.runState(), _RunState::success);
    QCOMPARE(states.size(), 2);
    QVERIFY(!card.sendButton()->isVisibleTo(&card));
    QVERIFY(card.resultLabel()->isVisibleTo(&card));
    QCOMPARE(card.resultLabel()->text(),
             QStringLiteral("Sent to chat-agent \u2014 check the conversation for progress."));
  }

  void cancelSendsNothing() {
    FakeChat chat;
    _PlanConfirmCard card(parse("{\"title\":\"T\",\"projectId\":\"p\",\"planId\":\"1\"}"), false);
    card.setSend(chat.send());
    card.show();
    QTest::mouseClick(card.cancelButton(), Qt::LeftButton);
    QVERIFY(chat.sent.isEmpty());
    QCOMPARE(card.runState(), _RunState::idle);
    QVERIFY(card.sendButton()->isVisibleTo(&card));
  }

  void aFailureToHandOverShowsOnTheCard_data() {
    QTest::addColumn<bool>("withChat");
    QTest::addColumn<QString>("error");
    QTest::newRow("the chat throws") << true << "Not signed in";
    QTest::newRow("no chat at all") << false << "There is no chat to send the message to.";
  }
  void aFailureToHandOverShowsOnTheCard() {
    QFETCH(bool, withChat);
    QFETCH(QString, error);
    _PlanConfirmCard card(parse("{\"title\":\"T\",\"projectId\":\"p\",\"planId\":\"1\"}"), false);
    if (withChat) card.setSend([](const QString&) { throw std::runtime_error("Not signed in"); });
    card._send();
    QCOMPARE(card.runState(), _RunState::error);
    QCOMPARE(card.errorText(), std::optional<QString>(error));
    QCOMPARE(card.resultLabel()->text(), error);
    QVERIFY(!card.sendButton()->isVisibleTo(&card));
    card._send();  // no way back
    QCOMPARE(card.runState(), _RunState::error);
  }

  // ---- web search card -----------------------------------------------------------------

  void webCardWithThreeSources() {
    _WebSearchCard card(threeSources(), false);
    QCOMPARE(card.badgeText(), QStringLiteral("3"));
    QVERIFY(card.summaryBody());
    QCOMPARE(card.tiles().size(), size_t(3));
    for (int i = 0; i < 3; ++i) {
      QCOMPARE(card.tiles()[i]->index(), i);
      QCOMPARE(card.tiles()[i]->hasDivider(), i < 2);
      QVERIFY(card.tiles()[i]->hasOpenIcon());
    }
    // The third source has no title: its URL and snippet only.
    QVERIFY(!card.tiles()[2]->titleLabel());
    QVERIFY(card.tiles()[2]->urlLabel());
    QVERIFY(card.tiles()[2]->snippetLabel());
  }

  // The count badge and each source's number lay the primary colour over the card at 12 %.
  void webCardBadgesAreTinted() {
    for (const bool dark : {false, true}) {
      _WebSearchCard card(threeSources(), dark);
      card.resize(520, card.sizeHint().height());
      card.show();
      const QImage shot = card.grab().toImage();
      int badges = 0;
      for (const QLabel* l : card.findChildren<QLabel*>()) {
        bool number = false;
        l->text().toInt(&number);
        if (!number || !l->isVisible()) continue;
        ++badges;
        QVERIFY2(hv::test::drawnTinted(shot, &card, l, AppTheme::primary(dark), 0.12), qPrintable(l->text()));
      }
      QCOMPARE(badges, 4);  // the count and three sources
    }
  }

  // Titles from web pages and from the model are shown as written: markup is text (an
  // image tag would read a local file), and direction overrides are dropped.
  void outsideTitlesShowAsWritten() {
    const QString title = QStringLiteral("<img src=/etc/hostname>\u202Egpj.exe");
    const QString shown = QStringLiteral("<img src=/etc/hostname>gpj.exe");
    Json web = threeSources();
    web["sources"][0]["title"] = title.toStdString();
    web["sources"][0]["snippet"] = "<b>bold</b>";
    _WebSearchCard card(web, false);
    card.resize(520, card.sizeHint().height());
    card.show();
    QVERIFY(card.tiles()[0]->titleLabel());
    QCOMPARE(card.tiles()[0]->titleLabel()->textFormat(), Qt::PlainText);
    QVERIFY(card.tiles()[0]->titleLabel()->text().startsWith(shown.left(10)));
    QVERIFY(!card.tiles()[0]->titleLabel()->text().contains(QChar(0x202E)));
    QCOMPARE(card.tiles()[0]->snippetLabel()->textFormat(), Qt::PlainText);

    Json plan = parse("{\"projectId\":\"p\",\"planId\":\"1\"}");
    plan["title"] = title.toStdString();
    _PlanConfirmCard planCard(plan, false);
    bool found = false;
    for (const QLabel* l : planCard.findChildren<QLabel*>()) {
      if (l->text() != shown) continue;
      found = true;
      QCOMPARE(l->textFormat(), Qt::PlainText);
    }
    QVERIFY(found);
  }

  void webCardCitationsLinkToTheirSources() {
    _WebSearchCard card(threeSources(), false);
    const QString summary = card.summaryMarkdown();
    QVERIFY2(summary.contains(QStringLiteral("[\u30102\u3011](https://history.example/paris)")), qPrintable(summary));
    QVERIFY(summary.contains(QStringLiteral("[\u30101\u3011](https://atlas.example/paris)")));
    QCOMPARE(card.summaryBody()->text(), summary);
  }

  void webCardParts_data() {
    QTest::addColumn<Json>("data");
    QTest::addColumn<QString>("badge");
    QTest::addColumn<bool>("summary");
    QTest::addColumn<int>("tiles");
    QTest::newRow("no sources") << parse("{\"__type\":\"web_search\",\"summary\":\"Only this.\"}") << "" << true << 0;
    QTest::newRow("empty summary")
        << parse("{\"summary\":\"\",\"sources\":[{\"title\":\"A\",\"url\":\"https://a.example\"}]}") << "1" << false
        << 1;
    QTest::newRow("summary not text, sources not a list")
        << parse("{\"summary\":7,\"sources\":{\"title\":\"A\"}}") << "" << false << 0;
    QTest::newRow("sources that are not objects are left out")
        << parse("{\"summary\":\"S\",\"sources\":[\"https://a.example\",{\"title\":\"B\",\"url\":5},null]}") << "1"
        << true << 1;
  }
  void webCardParts() {
    QFETCH(Json, data);
    QFETCH(QString, badge);
    QFETCH(bool, summary);
    QFETCH(int, tiles);
    _WebSearchCard card(data, false);
    QCOMPARE(card.badgeText(), badge);
    QCOMPARE(card.summaryBody() != nullptr, summary);
    QCOMPARE(int(card.tiles().size()), tiles);
    if (tiles > 0) QVERIFY(!card.tiles().back()->hasDivider());
  }

  void sourceTilesOpenOnlyWebAddresses_data() {
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("opens");
    QTest::addColumn<bool>("icon");
    QTest::newRow("https") << "https://a.example/page?q=1" << true << true;
    QTest::newRow("http") << "http://a.example" << true << true;
    QTest::newRow("no URL") << "" << false << false;
    QTest::newRow("javascript") << "javascript:alert(1)" << false << true;
    QTest::newRow("a local file") << "file:///etc/passwd" << false << true;
    QTest::newRow("does not parse") << "http://exa mple.com/%zz" << false << true;
    QTest::newRow("no host") << "https://" << false << true;
  }
  void sourceTilesOpenOnlyWebAddresses() {
    QFETCH(QString, url);
    QFETCH(bool, opens);
    QFETCH(bool, icon);
    RecordingUrlLauncher launcher;
    UrlLauncher::setInstance(&launcher);
    _SourceTile tile(0, {QStringLiteral("Title"), url, QStringLiteral("Snippet")}, false, true);
    tile.resize(360, tile.sizeHint().height());
    tile.show();
    QCOMPARE(tile.hasOpenIcon(), icon);
    QTest::mouseClick(&tile, Qt::LeftButton, {}, QPoint(40, tile.height() / 2));
    if (tile.tappable()) {
      tile.setFocus();
      QTest::keyClick(&tile, Qt::Key_Return);
    }
    UrlLauncher::setInstance(nullptr);
    QCOMPARE(launcher.opened.size(), opens ? 2 : 0);
    if (opens) QCOMPARE(launcher.opened.first(), QUrl(url));
  }

  // ---- both, on screen -----------------------------------------------------------------

  void cardsWorkFromTheKeyboard() {
    QWidget page;
    auto* column = new QVBoxLayout(&page);
    auto* plan = new _PlanConfirmCard(parse("{\"title\":\"T\",\"projectId\":\"p\",\"planId\":\"1\"}"), false);
    auto* web = new _WebSearchCard(threeSources(), false);
    column->addWidget(plan);
    column->addWidget(web);
    page.resize(520, 640);
    page.show();
    QVERIFY(QTest::qWaitForWindowActive(&page));
    const QString problems = test::screenProblems(&page, {"Cancel", "Ask chat-agent"});
    QVERIFY2(problems.isEmpty(), qPrintable(problems));
  }

  void cardsInLightAndDark() {
    const QString out = QDir(hv::test::buildDir()).filePath(QStringLiteral("answer-cards"));
    QDir().mkpath(out);
    for (bool dark : {false, true}) {
      AppTheme::apply(dark ? AppTheme::dark() : AppTheme::light());
      QWidget page;
      page.setAutoFillBackground(true);
      QPalette palette = page.palette();
      palette.setColor(QPalette::Window, AppTheme::bg(dark));
      page.setPalette(palette);
      auto* column = new QVBoxLayout(&page);
      column->addWidget(new _PlanConfirmCard(
          parse("{\"title\":\"Migrate the billing service to the new queue\",\"status\":\"Active\",\n                  "
                "\"updatedAtFormatted\":\"Updated 2 hours ago\",\"projectId\":\"p\",\"planId\":\"42\"}"),
          dark));
      auto* sent = new _PlanConfirmCard(
          parse("{\"title\":\"Ship v2\",\"status\":\"completed\",\"projectId\":\"p\",\"planId\":\"7\"}"), dark);
      sent->setSend([](const QString&) {});
      sent->_send();
      column->addWidget(sent);
      auto* failed =
          new _PlanConfirmCard(parse("{\"title\":\"Untitled draft\",\"projectId\":\"p\",\"planId\":\"8\"}"), dark);
      failed->_send();
      column->addWidget(failed);
      column->addWidget(new _PlanConfirmCard(parse("{\"status\":\"failed\"}"), dark));
      column->addWidget(new _WebSearchCard(threeSources(), dark));
      column->addStretch(1);
      page.resize(560, 1100);
      page.show();
      QTest::qWait(100);
      QVERIFY(page.grab().save(out + (dark ? "/cards_dark.png" : "/cards_light.png")));
    }
    AppTheme::apply(AppTheme::light());
  }
};

HV_TEST_MAIN(TestAnswerCards)
#include "test_answer_cards.moc"
