#include "shared/ui/svg_refusal.h"

#include <QHash>
#include <QList>
#include <QStringList>
#include <QXmlStreamReader>

#include <algorithm>

namespace hv {

QString svgRefusal(const QByteArray& body, qint64 maxShapes) {
  // Every element counts one shape; a <use> counts the shapes of what it names, which may
  // itself use others: ten levels of ten uses each are ten billion shapes to draw.
  struct Node {
    qint64 own = 1;
    QStringList uses;
    QList<int> children;
  };
  QList<Node> nodes;
  QHash<QString, int> byId;
  QList<int> open;
  QXmlStreamReader xml(body);
  while (!xml.atEnd()) {
    const QXmlStreamReader::TokenType token = xml.readNext();
    if (token == QXmlStreamReader::StartElement) {
      const int index = int(nodes.size());
      nodes.append(Node{});
      if (!open.isEmpty()) nodes[open.last()].children.append(index);
      open.append(index);
      for (const QXmlStreamAttribute& attribute : xml.attributes()) {
        const QStringView name = attribute.name();
        const QString value = attribute.value().trimmed().toString();
        if (name == u"id") byId.insert(value, index);
        if (name != u"href") continue;  // href and xlink:href alike
        if (value.startsWith(u'#')) {
          if (xml.name() == u"use") nodes[index].uses.append(value.mid(1));
        } else if (!value.startsWith(QLatin1String("data:"), Qt::CaseInsensitive)) {
          return QStringLiteral("an SVG that refers to something outside itself");
        }
      }
      if (nodes.size() > maxShapes) return QStringLiteral("an SVG of more than %1 shapes").arg(maxShapes);
    } else if (token == QXmlStreamReader::EndElement && !open.isEmpty()) {
      open.removeLast();
    }
  }
  if (xml.hasError() && nodes.isEmpty()) return {};  // not SVG after all: the reader decides
  if (nodes.isEmpty()) return {};

  // Shapes per element, children and used elements first. An explicit stack, not
  // recursion: the elements may nest as deep as there are of them.
  const qint64 over = maxShapes + 1;
  enum class Mark : char { New, Visiting, Done };
  QList<Mark> mark(nodes.size(), Mark::New);
  QList<qint64> cost(nodes.size(), 0);
  const auto dependencies = [&](int index) {
    QList<int> out = nodes[index].children;
    for (const QString& id : nodes[index].uses)
      if (auto it = byId.constFind(id); it != byId.cend()) out.append(*it);
    return out;
  };
  QList<int> stack{0};
  while (!stack.isEmpty()) {
    const int index = stack.last();
    if (mark[index] == Mark::New) {
      mark[index] = Mark::Visiting;
      for (int d : dependencies(index)) {
        if (mark[d] == Mark::Visiting)
          return QStringLiteral("an SVG of more than %1 shapes").arg(maxShapes);  // a use that reaches itself
        if (mark[d] == Mark::New) stack.append(d);
      }
      continue;
    }
    stack.removeLast();
    if (mark[index] == Mark::Done) continue;  // pushed twice, counted once
    qint64 total = nodes[index].own;
    for (int d : dependencies(index)) total = std::min(over, total + cost[d]);
    cost[index] = total;
    mark[index] = Mark::Done;
  }
  if (cost[0] > maxShapes) return QStringLiteral("an SVG of more than %1 shapes").arg(maxShapes);
  return {};
}

}  // namespace hv
