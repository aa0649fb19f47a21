// Feeds arbitrary text to the view's own rich-text reader and, wherever it takes a text,
// checks it against Qt's HTML reader: the same blocks, characters and formats (of tables and
// their cells too). The first byte chooses the style sheet ('L': the view's rule for links;
// 'T': its rules for table cells and links; anything else: none).
#include "shared/markdown/rich_text_reader.h"

#include "fuzz_support.h"

#include <QGuiApplication>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextTable>

#include <cstdint>

namespace {

QMap<int, QVariant> propertiesOf(const QTextFormat& format) {
  QMap<int, QVariant> props = format.properties();
  // Object numbers are each document's own (a cell names its table's).
  props.remove(QTextFormat::ObjectIndex);
  return props;
}

/// Per character: the block it is in, its format's properties.
struct Shape {
  QString text;
  std::vector<QMap<int, QVariant>> blocks;
  std::vector<QMap<int, QVariant>> chars;
  bool operator==(const Shape&) const = default;
};

Shape shapeOf(QTextDocument* doc) {
  Shape s;
  for (QTextFrame* frame : doc->rootFrame()->childFrames()) {
    auto* table = qobject_cast<QTextTable*>(frame);
    if (!table) continue;  // Qt's reader makes an empty frame object beside a picture
    s.blocks.push_back(propertiesOf(table->format()));
    for (int r = 0; r < table->rows(); ++r)
      for (int c = 0; c < table->columns(); ++c) s.blocks.push_back(propertiesOf(table->cellAt(r, c).format()));
  }
  for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
    s.text += b.text() + u'\n';
    s.blocks.push_back(propertiesOf(b.blockFormat()));
    s.blocks.push_back(propertiesOf(b.charFormat()));
    for (auto it = b.begin(); !it.atEnd(); ++it)
      for (int i = 0; i < it.fragment().length(); ++i) s.chars.push_back(propertiesOf(it.fragment().charFormat()));
  }
  return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static int argc = 1;
  static char name[] = "fuzz_rich_text";
  static char* argv[] = {name, nullptr};
  static QGuiApplication* app = [] {
    qInstallMessageHandler(hv::fuzz::quietMessages);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    return new QGuiApplication(argc, argv);
  }();
  (void)app;
  if (size == 0) return 0;
  const QString link = QStringLiteral(" a { color: rgba(1, 2, 3, 255); text-decoration: none; }");
  // The view's rules for table cells: every cell's, a header cell's and a body cell's.
  const QString cells = QStringLiteral(
      "td { padding: 4px 10px; border-color: rgba(46,48,55,1.000); } td.h { font-family: 'Source Serif 4'; "
      "font-size: 10.50pt; font-weight: 600; color: rgba(236, 237, 241, 255); background-color: "
      "rgba(40,42,48,1.000); } td.b { font-family: 'Source Serif 4'; font-size: 10.50pt; color: rgba(236, 237, "
      "241, 255); }");
  const QString sheet = data[0] == 'L' ? link : data[0] == 'T' ? cells + link : QString();
  const QString html = QString::fromUtf8(reinterpret_cast<const char*>(data) + 1, qsizetype(size) - 1);
  QTextDocument own;
  bool read = false;
  {
    const hv::fuzz::SlowInputWatchdog watchdog(size);
    read = hv::md::readOwnRichText(&own, html, sheet);
  }
  if (!read) {
    hv::fuzz::require(own.isEmpty());
    return 0;
  }
  QTextDocument qt;
  if (!sheet.isEmpty()) qt.setDefaultStyleSheet(sheet);
  qt.setHtml(html);
  hv::fuzz::require(shapeOf(&own) == shapeOf(&qt));
  return 0;
}
