#include "shared/markdown/inline_syntax.h"

#include "core/plain_text.h"

#include <QHash>

#include <algorithm>

namespace hv::md {

namespace {

/// Texts here are made valid UTF-16 once (withValidUtf16), so a match need not check the
/// whole subject again: with the check, every match cost the length of the text.
constexpr auto kChecked = QRegularExpression::DontCheckSubjectStringMatchOption;

QRegularExpressionMatch matchAt(const QRegularExpression& re, const QString& validText, qsizetype from) {
  return re.match(validText, from, QRegularExpression::NormalMatch, kChecked);
}

bool opaque(Kind k) {
  return k == Kind::Code || k == Kind::CodeBlock || k == Kind::Html || k == Kind::HtmlBlock || k == Kind::Element;
}

/// The nodes that replace one text node after every syntax had its say.
std::vector<Node> expandText(const QString& given, const std::vector<InlineSyntax>& syntaxes) {
  const QString text = withValidUtf16(given);
  std::vector<Node> out;
  // Where each syntax's search resumes; a declined match moves only that syntax on.
  std::vector<qsizetype> from(syntaxes.size(), 0);
  // Each syntax's next match, kept while it lies ahead of what is emitted: searching again
  // for every other syntax's match made a text with many matches of one syntax quadratic.
  std::vector<std::optional<QRegularExpressionMatch>> ahead(syntaxes.size());
  qsizetype done = 0;  // text before this offset is emitted
  for (;;) {
    qsizetype bestPos = -1;
    size_t best = 0;
    for (size_t i = 0; i < syntaxes.size(); ++i) {
      if (syntaxes[i].beforeParse) continue;
      if (from[i] < done) from[i] = done;
      if (from[i] > text.size()) continue;
      if (!ahead[i] || ahead[i]->capturedStart() < from[i]) {
        auto m = matchAt(syntaxes[i].pattern, text, from[i]);
        if (!m.hasMatch()) {
          from[i] = text.size() + 1;
          ahead[i].reset();
          continue;
        }
        ahead[i] = std::move(m);
      }
      if (bestPos < 0 || ahead[i]->capturedStart() < bestPos) {
        bestPos = ahead[i]->capturedStart();
        best = i;
      }
    }
    if (bestPos < 0) break;
    const QRegularExpressionMatch bestMatch = *ahead[best];
    ahead[best].reset();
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

/// Where the fence that closes one of `count` times `mark` ends (at the end of its line),
/// looking at the lines after `from`: up to three spaces, at least as many marks, then only
/// spaces and tabs; -1 when none does. (A pattern made for each fence cost most of this
/// pass: each one was compiled anew.)
qsizetype closingFence(const QString& s, qsizetype from, QChar mark, qsizetype count) {
  for (qsizetype nl = s.indexOf(u'\n', from); nl >= 0; nl = s.indexOf(u'\n', nl + 1)) {
    qsizetype i = nl + 1;
    for (int spaces = 0; spaces < 3 && i < s.size() && s[i] == u' '; ++spaces) ++i;
    qsizetype marks = 0;
    for (; i < s.size() && s[i] == mark; ++i) ++marks;
    if (marks < count) continue;
    while (i < s.size() && (s[i] == u' ' || s[i] == u'\t')) ++i;
    if (i == s.size() || s[i] == u'\n') return i;
  }
  return -1;
}

/// Marks fenced code blocks and inline code spans, where no syntax runs.
std::vector<bool> codeMask(const QString& s) {
  // `s` is valid UTF-16 (see protectBeforeParse).
  std::vector<bool> mask(size_t(s.size()), false);
  static const QRegularExpression fence(QStringLiteral("^ {0,3}(`{3,}|~{3,})[^\\n]*$"),
                                        QRegularExpression::MultilineOption);
  qsizetype pos = 0;
  for (;;) {
    const auto open = matchAt(fence, s, pos);
    if (!open.hasMatch()) break;
    const qsizetype close = closingFence(s, open.capturedEnd(), open.captured(1).front(), open.capturedLength(1));
    const qsizetype stop = close >= 0 ? close : s.size();
    for (qsizetype i = open.capturedStart(); i < stop; ++i) mask[size_t(i)] = true;
    pos = stop;
    if (pos >= s.size()) break;
  }
  // Inline code: a run of n backticks up to the next run of exactly n. The runs are listed
  // once, with where the next run of each length is, so a run that never closes costs
  // nothing more (a search to the end for each made 1,500 such runs take seconds).
  struct Run {
    qsizetype start;
    qsizetype length;
  };
  std::vector<Run> runs;
  for (qsizetype i = 0; i < s.size();) {
    if (mask[size_t(i)] || s[i] != u'`') {
      ++i;
      continue;
    }
    qsizetype end = i;
    while (end < s.size() && s[end] == u'`') ++end;
    runs.push_back({i, end - i});
    i = end;
  }
  std::vector<qsizetype> nextSame(runs.size(), -1);
  QHash<qsizetype, qsizetype> laterByLength;
  for (qsizetype r = qsizetype(runs.size()); r-- > 0;) {
    nextSame[size_t(r)] = laterByLength.value(runs[size_t(r)].length, -1);
    laterByLength.insert(runs[size_t(r)].length, r);
  }
  qsizetype coveredTo = 0;
  for (size_t r = 0; r < runs.size(); ++r) {
    if (runs[r].start < coveredTo) continue;  // inside a span already
    const qsizetype close = nextSame[r];
    if (close < 0) continue;
    const qsizetype closeEnd = runs[size_t(close)].start + runs[size_t(close)].length;
    for (qsizetype k = runs[r].start; k < closeEnd; ++k) mask[size_t(k)] = true;
    coveredTo = closeEnd;
  }
  return mask;
}

}  // namespace

qsizetype ProtectedSource::originalOffset(qsizetype protectedOffset) const {
  // The shifts are in text order: the ones before the offset by binary search, their sum
  // from the running totals (asked once per block, this was the blocks times the shifts).
  const auto past =
      std::lower_bound(shifts.begin(), shifts.end(), protectedOffset,
                       [](const std::pair<qsizetype, qsizetype>& s, qsizetype at) { return s.first < at; });
  const size_t n = size_t(past - shifts.begin());
  return n == 0 ? protectedOffset : protectedOffset + shiftTotals[n - 1];
}

ProtectedSource protectBeforeParse(const QString& given, const std::vector<InlineSyntax>& syntaxes) {
  const QString source = withValidUtf16(given);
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
        auto m = matchAt(raw[i]->pattern, source, from[i]);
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
    out.shiftTotals.push_back((out.shiftTotals.empty() ? 0 : out.shiftTotals.back()) + out.shifts.back().second);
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
