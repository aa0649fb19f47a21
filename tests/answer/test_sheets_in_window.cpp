// The answer's own sheets where dialogs open inside their window (Wayland): the glossary
// definition rises from the window's bottom edge and the slideshow covers the window,
// both children of that window rather than windows the compositor would place anywhere.
#include "answer/glossary_sheet.h"
#include "answer/image_slideshow_dialog.h"
#include "shared/ui/in_window_dialog.h"
#include "shared/ui/network_image_loader.h"

#include <QTest>
#include <QVBoxLayout>

#include "test_main.h"

using namespace hv;

class TestSheetsInWindow : public QObject {
  Q_OBJECT
 private slots:
  void cleanup() { setDialogsShowInsideWindow(std::nullopt); }

  void sheetsSitInsideTheirWindow_data() {
    QTest::addColumn<QString>("sheet");
    QTest::addColumn<QSize>("windowSize");
    QTest::newRow("glossary, wide window") << "glossary" << QSize(1400, 800);
    QTest::newRow("glossary, narrow window") << "glossary" << QSize(500, 700);
    QTest::newRow("slideshow") << "slideshow" << QSize(1000, 700);
  }
  void sheetsSitInsideTheirWindow() {
    QFETCH(QString, sheet);
    QFETCH(QSize, windowSize);
    setDialogsShowInsideWindow(true);
    QWidget window(nullptr, Qt::Window | Qt::FramelessWindowHint);
    auto* answer = new QWidget(&window);
    (new QVBoxLayout(&window))->addWidget(answer);
    window.resize(windowSize);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    NetworkImageLoader loader;

    QDialog* dialog = nullptr;
    if (sheet == QLatin1String("glossary")) {
      dialog = _showGlossaryDefinition(answer, QStringLiteral("vector store"), QStringLiteral("A database."), false);
    } else {
      dialog = _openSlideshow({_ImageRef{QStringLiteral("http://127.0.0.1:9/a.png")}}, 0, answer, &loader);
    }
    QPointer<QDialog> guard = dialog;
    QTRY_VERIFY(dialog->isVisible());
    QVERIFY(!dialog->isWindow());
    QCOMPARE(dialog->window(), &window);
    const QRect inWindow(dialog->mapTo(&window, QPoint()), dialog->size());
    if (sheet == QLatin1String("glossary")) {
      QCOMPARE(inWindow.bottom(), window.rect().bottom());
      QVERIFY(qAbs(inWindow.center().x() - window.rect().center().x()) <= 1);
      QVERIFY(inWindow.top() > 0);
    } else {
      QCOMPARE(inWindow, window.rect());
    }
    QTest::keyClick(dialog, Qt::Key_Escape);
    QTRY_VERIFY(!guard || !guard->isVisible());
    delete guard.data();
  }
};

HV_TEST_MAIN(TestSheetsInWindow)
#include "test_sheets_in_window.moc"
