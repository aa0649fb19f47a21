#include "courses/lesson_view.h"

#include "courses/lesson_facets.h"
#include "files/path_rules.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace hv::lesson_view {

using namespace lesson_facets;

bool stillGenerating(const TovrinTopic& topic) {
  return topic.status == QLatin1String("queued") || topic.status == QLatin1String("running");
}

QStringList generatedFacets(const TovrinTopic& topic) {
  QStringList keys;
  keys.reserve(topic.facets.size());
  for (const auto& [key, text] : topic.facets) keys << key;
  return keys;
}

QStringList railFacets(const TovrinTopic& topic) {
  const QStringList generated = generatedFacets(topic);
  if (!stillGenerating(topic)) return generated;
  QStringList rail = facetOrder();
  for (const QString& key : generated)
    if (!rail.contains(key)) rail << key;
  return rail;
}

QString shownFacet(const TovrinTopic& topic, const QString& selected) {
  if (railFacets(topic).contains(selected)) return selected;
  const QStringList generated = generatedFacets(topic);
  return generated.isEmpty() ? QString() : generated.first();
}

QString selectionAfterLoad(const TovrinTopic& topic, const QString& selected) {
  const QStringList generated = generatedFacets(topic);
  if (generated.isEmpty() || generated.contains(selected)) return selected;
  return generated.first();
}

SourceKind sourceKindOf(const QString& url) {
  if (url.startsWith(QLatin1String("http://")) || url.startsWith(QLatin1String("https://")) ||
      url.startsWith(QLatin1String("mailto:")))
    return SourceKind::Web;
  if (url.startsWith(QLatin1String("code://"))) return SourceKind::Code;
  return SourceKind::Other;
}

QString _codeRelPath(const QString& url) {
  QString rest = url.startsWith(QLatin1String("code://")) ? url.mid(7) : url;
  static const QRegularExpression lineSuffix(QStringLiteral("^(.*?):(\\d*)$"),
                                             QRegularExpression::DotMatchesEverythingOption);
  if (const auto m = lineSuffix.match(rest); m.hasMatch()) rest = m.captured(1);
  return rest.trimmed();
}

QString _joinHost(const QString& root, const QString& relPath) {
  qsizetype end = root.size();
  while (end > 0 && (root[end - 1] == u'/' || root[end - 1] == u'\\')) --end;
  qsizetype start = 0;
  while (start < relPath.size() && (relPath[start] == u'/' || relPath[start] == u'\\')) ++start;
  return root.left(end) + QLatin1Char('/') + relPath.mid(start);
}

CodeSourceTarget resolveCodeSource(const QString& url, const std::optional<QString>& root) {
  using Outcome = CodeSourceTarget::Outcome;
  const QString rel = _codeRelPath(url);
  if (rel.isEmpty()) return {Outcome::Ignored, {}};
  if (!root || root->trimmed().isEmpty()) return {Outcome::NoRoot, {}};
  // Links come from model text: only a plain path below the project folder is followed.
  if (rel.startsWith(u'/') || rel.startsWith(u'\\') || rel.startsWith(u'~')) return {Outcome::Refused, {}};
  if (rel.split(u'/').contains(QStringLiteral(".."))) return {Outcome::Refused, {}};
  const auto resolved = resolveUnderRoot(_joinHost(*root, rel), *root);
  if (!resolved || !QFileInfo(*resolved).isFile()) return {Outcome::Refused, {}};
  return {Outcome::Open, *resolved};
}

std::optional<AttachmentDraft> _facetAttachment(const TovrinTopic& topic, const QString& facetKey,
                                                const QString& level) {
  const auto text = valueOf(topic.facets, facetKey);
  if (!text || text->trimmed().isEmpty()) return std::nullopt;
  const auto field = _levelField(*text, level, levelFieldOf(facetKey));
  if (!field || field->trimmed().isEmpty()) return std::nullopt;
  QString content = field->trimmed();
  if (content.size() > kMaxAttachmentChars)
    content = content.left(kMaxAttachmentChars) + QStringLiteral("\n…[truncated]");
  AttachmentDraft draft;
  draft.fileName =
      topic.title + QStringLiteral(" — ") + _facetLabel(facetKey) + QStringLiteral(" (") + level + QLatin1Char(')');
  draft.contentType = QStringLiteral("text/markdown");
  draft.content = content;
  draft.encoding = QStringLiteral("text");
  return draft;
}

QString askText(const QString& title, const QString& level) {
  return QStringLiteral("About the lesson \"%1\" (%2 level): ").arg(title, level);
}

QString delegatePrompt(const QString& kind, const QString& title, const QString& level) {
  if (kind == QLatin1String("PDF"))
    return QStringLiteral("Generate a PDF of the lesson \"%1\" (%2 level), covering all of its facets.")
        .arg(title, level);
  if (kind == QLatin1String("image"))
    return QStringLiteral(
               "Export an image of the lesson \"%1\" (%2 level) — the diagram as a PNG and a lesson summary image.")
        .arg(title, level);
  if (kind == QLatin1String("video"))
    return QStringLiteral(
               "Create a narrated course video for \"%1\" at the %2 level (use one analogy, the lesson, hands-on, and "
               "toolbox).")
        .arg(title, level);
  return {};
}

QString exportFileName(const QString& title) {
  QString out;
  bool dash = false;
  for (const QChar c : title.toLower()) {
    if ((c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9')) {
      if (dash && !out.isEmpty()) out += QLatin1Char('-');
      dash = false;
      out += c;
    } else {
      dash = true;
    }
  }
  return (out.isEmpty() ? QStringLiteral("topic") : out) + QStringLiteral(".md");
}

}  // namespace hv::lesson_view
