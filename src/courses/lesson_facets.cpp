#include "courses/lesson_facets.h"

#include "core/log.h"
#include "courses/course_yaml.h"

#include <QRegularExpression>

#include <algorithm>

namespace hv::lesson_facets {

namespace {

using RE = QRegularExpression;

struct FacetKind {
  const char* key;
  const char* label;
  FacetIcon icon;
  const char* field;
};

constexpr FacetKind kFacetKinds[] = {
    {"content", "Lesson", FacetIcon::OpenBook, "content"},
    {"analogies", "Analogies", FacetIcon::IllustratedBook, "content"},
    {"code", "Code", FacetIcon::Code, "code_output"},
    {"diagrams", "Diagrams", FacetIcon::TreeDiagram, "mermaid_diagram"},
    {"toolbox", "Toolbox", FacetIcon::Wrench, "content"},
    {"hands-on", "Hands-On", FacetIcon::Toolbox, "content"},
    {"super-learner", "Super Learner", FacetIcon::LightBulb, "content"},
    {"curiosity", "Q&A", FacetIcon::Question, "content"},
    {"glossary", "Glossary", FacetIcon::Abc, "content"},
};

const FacetKind* kindOf(const QString& key) {
  for (const FacetKind& kind : kFacetKinds)
    if (key == QLatin1String(kind.key)) return &kind;
  return nullptr;
}

/// The whitespace of the patterns' "\s" (ASCII only, as they match).
bool isBlank(QChar c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\f' || c == u'\v'; }

/// Leading whitespace characters (a tab counts as one).
qsizetype indentOf(QStringView line) {
  qsizetype n = 0;
  while (n < line.size() && isBlank(line[n])) ++n;
  return n;
}

const RE& anyAudienceLine() {
  static const RE re(QStringLiteral("^(\\s*)-\\s*audience:"));
  return re;
}

const RE& blockEndLine() {
  static const RE re(QStringLiteral("^(\\s*)([A-Za-z0-9_]+:|-\\s)"));
  return re;
}

const RE& glossaryLine() {
  static const RE re(QStringLiteral("^\\s*[-*]\\s*\\*\\*(.+?)\\*\\*\\s*[:\\-]\\s*(.+)$"));
  return re;
}

bool oversized(const QString& text) {
  if (text.size() <= course_yaml::kMaxYamlChars) return false;
  hvLog("Tovrin") << "facet text over" << course_yaml::kMaxYamlChars << "characters: not read";
  return true;
}

std::optional<QString> fromYaml(const QString& text, const QString& level, const QString& field) {
  const auto root = course_yaml::load(text, "facet text");
  if (!root) return std::nullopt;
  const YAML::Node list = course_yaml::child(*root, "audience_levels");
  if (!list.IsDefined() || !list.IsSequence()) return std::nullopt;
  const std::string fieldKey = field.toStdString();
  for (const YAML::Node& entry : list) {
    if (!entry.IsDefined() || !entry.IsMap()) continue;
    if (course_yaml::scalarText(course_yaml::child(entry, "audience")) != level) continue;
    // A field that is a map or a list is not text: the line reading below may still find it.
    const auto value = course_yaml::scalarText(course_yaml::child(entry, fieldKey.c_str()));
    if (value && !value->trimmed().isEmpty()) return value;
  }
  return std::nullopt;
}

}  // namespace

const QStringList& levels() {
  static const QStringList all{QStringLiteral("Beginner"), QStringLiteral("Practitioner"), QStringLiteral("Expert")};
  return all;
}

const QStringList& facetOrder() {
  static const QStringList all = [] {
    QStringList keys;
    for (const FacetKind& kind : kFacetKinds) keys << QString::fromLatin1(kind.key);
    return keys;
  }();
  return all;
}

QString _facetLabel(const QString& facetKey) {
  const FacetKind* kind = kindOf(facetKey);
  return kind ? QString::fromLatin1(kind->label) : facetKey;
}

FacetIcon _facetIcon(const QString& facetKey) {
  const FacetKind* kind = kindOf(facetKey);
  return kind ? kind->icon : FacetIcon::Page;
}

QString levelFieldOf(const QString& facetKey) {
  const FacetKind* kind = kindOf(facetKey);
  return QString::fromLatin1(kind ? kind->field : "content");
}

std::optional<QString> _levelField(const QString& facetText, const QString& level, const QString& field) {
  if (oversized(facetText)) return std::nullopt;
  if (auto value = fromYaml(facetText, level, field)) return value;
  return _extractBlockScalar(facetText, level, field);
}

std::optional<QString> _extractBlockScalar(const QString& facetText, const QString& level, const QString& field) {
  if (oversized(facetText) || level.isEmpty() || field.isEmpty()) return std::nullopt;
  const QStringList lines = facetText.split(QLatin1Char('\n'));
  const RE audienceLine(QStringLiteral("^(\\s*)-\\s*audience:\\s*\"?") + RE::escape(level) +
                        QStringLiteral("\"?\\s*$"));
  const RE fieldLine(QStringLiteral("^(\\s*)") + RE::escape(field) + QStringLiteral(":\\s*\\|?.*$"));

  qsizetype at = 0;
  qsizetype levelIndent = -1;
  for (; at < lines.size(); ++at) {
    const auto m = audienceLine.match(lines[at]);
    if (m.hasMatch()) {
      levelIndent = m.capturedLength(1);
      break;
    }
  }
  if (levelIndent < 0) return std::nullopt;

  qsizetype fieldIndent = -1;
  for (++at; at < lines.size(); ++at) {
    if (const auto m = anyAudienceLine().match(lines[at]); m.hasMatch() && m.capturedLength(1) <= levelIndent)
      return std::nullopt;  // the level's entry ended before the field
    if (const auto m = fieldLine.match(lines[at]); m.hasMatch()) {
      fieldIndent = m.capturedLength(1);
      break;
    }
  }
  if (fieldIndent < 0) return std::nullopt;

  QStringList block;
  for (++at; at < lines.size(); ++at) {
    const QString& line = lines[at];
    if (line.trimmed().isEmpty()) {
      block << QString();
      continue;
    }
    if (indentOf(line) <= fieldIndent && blockEndLine().match(line).hasMatch()) break;
    block << line;
  }
  qsizetype common = -1;
  for (const QString& line : block) {
    if (line.isEmpty()) continue;
    const qsizetype indent = indentOf(line);
    common = common < 0 ? indent : std::min(common, indent);
  }
  if (common < 0) return std::nullopt;
  for (QString& line : block)
    if (line.size() >= common) line.remove(0, common);
  const QString value = block.join(QLatin1Char('\n')).trimmed();
  return value.isEmpty() ? std::nullopt : std::optional<QString>(value);
}

QMap<QString, QString> _glossaryFor(const OrderedTextMap& facets, const QString& level) {
  QMap<QString, QString> out;
  const auto text = valueOf(facets, QStringLiteral("glossary"));
  if (!text || text->trimmed().isEmpty()) return out;
  const auto content = _levelField(*text, level, QStringLiteral("content"));
  if (!content || content->trimmed().isEmpty()) return out;
  for (const QString& line : content->split(QLatin1Char('\n'))) {
    const auto m = glossaryLine().match(line);
    if (!m.hasMatch()) continue;
    const QString term = m.captured(1);
    const QString definition = m.captured(2);
    if (!term.isEmpty() && !definition.isEmpty()) out.insert(term, definition);
  }
  return out;
}

QString _readable(const QString& text, const QString& facetKey) {
  QString out = text;
  if (facetKey == QLatin1String("curiosity")) {
    static const RE answerAfterQuestion(QStringLiteral("\\?\\*\\*[ \\t]*"));
    static const RE questionMarker(QStringLiteral("([^\\n])[ \\t]*\\n?[ \\t]*(\\*\\*Q[ :.])"));
    out.replace(answerAfterQuestion, QStringLiteral("?**\n\n"));
    out.replace(questionMarker, QStringLiteral("\\1\n\n\\2"));
  } else if (facetKey == QLatin1String("glossary")) {
    qsizetype start = 0;
    while (start < out.size() && isBlank(out[start])) ++start;
    if (QStringView(out).mid(start).startsWith(u"- ")) return out;
    static const RE termAfterSentence(QStringLiteral("([.!?])\\s+(\\*\\*[^*\\n]+\\*\\*\\s*[:\\-])"));
    static const RE leadingTerm(QStringLiteral("^\\s*(\\*\\*[^*\\n]+\\*\\*\\s*[:\\-])"));
    out.replace(termAfterSentence, QStringLiteral("\\1\n- \\2"));
    if (const auto m = leadingTerm.match(out); m.hasMatch())
      out.replace(m.capturedStart(0), m.capturedLength(0), QStringLiteral("- ") + m.captured(1));
  } else if (facetKey == QLatin1String("analogies")) {
    static const RE numbered(QStringLiteral("([^\\n])[ \\t]*\\n?[ \\t]*(\\*\\*\\d+\\.)"));
    static const RE mapping(QStringLiteral("([^\\n])[ \\t]*\\n?[ \\t]*(Mapping:)"));
    static const RE dashAfterArrow(QStringLiteral("(->[^\\n-]*?)\\s+-\\s+(\\*\\*)"));
    out.replace(numbered, QStringLiteral("\\1\n\n\\2"));
    out.replace(mapping, QStringLiteral("\\1\n\n\\2"));
    out.replace(dashAfterArrow, QStringLiteral("\\1\n- \\2"));
  }
  return out;
}

}  // namespace hv::lesson_facets
