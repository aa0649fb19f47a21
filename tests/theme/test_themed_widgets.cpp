#include "shared/ui/card_dialog.h"
#include "shared/ui/switch_button.h"
#include "shared/ui/text_field.h"
#include "theme/app_theme.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include "test_main.h"

using namespace hv;

class ThemedWidgetsTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() {
    AppTheme::applyVariant(QStringLiteral("studio"));
    AppTheme::apply(AppTheme::light());
  }

  void textFieldShowsErrorInsteadOfHelp() {
    TextField field(QStringLiteral("Address"));
    field.setHelpText(QStringLiteral("Where the service answers."));
    field.show();
    auto labels = field.findChildren<QLabel*>();
    QCOMPARE(labels.size(), 2);
    QLabel* below = labels[1];
    QCOMPARE(below->text(), QStringLiteral("Where the service answers."));
    QCOMPARE(below->palette().color(QPalette::WindowText), AppTheme::current().palette.muted);

    field.setErrorText(QStringLiteral("Enter a full address."));
    QVERIFY(field.hasError());
    QCOMPARE(below->text(), QStringLiteral("Enter a full address."));
    QCOMPARE(field.input()->property("hvError").toBool(), true);
    QCOMPARE(below->palette().color(QPalette::WindowText), AppTheme::current().colorScheme.error);

    field.setErrorText(QString());
    QCOMPARE(below->text(), QStringLiteral("Where the service answers."));
    QCOMPARE(field.input()->property("hvError").toBool(), false);
  }

  void textFieldLabelTakesAccentWhileFocused() {
    QWidget window;
    auto* field = new TextField(QStringLiteral("Name"), &window);
    auto* other = new QLineEdit(&window);
    window.show();
    QApplication::setActiveWindow(&window);
    QLabel* label = field->findChildren<QLabel*>().first();
    field->input()->setFocus();
    QCOMPARE(label->palette().color(QPalette::WindowText), AppTheme::current().palette.primary);
    other->setFocus();
    QCOMPARE(label->palette().color(QPalette::WindowText), AppTheme::current().palette.muted);
  }

  void cardDialogActions() {
    CardDialog dialog;
    dialog.setTitle(QStringLiteral("Archive this project?"));
    QPushButton* cancel = dialog.addAction(QStringLiteral("Cancel"), CardDialog::ActionKind::Text);
    QPushButton* archive = dialog.addAction(QStringLiteral("Archive"), CardDialog::ActionKind::Primary);
    QCOMPARE(archive->property("hvRole").toString(), QStringLiteral("filled"));
    QCOMPARE(cancel->property("hvRole").toString(), QStringLiteral("text"));
    connect(archive, &QPushButton::clicked, &dialog, &QDialog::accept);
    QSignalSpy accepted(&dialog, &QDialog::accepted);
    dialog.show();
    QTest::mouseClick(archive, Qt::LeftButton);
    QCOMPARE(accepted.count(), 1);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Archive this project?"));
  }

  void switchToggles() {
    SwitchButton toggle;
    toggle.show();
    QSignalSpy spy(&toggle, &SwitchButton::toggled);
    QTest::mouseClick(&toggle, Qt::LeftButton);
    QVERIFY(toggle.isChecked());
    toggle.setFocus();
    QTest::keyClick(&toggle, Qt::Key_Space);
    QVERIFY(!toggle.isChecked());
    QCOMPARE(spy.count(), 2);
  }
};

HV_TEST_MAIN(ThemedWidgetsTest)
#include "test_themed_widgets.moc"
