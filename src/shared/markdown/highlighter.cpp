#include "shared/markdown/highlighter.h"

#include "core/log.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace hv {

namespace {

QString cacheKey(const QString& code, const QString& language) { return language + QChar(0) + code; }

// The highlighter's trees nest a few levels; anything deeper is not from it.
constexpr int kMaxDepth = 64;

bool readNode(const QJsonValue& v, HighlightNode& out, int depth) {
  if (v.isString()) {
    out.text = v.toString();
    return true;
  }
  if (!v.isObject() || depth > kMaxDepth) return false;
  const QJsonObject o = v.toObject();
  out.scope = o.value(QStringLiteral("s")).toString();
  for (const QJsonValue& c : o.value(QStringLiteral("c")).toArray()) {
    HighlightNode child;
    if (!readNode(c, child, depth + 1)) return false;
    out.children.push_back(std::move(child));
  }
  return true;
}

qsizetype costOf(const QString& code) { return std::max<qsizetype>(1, code.size() / 64); }

}  // namespace

Highlighter& Highlighter::instance() {
  static auto* highlighter = new Highlighter(ScriptWorker::highlighting());
  return *highlighter;
}

// About 16 MB of code texts (cost is counted in 64-character units).
Highlighter::Highlighter(ScriptWorker& worker)
    : results_(worker, 256 * 1024, [](const ScriptAnswer& answer) {
        Highlighted h = answer.error.isEmpty() ? fromJson(answer.text) : Highlighted{.error = answer.error};
        h.thread = answer.thread;
        return h;
      }) {}

std::optional<Highlighted> Highlighter::cached(const QString& code, const QString& language) const {
  auto hit = results_.cached(cacheKey(code, language));
  if (hit) hit->fromCache = true;
  return hit;
}

Highlighted Highlighter::fromJson(const QString& json) {
  Highlighted out;
  QJsonParseError err{};
  const QJsonDocument doc = QJsonDocument::fromJson(json.toUtf8(), &err);
  if (!doc.isObject()) {
    out.error = QStringLiteral("unreadable answer: %1").arg(err.errorString());
    return out;
  }
  const QJsonObject o = doc.object();
  if (o.contains(QStringLiteral("error"))) {
    out.error = o.value(QStringLiteral("error")).toString();
    return out;
  }
  out.language = o.value(QStringLiteral("language")).toString();
  for (const QJsonValue& v : o.value(QStringLiteral("tree")).toArray()) {
    HighlightNode node;
    if (!readNode(v, node, 0)) {
      out.tree.clear();
      out.error = QStringLiteral("malformed tree");
      return out;
    }
    out.tree.push_back(std::move(node));
  }
  out.ok = true;
  return out;
}

QFuture<Highlighted> Highlighter::highlight(const QString& code, const QString& language,
                                            const ScriptRequester* requester) {
  if (code.size() > kMaxChars) {
    return QtFuture::makeReadyFuture(Highlighted{
        .language = language,
        .error = QStringLiteral("%1 characters, more than the %2 highlighted").arg(code.size()).arg(kMaxChars)});
  }
  if (auto hit = cached(code, language)) return QtFuture::makeReadyFuture(*hit);
  return results_
      .request(
          cacheKey(code, language), costOf(code),
          ScriptCall{.function = QStringLiteral("hvHighlight"), .arguments = {code, language}, .requester = requester})
      .then([language](Highlighted h) {
        if (!h.ok) hvLog("Highlighter") << "plain code (" << language << "): " << h.error;
        return h;
      });
}

}  // namespace hv
