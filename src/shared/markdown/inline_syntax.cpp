#include "shared/markdown/inline_syntax.h"

#include <algorithm>

namespace hv::md {

namespace {

bool opaque(Kind k) {
  return k == Kind::Code || k == Kind::CodeBlock || k == Kind::Html || k == Kind::HtmlBlock || k == Kind::Element;
}

/// The nodes that replace one text node after every syntax had its say.
std::vector<Node> expandText(const QString& text, const std::vector<InlineSyntax>& syntaxes) {
  std::vector<Node> out;
  // Where each syntax's search resumes; a declined match moves only that syntax on.
  std::vector<qsizetype> from(syntaxes.size(), 0);
  qsizetype done = 0;  // text before this offset is emitted
  for (;;) {
    qsizetype bestPos = -1;
    size_t best = 0;
    QRegularExpressionMatch bestMatch;
    for (size_t i = 0; i < syntaxes.size(); ++i) {
      if (syntaxes[i].beforeParse) continue;
      if (from[i] < done) from[i] = done;
      if (from[i] > text.size()) continue;
      auto m = syntaxes[i].pattern.match(text, from[i]);
      if (!m.hasMatch()) {
        from[i] = text.size() + 1;
        continue;
      }
      if (bestPos < 0 || m.capturedStart() < bestPos) {
        bestPos = m.capturedStart();
        best = i;
        bestMatch = m;
      }
    }
    if (bestPos < 0) break;
    auto replacement = bestMatch.capturedLength() > 0 ? syntaxes[best].handler(bestMatch) : std::nullopt;
    if (!replacement) {
      from[best] = bestPos + 1;
      continue;
    }
    if (bestPos > done) out.push_back(Node{.kind = Kind::Text, .text = text.mid(done, bestPos - done)});
    for (Node& n : *replacement) out.push_back(std::move(n));
    done = bestMatch.capturedEnd();
  }
  if (done == 0) return {Node{.kind = Kind::Text, .text = text}};
  if (done < text.size()) out.push_back(Node{.kind = Kind::Text, .text = text.mid(done)});
  return out;
}

}  // namespace

namespace {

/// Marks fenced code blocks and inline code spans, where no syntax runs.
std::vector<bool> codeMask(const QString& s) {
  std::vector<bool> mask(size_t(s.size()), false);
  static const QRegularExpression fence(QStringLiteral("^ {0,3}(`{3,}|~{3,})[^\\n]*$"),
                                        QRegularExpression::MultilineOption);
  qsizetype pos = 0;
  for (;;) {
    const auto open = fence.match(s, pos);
    if (!open.hasMatch()) break;
    const QString marker = open.captured(1);
    const QRegularExpression close(
        QStringLiteral("^ {0,3}%1%2*[ \\t]*$")
            .arg(QRegularExpression::escape(marker), QRegularExpression::escape(marker.left(1))),
        QRegularExpression::MultilineOption);
    const auto end = close.match(s, open.capturedEnd());
    const qsizetype stop = end.hasMatch() ? end.capturedEnd() : s.size();
    for (qsizetype i = open.capturedStart(); i < stop; ++i) mask[size_t(i)] = true;
    pos = stop;
    if (pos >= s.size()) break;
  }
  for (qsizetype i = 0; i < s.size();) {
    if (mask[size_t(i)] || s[i] != u'`') {
      ++i;
      continue;
    }
    qsizetype run = i;
    while (run < s.size() && s[run] == u'`') ++run;
    const qsizetype n = run - i;
    // The closing run of exactly n backticks.
    qsizetype j = run;
    qsizetype closeAt = -1;
    while (j < s.size()) {
      if (s[j] != u'`') {
        ++j;
        continue;
      }
      qsizetype k = j;
      while (k < s.size() && s[k] == u'`') ++k;
      if (k - j == n) {
        closeAt = k;
        break;
      }
      j = k;
    }
    if (closeAt < 0) {
      i = run;
      continue;
    }
    for (qsizetype k = i; k < closeAt; ++k) mask[size_t(k)] = true;
    i = closeAt;
  }
  return mask;
}

}  // namespace

qsizetype ProtectedSource::originalOffset(qsizetype protectedOffset) const {
  qsizetype delta = 0;
  for (const auto& [at, shift] : shifts) {
    if (at >= protectedOffset) break;
    delta += shift;
  }
  return protectedOffset + delta;
}

ProtectedSource protectBeforeParse(const QString& source, const std::vector<InlineSyntax>& syntaxes) {
  ProtectedSource out;
  std::vector<const InlineSyntax*> raw;
  for (const InlineSyntax& s : syntaxes)
    if (s.beforeParse) raw.push_back(&s);
  if (raw.empty()) {
    out.text = source;
    return out;
  }
  const std::vector<bool> code = codeMask(source);
  qsizetype done = 0;
  qsizetype protectedBytes = 0;
  std::vector<qsizetype> from(raw.size(), 0);
  for (;;) {
    qsizetype bestPos = -1;
    size_t best = 0;
    QRegularExpressionMatch bestMatch;
    for (size_t i = 0; i < raw.size(); ++i) {
      if (from[i] < done) from[i] = done;
      while (from[i] <= source.size()) {
        auto m = raw[i]->pattern.match(source, from[i]);
        if (!m.hasMatch()) {
          from[i] = source.size() + 1;
          break;
        }
        if (code[size_t(m.capturedStart())]) {
          from[i] = m.capturedStart() + 1;
          continue;
        }
        if (bestPos < 0 || m.capturedStart() < bestPos) {
          bestPos = m.capturedStart();
          best = i;
          bestMatch = m;
        }
        break;
      }
    }
    if (bestPos < 0) break;
    auto nodes = bestMatch.capturedLength() > 0 ? raw[best]->handler(bestMatch) : std::nullopt;
    if (!nodes) {
      from[best] = bestPos + 1;
      continue;
    }
    const QString before = source.mid(done, bestPos - done);
    const QString placeholder = QStringLiteral("\uE000%1\uE001").arg(out.replacements.size());
    out.text += before;
    protectedBytes += before.toUtf8().size();
    const qsizetype placeholderBytes = placeholder.toUtf8().size();
    protectedBytes += placeholderBytes;
    out.text += placeholder;
    out.shifts.emplace_back(protectedBytes, bestMatch.captured(0).toUtf8().size() - placeholderBytes);
    out.replacements.push_back(std::move(*nodes));
    done = bestMatch.capturedEnd();
  }
  out.text += source.mid(done);
  return out;
}

InlineSyntax placeholderSyntax(const std::vector<std::vector<Node>>& replacements) {
  return {QRegularExpression(QStringLiteral("\uE000(\\d+)\uE001")),
          [replacements](const QRegularExpressionMatch& m) -> std::optional<std::vector<Node>> {
            const auto i = m.captured(1).toULongLong();
            if (i >= replacements.size()) return std::nullopt;
            return replacements[i];
          }};
}

void applyInlineSyntaxes(Node& node, const std::vector<InlineSyntax>& syntaxes) {
  if (syntaxes.empty() || opaque(node.kind)) return;
  bool any = false;
  for (const InlineSyntax& s : syntaxes) any = any || !s.beforeParse;
  if (!any) return;
  std::vector<Node> out;
  out.reserve(node.children.size());
  for (Node& child : node.children) {
    if (child.kind == Kind::Text) {
      for (Node& n : expandText(child.text, syntaxes)) out.push_back(std::move(n));
    } else if (child.kind == Kind::Link &&
               std::any_of(syntaxes.begin(), syntaxes.end(), [](const InlineSyntax& s) { return s.makesLinks; })) {
      std::vector<InlineSyntax> inLink;
      for (const InlineSyntax& s : syntaxes)
        if (!s.makesLinks) inLink.push_back(s);
      applyInlineSyntaxes(child, inLink);
      out.push_back(std::move(child));
    } else {
      applyInlineSyntaxes(child, syntaxes);
      out.push_back(std::move(child));
    }
  }
  node.children = std::move(out);
}

}  // namespace hv::md
