// The share dialog with a real server on loopback, a scripted folder picker and address
// list. Set HV_SCREENSHOT_DIR to keep PNGs of its states in light and dark.
#include "core/notifier.h"
#include "services/lan_share/lan_file_share_server.h"
#include "shared/ui/snack_bar_host.h"
#include "theme/app_theme.h"
#include "window/ui/lan_file_share_dialog.h"
#include "window/ui/qr_code_widget.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <qcoro/qcorosignal.h>

#include "test_main.h"

using namespace hv;

namespace {

LanFileShareDialogOptions scripted(LanFileShareServer* server, std::optional<QString> folder, QStringList addresses) {
  LanFileShareDialogOptions o;
  o.server = server;
  o.pickFolder = [folder](QWidget*) -> QCoro::Task<std::optional<QString>> { co_return folder; };
  o.resolveAddresses = [addresses]() -> QCoro::Task<QStringList> { co_return addresses; };
  return o;
}

void shoot(QWidget* w, const QString& name) {
  const QString dir = qEnvironmentVariable("HV_SCREENSHOT_DIR");
  if (dir.isEmpty()) return;
  QDir().mkpath(dir);
  for (bool dark : {false, true}) {
    AppTheme::apply(dark ? AppTheme::dark() : AppTheme::light());
    w->show();
    w->adjustSize();
    QApplication::processEvents();
    w->grab().save(dir + "/lan_share_" + name + (dark ? "_dark" : "_light") + ".png");
  }
}

}  // namespace

class LanFileShareDialogTest : public QObject {
  Q_OBJECT
  QTemporaryDir folder_;
  LanFileShareServer server_;

 private slots:
  void cleanup() { server_.stopNow(); }

  void idleOffersTheStartButton() {
    LanFileShareDialog dialog(scripted(&server_, std::nullopt, {}));
    auto* start = dialog.findChild<QPushButton*>("startButton");
    QCOMPARE(start->text().replace("&&", "&"), QString("Choose folder & share"));
    QVERIFY(start->isVisibleTo(&dialog));
    QVERIFY(!dialog.findChild<QLineEdit*>("link")->isVisibleTo(&dialog));
    // The card is at most 380 wide; the window around it may add a see-through shadow margin.
    const QMargins shadow = dialog.layout()->contentsMargins();
    QVERIFY(dialog.sizeHint().width() - shadow.left() - shadow.right() <= 380);
    shoot(&dialog, "idle");
  }

  void sharingShowsQrLinkAndAddressChoice() {
    LanFileShareDialog dialog(scripted(&server_, folder_.path(), {"192.168.1.20", "10.0.0.7"}));
    dialog._pickAndStart();
    QVERIFY(server_.isRunning());
    QCOMPARE(dialog.state().selectedAddress.value_or(QString()), QString("192.168.1.20"));
    const QString url = *server_.shareUrlFor("192.168.1.20");
    QCOMPARE(dialog._url().value_or(QString()), url);
    QCOMPARE(dialog.findChild<QLineEdit*>("link")->text(), url);
    QCOMPARE(dialog.findChild<QrCodeWidget*>()->text(), url);
    QVERIFY(!dialog.findChild<QrCodeWidget*>()->modules().isNull());
    auto* choice = dialog.findChild<QComboBox*>("addressChoice");
    QVERIFY(choice->isVisibleTo(&dialog));
    QCOMPARE(choice->count(), 2);
    QVERIFY(dialog.findChild<QLabel*>("folderLine")->toolTip() == folder_.path());
    shoot(&dialog, "sharing");

    dialog.selectAddress("10.0.0.7");
    QCOMPARE(dialog.findChild<QLineEdit*>("link")->text(), *server_.shareUrlFor("10.0.0.7"));
    QCOMPARE(dialog.findChild<QrCodeWidget*>()->text(), *server_.shareUrlFor("10.0.0.7"));

    dialog.show();
    dialog.copyLink();
    QCOMPARE(QApplication::clipboard()->text(), *server_.shareUrlFor("10.0.0.7"));
    QCOMPARE(SnackBarHost::of(dialog.findChild<QLineEdit*>("link"))->currentText(), QString("Copied share link"));
  }

  void oneAddressHidesTheChoice() {
    LanFileShareDialog dialog(scripted(&server_, folder_.path(), {"10.0.0.7"}));
    dialog._pickAndStart();
    QVERIFY(dialog._url());
    QVERIFY(!dialog.findChild<QComboBox*>("addressChoice")->isVisibleTo(&dialog));
  }

  void stopThenNewShareGetsANewToken() {
    LanFileShareDialog dialog(scripted(&server_, folder_.path(), {"10.0.0.7"}));
    dialog._pickAndStart();
    const QString first = *dialog._url();
    dialog._stopSharing();
    QVERIFY(!server_.isRunning());
    QVERIFY(!dialog._url());
    QVERIFY(dialog.findChild<QPushButton*>("startButton")->isVisibleTo(&dialog));
    dialog._pickAndStart();
    QVERIFY(dialog._url());
    QVERIFY(*dialog._url() != first);
  }

  void failures_data() {
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QStringList>("addresses");
    QTest::addColumn<QString>("error");
    QTest::newRow("no address") << folder_.path() << QStringList()
                                << "Could not find a LAN address. Are you connected to Wi-Fi?";
    QTest::newRow("folder deleted") << folder_.path() + "/gone" << QStringList{"10.0.0.7"}
                                    << "Folder does not exist: " + folder_.path() + "/gone";
  }
  void failures() {
    QFETCH(QString, folder);
    QFETCH(QStringList, addresses);
    QFETCH(QString, error);
    LanFileShareDialog dialog(scripted(&server_, folder, addresses));
    dialog._pickAndStart();
    QCOMPARE(dialog.state().error.value_or(QString()), error);
    QVERIFY(!dialog.state().starting);
    QVERIFY(!server_.isRunning());
    QVERIFY(dialog.findChild<QLabel*>("error")->isVisibleTo(&dialog));
    QVERIFY(dialog.findChild<QPushButton*>("startButton")->isEnabled());
    if (addresses.isEmpty()) shoot(&dialog, "error");
  }

  void cancellingThePickerIsNoError() {
    LanFileShareDialog dialog(scripted(&server_, std::nullopt, {"10.0.0.7"}));
    dialog._pickAndStart();
    QVERIFY(!dialog.state().starting);
    QVERIFY(!dialog.state().error);
    QVERIFY(!server_.isRunning());
  }

  void closingWhileStartingLeavesNoServer() {
    Notifier gate;
    bool resolved = false;
    auto options = scripted(&server_, folder_.path(), {});
    options.resolveAddresses = [&gate, &resolved]() -> QCoro::Task<QStringList> {
      co_await qCoro(&gate, &Notifier::notified);
      resolved = true;
      co_return QStringList{"10.0.0.7"};
    };
    auto* dialog = new LanFileShareDialog(options);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->show();
    dialog->_pickAndStart();
    QVERIFY(dialog->state().starting);
    QVERIFY(server_.isRunning());  // bound; the addresses are still being looked up
    QPointer<LanFileShareDialog> guard(dialog);
    dialog->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!guard);
    QVERIFY(!server_.isRunning());
    gate.notify();  // the start's last step completes after the dialog is gone
    QTRY_VERIFY(resolved);
    QVERIFY(!server_.isRunning());
  }
};

HV_TEST_MAIN(LanFileShareDialogTest)
#include "test_lan_file_share_dialog.moc"
