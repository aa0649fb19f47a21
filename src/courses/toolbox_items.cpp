#include "courses/toolbox_items.h"

#include <QRegularExpression>
#include <QStringList>

namespace hv::toolbox {

namespace {

QString withoutEmphasis(QString text) {
  text.remove(QStringLiteral("**"));
  text.remove(QLatin1Char('*'));
  return text.trimmed();
}

QString withoutTrailingSpace(const QString& line) {
  qsizetype end = line.size();
  while (end > 0 && line[end - 1].isSpace()) --end;
  return line.left(end);
}

}  // namespace

QList<_TbItem> _parse(const QString& markdown) {
  static const QRegularExpression tool(QStringLiteral("^\\s*[-*]\\s*\\*\\*(.+?)\\*\\*\\s*[:\\-]?\\s*(.*)$"));
  static const QRegularExpression header(QStringLiteral("^\\s*\\*\\*(.+?)\\*\\*\\s*:?\\s*$"));
  QList<_TbItem> items;
  for (const QString& raw : markdown.split(QLatin1Char('\n'))) {
    const QString line = withoutTrailingSpace(raw);
    if (line.trimmed().isEmpty()) continue;
    const QString lead = line.trimmed();
    if (lead.startsWith(u'-') || lead.startsWith(u'*')) {
      if (const auto m = tool.match(line); m.hasMatch()) {
        items << _TbItem{_TbItem::Kind::Tool, m.captured(1), withoutEmphasis(m.captured(2))};
        continue;
      }
    }
    if (const auto m = header.match(line); m.hasMatch()) {
      items << _TbItem{_TbItem::Kind::Header, m.captured(1), {}};
      continue;
    }
    items << _TbItem{_TbItem::Kind::Note, withoutEmphasis(line), {}};
  }
  return items;
}

QString exampleKey(const QString& level, const QString& tool) { return level + QLatin1Char('|') + tool; }

}  // namespace hv::toolbox
