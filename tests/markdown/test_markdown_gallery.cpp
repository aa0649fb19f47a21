// Renders the code view and the document view in light and dark to
// build/markdown-gallery/*.png for people to look at, and checks the painted gutter.
#include "shared/markdown/line_numbered_code_view.h"
#include "shared/markdown/painted_text.h"
#include "shared/markdown/shared_markdown_view.h"
#include "theme/app_fonts.h"
#include "theme/app_theme.h"

#include "gallery.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>

#include "test_main.h"

using namespace hv;

namespace {

const char* kDocument = R"(# Release notes

Halvenor now renders **markdown documents** with *emphasis*, ~~mistakes~~ and `inline code`.
A [link](https://example.org/docs) is copied, never opened.

## Lists

- first point
- second point with a longer sentence that wraps onto the next line of the view
  1. nested one
  2. nested two
- [x] a finished task
- [ ] an open task

### Quote and code

> Simplicity is prerequisite for reliability.

```python
def greet(name):
    return f"hello {name}"
```

#### Table

| Setting | Value | Notes |
|:--|--:|:-:|
| retries | 3 | per request |
| timeout | 10 s | wall clock |

---

Raw <b>HTML</b> shows as typed.
)";

const char* kCode = R"(// Fetches a page and counts its words.
#include <string>

/* A block comment
   over two lines */
int countWords(const std::string& text) {
  int words = 0;
  bool inWord = false;
  for (char c : text) {
    if (c == ' ') inWord = false;
    else if (!inWord) { inWord = true; ++words; }
  }
  return words;  // done
}
)";

}  // namespace

class TestMarkdownGallery : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() { AppFonts::load(); }

  void codeView_data() { test::addLightAndDarkRows(); }
  void codeView() {
    QFETCH(bool, dark);
    AppTheme::apply(dark ? AppTheme::dark() : AppTheme::light());
    LineNumberedCodeView view(QString::fromUtf8(kCode), QStringLiteral("cpp"), dark);
    view.resize(560, 360);
    view.show();
    if (!view.isHighlighted()) {
      // The first view of the run waits for the script engine to load its bundles, which
      // takes several times longer in the sanitizer build.
      QSignalSpy spy(&view, &LineNumberedCodeView::highlightedChanged);
      QVERIFY(spy.wait(30000));
    }
    QVERIFY(test::saveRender(&view, QStringLiteral("markdown-gallery"),
                             QStringLiteral("code-view-%1").arg(dark ? "dark" : "light")));
    // The gutter is filled with the panel colour and the code with the theme's background.
    const QImage image = view.grab().toImage();
    const QColor codeBg = (dark ? CodeTheme::atomOneDark() : CodeTheme::atomOneLight()).rootBackground().value();
    QCOMPARE(image.pixelColor(view.gutterWidth() + 6, 200).rgb(), codeBg.rgb());
    QVERIFY(image.pixelColor(4, 200).rgb() != codeBg.rgb());
  }

  void documentView_data() { test::addLightAndDarkRows(); }
  void documentView() {
    QFETCH(bool, dark);
    AppTheme::apply(dark ? AppTheme::dark() : AppTheme::light());
    SharedMarkdownView view(QString::fromUtf8(kDocument), dark);
    view.resize(640, 1100);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QVERIFY(test::saveRender(&view, QStringLiteral("markdown-gallery"),
                             QStringLiteral("document-view-%1").arg(dark ? "dark" : "light")));
    const QImage image = view.grab().toImage();
    QCOMPARE(image.pixelColor(2, 2).rgb(), AppTheme::bg(dark).rgb());
  }

  void shrinkWrappedIsAsTallAsItsContent() {
    SharedMarkdownView small(QStringLiteral("One line."), false, {.shrinkWrap = true, .padding = QMargins(0, 0, 0, 0)});
    SharedMarkdownView tall(QStringLiteral("One line.\n\nTwo.\n\nThree."), false, {.shrinkWrap = true});
    QVERIFY(small.sizeHint().height() < tall.sizeHint().height());
    QVERIFY(small.scrollArea() == nullptr);
  }

  void tappedLinkIsCopiedNotOpened() {
    SharedMarkdownView view(QStringLiteral("[docs](https://example.org/docs)"), false);
    QSignalSpy copied(&view, &SharedMarkdownView::linkCopied);
    auto* label = view.markdownView()->findChild<md::PaintedText*>();
    QVERIFY(label);
    emit label->linkActivated(QStringLiteral("https://example.org/docs"));
    QCOMPARE(copied.size(), 1);
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("https://example.org/docs"));
  }
};

HV_TEST_MAIN(TestMarkdownGallery)
#include "test_markdown_gallery.moc"
