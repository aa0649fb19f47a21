#include "answer/answer_links.h"

#include "core/log.h"

#include <algorithm>

namespace hv {

std::optional<AnswerGlossary> AnswerGlossary::build(const std::vector<std::pair<QString, QString>>& entries) {
  AnswerGlossary glossary;
  const auto add = [&glossary](const QString& rawTerm, const QString& definition) {
    const QString term = rawTerm.trimmed();
    if (term.size() <= 2) return;
    const QString key = term.toLower();
    if (glossary.lookup.contains(key)) return;
    glossary.terms << term;
    glossary.lookup.insert(key, definition);
  };
  for (const auto& [term, definition] : entries) {
    add(term, definition);
    const qsizetype open = term.indexOf(QLatin1String(" ("));
    if (open > 2) add(term.left(open), definition);
  }
  if (glossary.terms.isEmpty()) return std::nullopt;
  std::stable_sort(glossary.terms.begin(), glossary.terms.end(),
                   [](const QString& a, const QString& b) { return a.size() > b.size(); });
  QStringList escaped;
  for (const QString& term : glossary.terms) escaped << QRegularExpression::escape(term);
  glossary.pattern =
      // Word edges by look-around rather than \b, so that a term ending in ")" (a short form
      // with its long form) still matches as a whole.
      QRegularExpression(QStringLiteral("(?<!\\w)(?:") + escaped.join(QLatin1Char('|')) + QStringLiteral(")(?!\\w)"),
                         QRegularExpression::MultilineOption | QRegularExpression::CaseInsensitiveOption |
                             QRegularExpression::UseUnicodePropertiesOption);
  return glossary;
}

AnswerLinkAction routeAnswerLink(const QString& href, const AnswerGlossary* glossary, int sandboxPort,
                                 const SandboxLinks& links) {
  AnswerLinkAction action;
  if (href.isEmpty()) return action;
  if (href.startsWith(QLatin1String("hvgloss:")) && glossary) {
    const QString term = QUrl::fromPercentEncoding(href.mid(8).toUtf8());
    const QString definition = glossary->lookup.value(term.toLower());
    if (!definition.isEmpty()) {
      action.kind = AnswerLinkAction::Kind::ShowGlossary;
      action.term = term;
      action.definition = definition;
    }
    return action;
  }
  QUrl url(href, QUrl::StrictMode);
  if (!url.isValid()) url = QUrl::fromEncoded(QUrl::toPercentEncoding(href, "!#$&'()*+,/:;=?@[]~%"), QUrl::StrictMode);
  if (!url.isValid()) return action;
  if (url.scheme().isEmpty() && _isSandboxPath(url.path())) url = QUrl(_sandboxHttpUrl(url.path(), sandboxPort, links));
  const QString scheme = url.scheme().toLower();
  if (scheme != QLatin1String("http") && scheme != QLatin1String("https") && scheme != QLatin1String("mailto")) {
    hvLog("Answer") << "Not opening a link of scheme \"" << scheme << "\"";
    return action;
  }
  action.kind = AnswerLinkAction::Kind::Open;
  action.url = url;
  return action;
}

QString codeLanguage(const QString& classAttribute) {
  QString lang = classAttribute;
  const qsizetype at = lang.indexOf(QLatin1String("language-"));
  if (at >= 0) lang.remove(at, 9);
  return lang.trimmed();
}

CodeElementKind codeElementKind(const QString& content, const QString& lang) {
  if (lang.toLower() == QLatin1String("mermaid")) return CodeElementKind::Mermaid;
  QString s = content;
  while (!s.isEmpty() && s.back().isSpace()) s.chop(1);
  if (s.contains(QLatin1Char('\n')) || s.size() > 80 || !lang.isEmpty()) return CodeElementKind::Block;
  return CodeElementKind::Chip;
}

}  // namespace hv
