#include "chat_window/chat_segments.h"

#include "models/agent_display_name.h"

#include <QRegularExpression>

#include <algorithm>

namespace hv {

namespace {

/// Stray think tags, the channel end marker and channel headers (with an optional message
/// marker): what a reasoning model leaves in the answer that is not for the reader.
const QRegularExpression& stripPattern() {
  static const QRegularExpression re(
      QStringLiteral(
          R"(</?think(ing)?>|<channel\|>|<\|channel\|?>\s*(thought|analysis|commentary)\s*(<\|message\|>)?)"),
      QRegularExpression::CaseInsensitiveOption);
  return re;
}

const QRegularExpression& mermaidFence() {
  static const QRegularExpression re(QStringLiteral("```[ \\t]*mermaid[ \\t]*\\r?\\n([\\s\\S]*?)```"),
                                     QRegularExpression::CaseInsensitiveOption);
  return re;
}

void appendAnswer(QList<Segment>& out, QString text) {
  text.remove(stripPattern());
  text = text.trimmed();
  if (!text.isEmpty()) out.append({text, false});
}

struct TagPair {
  QStringView open;
  QStringView close;
};
constexpr TagPair kTags[] = {{u"<think>", u"</think>"}, {u"<thinking>", u"</thinking>"}};

}  // namespace

bool mayHoldReasoning(const QString& text, qsizetype from) {
  // A marker may straddle `from`: the search starts a word's length before it.
  const qsizetype start = std::clamp<qsizetype>(from - 6, 0, text.size());
  const QStringView rest = QStringView(text).mid(start);
  return rest.contains(QLatin1String("think"), Qt::CaseInsensitive) ||
         rest.contains(QLatin1String("channel"), Qt::CaseInsensitive);
}

QList<Segment> splitSegments(const QString& text, qsizetype plainPrefix) {
  QList<Segment> out;
  // Most answers carry no reasoning markers: one plain scan (of what is new, while a
  // stream grows) spares the pattern a long streamed answer on every frame.
  if (!mayHoldReasoning(text, plainPrefix)) {
    const QString trimmed = text.trimmed();
    if (!trimmed.isEmpty()) out.append({trimmed, false});
    return out;
  }
  qsizetype pos = 0;
  while (pos < text.size()) {
    qsizetype at = -1;
    const TagPair* tag = nullptr;
    for (const TagPair& pair : kTags) {
      const qsizetype i = text.indexOf(pair.open, pos);
      if (i >= 0 && (at < 0 || i < at)) {
        at = i;
        tag = &pair;
      }
    }
    if (!tag) break;
    appendAnswer(out, text.mid(pos, at - pos));
    const qsizetype bodyStart = at + tag->open.size();
    const qsizetype close = text.indexOf(tag->close, bodyStart);
    if (close < 0) {
      // Still streaming: the reasoning runs to the end of the text.
      const QString body = text.mid(bodyStart).trimmed();
      if (!body.isEmpty()) out.append({body, true});
      return out;
    }
    const QString body = text.mid(bodyStart, close - bodyStart).trimmed();
    if (!body.isEmpty()) out.append({body, true});
    pos = close + tag->close.size();
  }
  if (pos < text.size()) appendAnswer(out, text.mid(pos));
  return out;
}

std::pair<QString, QStringList> extractMermaidBlocks(const QString& text) {
  QStringList sources;
  QString rest;
  qsizetype last = 0;
  auto it = mermaidFence().globalMatch(text);
  while (it.hasNext()) {
    const QRegularExpressionMatch m = it.next();
    rest += QStringView(text).mid(last, m.capturedStart() - last);
    last = m.capturedEnd();
    const QString source = m.captured(1).trimmed();
    if (!source.isEmpty()) sources << source;
  }
  rest += QStringView(text).mid(last);
  return {rest.trimmed(), sources};
}

QString agentHeaderName(const QString& selectedAgentName) {
  if (selectedAgentName.isEmpty() || selectedAgentName == QLatin1String("chat-agent"))
    return QStringLiteral("Halvenor AI");
  return agentDisplayName(selectedAgentName);
}

}  // namespace hv
